# Tests of the converter's back end (generator, writer, driver).
corvane_test(test_qs_generator
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gen_testutil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_test_golden.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_test_expressions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_test_writer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_test_behaviour.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_test_driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_test_differential.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_test_program.cpp
  DEPS corvane_qsgen)
target_compile_definitions(test_qs_generator PRIVATE
  GEN_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}" QS_HELPERS_DIR="${CMAKE_SOURCE_DIR}/corvanelib/script/py/corvanelib"
  POSTPARSE_EXE="$<TARGET_FILE:postparse>" PYTNYZER_EXE="$<TARGET_FILE:pytnyzer>"
  CORVANE_EXE="$<TARGET_FILE:corvane>" CORVANE_LOADMOD="$<TARGET_FILE:corvane-loadmod>"
  CORVANE_DEMO="${CMAKE_SOURCE_DIR}/demo/agenda")
add_dependencies(test_qs_generator postparse pytnyzer corvane corvane-loadmod)
