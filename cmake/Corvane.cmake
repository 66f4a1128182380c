# Build helpers shared by every subsystem.

set(CORVANE_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
set(CORVANE_SYSTEM_PYTHON /usr/bin/python3.11)

# corvane_library(<name> SOURCES ... [DEPS ...])
# A static library of one subsystem; include paths start at corvanelib/ and the source root.
function(corvane_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/corvanelib ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# corvane_test(<name> [GUI] [NOMAIN] SOURCES ... DEPS ... [LABELS unit|gui|pg|mysql] [LOCKS resource...])
# The test gets a main that makes a QCoreApplication (a QApplication with GUI),
# unless NOMAIN is given.
function(corvane_test name)
  cmake_parse_arguments(A "GUI;NOMAIN" "" "SOURCES;DEPS;LABELS;LOCKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE corvane_testmain_gui)
  elseif(NOT A_NOMAIN)
    target_link_libraries(${name} PRIVATE corvane_testmain)
  endif()
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/corvanelib ${CMAKE_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/qtprinters.h)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock Qt5::Test)
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  # Test discovery cannot carry a list value through to CTest.
  list(LENGTH A_LABELS nlabels)
  if(nlabels GREATER 1)
    message(FATAL_ERROR "corvane_test(${name}): give one label, not ${A_LABELS}")
  endif()
  # Every test binary knows its fixture folder and keeps settings in a folder of
  # the build, never in the user's own store; also when run by hand.
  set(envsrc ${CMAKE_CURRENT_BINARY_DIR}/${name}_testenv.cpp)
  file(GENERATE OUTPUT ${envsrc} CONTENT "// Generated: the environment of the test ${name}.
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
namespace {
// One settings folder per process: CTest runs the cases of one binary side by side.
struct TestEnv {
    bool made = QDir().mkpath(QStringLiteral(\"${CMAKE_BINARY_DIR}/test-config\"));
    QTemporaryDir config{QStringLiteral(\"${CMAKE_BINARY_DIR}/test-config/${name}-XXXXXX\")};
    TestEnv() {
        if (!made || !config.isValid()) qFatal(\"no settings folder for the test\");
        if (qEnvironmentVariableIsEmpty(\"CORVANE_TEST_DATA\")) qputenv(\"CORVANE_TEST_DATA\", \"${CMAKE_CURRENT_SOURCE_DIR}\");
        qputenv(\"XDG_CONFIG_HOME\", config.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty(\"QT_QPA_PLATFORM\")) qputenv(\"QT_QPA_PLATFORM\", \"offscreen\");
    }
} testEnv;
}
")
  target_sources(${name} PRIVATE ${envsrc})
  # Tests of one server label share that server: they never run at the same time.
  set(locks ${A_LOCKS})
  foreach(server pg mysql)
    if(server IN_LIST A_LABELS)
      list(APPEND locks ${server})
    endif()
  endforeach()
  if(locks)
    set(lockprop RESOURCE_LOCK "${locks}")
  else()
    set(lockprop "")
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${A_LABELS}" ${lockprop}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Resource tree: every subsystem adds files under an alias; the launcher compiles them all.
# corvane_add_resource(<alias inside :/> <file>)
function(corvane_add_resource alias file)
  get_filename_component(abs ${file} ABSOLUTE)
  set_property(GLOBAL APPEND PROPERTY CORVANE_QRC_ENTRIES "${alias}|${abs}")
endfunction()

# corvane_add_resource_dir(<alias prefix> <folder>): every file below the folder.
function(corvane_add_resource_dir prefix folder)
  get_filename_component(absdir ${folder} ABSOLUTE)
  file(GLOB_RECURSE files LIST_DIRECTORIES false CONFIGURE_DEPENDS RELATIVE ${absdir} ${absdir}/*)
  foreach(f IN LISTS files)
    if(NOT f MATCHES "(^|/)CMakeLists.txt$")
      corvane_add_resource("${prefix}/${f}" "${absdir}/${f}")
    endif()
  endforeach()
endfunction()

# Compiles <source> to the resource tree's module format (the header-less marshal
# serialization of the code object, optimisation level 1, file name ":/<alias>")
# with Debian's interpreter, isolated from the environment. The output file goes
# to <outdir>; its path is returned in <out_var>. A target named after <outdir> and
# the alias owns the rule, so trees made in other folders can depend on it.
function(_corvane_compile_python out_var outdir alias source)
  get_filename_component(abs ${source} ABSOLUTE)
  string(MAKE_C_IDENTIFIER "${alias}" id)
  set(out ${outdir}/${id}.pyo)
  file(RELATIVE_PATH reldir ${CMAKE_BINARY_DIR} ${outdir})
  string(MAKE_C_IDENTIFIER "pyo_${reldir}_${id}" owner)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${CORVANE_SYSTEM_PYTHON} -I -S ${CMAKE_SOURCE_DIR}/cmake/pycompile.py ${abs} ${out} ":/${alias}"
    DEPENDS ${abs} ${CMAKE_SOURCE_DIR}/cmake/pycompile.py
    COMMENT "Compiling ${alias}"
    VERBATIM)
  add_custom_target(${owner} DEPENDS ${out})
  set_property(GLOBAL APPEND PROPERTY CORVANE_PYO_TARGETS ${owner})
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# corvane_add_python_module(<alias of the .pyo inside :/> <source .py>)
# Compiles the source to a header-less marshal file with Debian's interpreter.
function(corvane_add_python_module alias source)
  _corvane_compile_python(out ${CMAKE_BINARY_DIR}/pyo ${alias} ${source})
  set_property(GLOBAL APPEND PROPERTY CORVANE_QRC_ENTRIES "${alias}|${out}")
endfunction()

# _corvane_rcc_library(<target> <entries "alias|file" ...>)
# Writes the .qrc and makes the object library <target> compiled by rcc (data format
# version 2). Its static initialiser registers the tree before main and a static
# object's destructor unregisters it at exit: link its objects straight into the
# executable ($<TARGET_OBJECTS:target>) so the linker keeps them.
function(_corvane_rcc_library target)
  set(qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
  set(deps "")
  foreach(e IN LISTS ARGN)
    string(FIND "${e}" "|" bar)
    string(SUBSTRING "${e}" 0 ${bar} alias)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${e}" ${from} -1 path)
    string(REPLACE "&" "&amp;" xalias "${alias}")
    string(REPLACE "&" "&amp;" xpath "${path}")
    string(APPEND qrc "  <file alias=\"${xalias}\">${xpath}</file>\n")
    list(APPEND deps ${path})
  endforeach()
  string(APPEND qrc "</qresource>\n</RCC>\n")
  set(qrcfile ${CMAKE_BINARY_DIR}/${target}.qrc)
  file(GENERATE OUTPUT ${qrcfile} CONTENT "${qrc}")
  set(cpp ${CMAKE_BINARY_DIR}/qrc_${target}.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt5::rcc --name ${target} --format-version 2 -o ${cpp} ${qrcfile}
    DEPENDS ${deps} ${qrcfile}
    COMMENT "Resource tree ${target}")
  add_library(${target} OBJECT ${cpp})
  target_link_libraries(${target} PRIVATE Qt5::Core)
  get_property(owners GLOBAL PROPERTY CORVANE_PYO_TARGETS)
  if(owners)
    add_dependencies(${target} ${owners})
  endif()
endfunction()

# Writes the .qrc of every entry collected so far and makes the object library <target>
# whose static initialiser registers the tree.
function(corvane_resource_tree target)
  get_property(entries GLOBAL PROPERTY CORVANE_QRC_ENTRIES)
  _corvane_rcc_library(${target} ${entries})
endfunction()

# corvane_private_resource_tree(<target> [FILES <alias>|<file> ...] [PYTHON_MODULES <alias>.pyo|<file>.py ...])
# A tree of its own (for a test program), outside the program's tree.
function(corvane_private_resource_tree target)
  cmake_parse_arguments(A "" "" "FILES;PYTHON_MODULES" ${ARGN})
  set(entries "")
  foreach(e IN LISTS A_FILES)
    string(REPLACE "|" ";" f "${e}")
    list(GET f 0 alias)
    list(GET f 1 file)
    get_filename_component(abs ${file} ABSOLUTE)
    list(APPEND entries "${alias}|${abs}")
  endforeach()
  foreach(e IN LISTS A_PYTHON_MODULES)
    string(REPLACE "|" ";" f "${e}")
    list(GET f 0 alias)
    list(GET f 1 file)
    _corvane_compile_python(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_pyo ${alias} ${file})
    list(APPEND entries "${alias}|${out}")
  endforeach()
  _corvane_rcc_library(${target} ${entries})
endfunction()

# The script binding rule (corvane_sip_module, corvane_sip_add), usable from every folder.
include(${CMAKE_CURRENT_LIST_DIR}/Sip.cmake)
