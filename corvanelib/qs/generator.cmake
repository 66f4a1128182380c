# Pass 2 of the script converter and the conversion driver.
corvane_library(corvane_qsgen
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/genelement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/genchain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/writer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pytnyzer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/driverpython.cpp
  DEPS corvane_core Qt5::Core PkgConfig::PYTHON)
if(TARGET corvane_qs)
  target_link_libraries(corvane_qsgen PUBLIC corvane_qs)
endif()

# Developer tools, built beside the program.
foreach(tool postparse pytnyzer)
  add_executable(${tool} ${CMAKE_CURRENT_LIST_DIR}/${tool}_main.cpp)
  target_compile_options(${tool} PRIVATE ${CORVANE_WARNINGS})
  target_link_libraries(${tool} PRIVATE corvane_qsgen)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
endforeach()

# Throughput of the whole converter (not a test).
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/qs/genbench.cpp)
  add_executable(qsgen_bench ${CMAKE_SOURCE_DIR}/bench/qs/genbench.cpp)
  target_compile_options(qsgen_bench PRIVATE ${CORVANE_WARNINGS})
  target_link_libraries(qsgen_bench PRIVATE corvane_qsgen)
  set_target_properties(qsgen_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
