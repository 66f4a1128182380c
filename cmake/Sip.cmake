# Script bindings with sip 6 on Debian's PyQt5 (docs/bindings.md).
#
# corvane_sip_module(<module> TARGET <target> [BUILTIN] [IMPORTS <file.sip>...]
#                    [SIP_FILES <file.sip>...] [SOURCES <file.cpp>...] [DEPS <lib>...])
#   Declares a binding module: a top-level Python module <module> generated from
#   the listed .sip files and compiled, with SOURCES, into the static library
#   <target>. IMPORTS are PyQt5's module files (default QtWidgets/QtWidgetsmod.sip).
#   BUILTIN appends "<module>|PyInit_<module>|<target>" to the global property
#   CORVANE_BUILTIN_MODULES, from which the launcher builds the interpreter's
#   built-in table.
# corvane_sip_add(<module> [SIP_FILES ...] [SOURCES ...] [DEPS ...])
#   Adds classes to the module from any folder, before or after the folder that
#   declares it (core, sql, ... come before script/): the DEPS (the classes'
#   library) join the module's link dependencies on the same line. A module that
#   is never declared is an error at the end of the configuration.
#
# cmake/Corvane.cmake includes this file, so every folder can call both.
# .sip files live beside the headers they bind; a relative path is taken from
# the calling folder. The module's .sip and pyproject.toml are written at the
# end of the configuration (so every folder has joined by then); sip runs at
# build time, only when one of its .sip files or the module's list changes.

include_guard(GLOBAL)

# Debian 12's sip 6.7 targets ABI 13 unless told; PyQt5.sip is ABI 12.11.
macro(_corvane_sip_settings)
  set(CORVANE_SIP_BUILD /usr/bin/sip-build)
  set(CORVANE_SIP_MODULE_TOOL /usr/bin/sip-module)
  set(CORVANE_PYQT5_BINDINGS /usr/lib/python3/dist-packages/PyQt5/bindings)
  set(CORVANE_SIP_ABI 12.11)
  set(CORVANE_SIP_INCLUDE ${CMAKE_BINARY_DIR}/sip/include)
endmacro()
_corvane_sip_settings()

# sip.h of PyQt5.sip, for C++ code that reaches wrappers through the sip API.
if(NOT EXISTS ${CORVANE_SIP_INCLUDE}/sip.h)
  file(MAKE_DIRECTORY ${CORVANE_SIP_INCLUDE})
  execute_process(
    COMMAND ${CORVANE_SYSTEM_PYTHON} ${CORVANE_SIP_MODULE_TOOL} --sip-h --abi-version ${CORVANE_SIP_ABI}
            --target-dir ${CORVANE_SIP_INCLUDE} PyQt5.sip
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sip-module could not write sip.h (python3-sipbuild, sip-tools installed?)")
  endif()
endif()
if(NOT TARGET corvane_sip_h)
  add_library(corvane_sip_h INTERFACE)
  target_include_directories(corvane_sip_h INTERFACE ${CORVANE_SIP_INCLUDE})
  target_link_libraries(corvane_sip_h INTERFACE PkgConfig::PYTHON)
endif()

function(_corvane_sip_collect module)
  cmake_parse_arguments(A "" "" "SIP_FILES;SOURCES;DEPS" ${ARGN})
  foreach(f IN LISTS A_SIP_FILES)
    get_filename_component(abs ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY CORVANE_SIP_${module}_FILES ${abs})
  endforeach()
  foreach(f IN LISTS A_SOURCES)
    get_filename_component(abs ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY CORVANE_SIP_${module}_SOURCES ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY CORVANE_SIP_${module}_DEPS ${A_DEPS})
endfunction()

function(corvane_sip_module module)
  cmake_parse_arguments(A "BUILTIN" "TARGET" "IMPORTS;SIP_FILES;SOURCES;DEPS" ${ARGN})
  if(NOT A_TARGET)
    message(FATAL_ERROR "corvane_sip_module(${module}): TARGET is required")
  endif()
  get_property(known GLOBAL PROPERTY CORVANE_SIP_${module}_TARGET SET)
  if(known)
    message(FATAL_ERROR "binding module ${module} declared twice")
  endif()
  if(NOT A_IMPORTS)
    set(A_IMPORTS QtWidgets/QtWidgetsmod.sip)
  endif()
  set_property(GLOBAL PROPERTY CORVANE_SIP_${module}_TARGET ${A_TARGET})
  set_property(GLOBAL PROPERTY CORVANE_SIP_${module}_IMPORTS ${A_IMPORTS})
  _corvane_sip_collect(${module} SIP_FILES ${A_SIP_FILES} SOURCES ${A_SOURCES} DEPS ${A_DEPS})
  if(A_BUILTIN)
    set_property(GLOBAL APPEND PROPERTY CORVANE_BUILTIN_MODULES "${module}|PyInit_${module}|${A_TARGET}")
  endif()
  # A deferred call reads its arguments when it runs: bind the name now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _corvane_sip_generate [[${module}]])")
endfunction()

function(corvane_sip_add module)
  get_property(known GLOBAL PROPERTY CORVANE_SIP_${module}_TARGET SET)
  get_property(checked GLOBAL PROPERTY CORVANE_SIP_${module}_CHECKED SET)
  if(NOT known AND NOT checked)
    set_property(GLOBAL PROPERTY CORVANE_SIP_${module}_CHECKED TRUE)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _corvane_sip_require [[${module}]])")
  endif()
  _corvane_sip_collect(${module} ${ARGN})
endfunction()

function(_corvane_sip_require module)
  get_property(known GLOBAL PROPERTY CORVANE_SIP_${module}_TARGET SET)
  if(NOT known)
    message(FATAL_ERROR "corvane_sip_add: binding module ${module} is never declared (corvane_sip_module)")
  endif()
endfunction()

# Runs at the end of the top folder: writes the module's .sip and pyproject.toml,
# the rule that runs sip, and the library.
function(_corvane_sip_generate module)
  _corvane_sip_settings()
  get_property(target GLOBAL PROPERTY CORVANE_SIP_${module}_TARGET)
  get_property(imports GLOBAL PROPERTY CORVANE_SIP_${module}_IMPORTS)
  get_property(files GLOBAL PROPERTY CORVANE_SIP_${module}_FILES)
  get_property(sources GLOBAL PROPERTY CORVANE_SIP_${module}_SOURCES)
  get_property(deps GLOBAL PROPERTY CORVANE_SIP_${module}_DEPS)

  set(gen ${CMAKE_BINARY_DIR}/sip/${module})
  set(out ${gen}/build)
  # sip finds included files through its include folders: the source tree's
  # corvanelib/ for our own, the file's own folder for anything else.
  set(incdirs ${CMAKE_SOURCE_DIR}/corvanelib)
  set(body "%Module(name=${module}, keyword_arguments=\"Optional\")\n")
  string(APPEND body "%DefaultEncoding \"UTF-8\"\n")
  foreach(i IN LISTS imports)
    string(APPEND body "%Import ${i}\n")
  endforeach()
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/corvanelib ${f})
    if(rel MATCHES "^\\.\\./")
      get_filename_component(dir ${f} DIRECTORY)
      get_filename_component(rel ${f} NAME)
      list(APPEND incdirs ${dir})
    endif()
    string(APPEND body "%Include ${rel}\n")
  endforeach()
  list(REMOVE_DUPLICATES incdirs)
  list(APPEND incdirs ${CORVANE_PYQT5_BINDINGS})
  set(inc_toml "")
  foreach(d IN LISTS incdirs)
    string(APPEND inc_toml "\"${d}\", ")
  endforeach()

  set(modsip ${gen}/${module}/${module}mod.sip)
  file(CONFIGURE OUTPUT ${modsip} CONTENT "${body}")
  file(CONFIGURE OUTPUT ${gen}/pyproject.toml CONTENT "\
[build-system]
requires = [\"sip >=6.7\"]
build-backend = \"sipbuild.api\"

[tool.sip.metadata]
name = \"${module}\"

[tool.sip.project]
abi-version = \"${CORVANE_SIP_ABI}\"
sip-module = \"PyQt5.sip\"
sip-include-dirs = [${inc_toml}]
build-dir = \"${out}\"

[tool.sip.bindings.${module}]
sip-file = \"${modsip}\"
# A C++ exception becomes a Python error at the call; none crosses into a script.
exceptions = true
")

  set(cpp ${out}/${module}/sip${module}part0.cpp)
  set(api ${out}/${module}/sipAPI${module}.h)
  add_custom_command(OUTPUT ${cpp} ${api}
    COMMAND ${CMAKE_COMMAND} -E chdir ${gen}
            ${CORVANE_SYSTEM_PYTHON} ${CORVANE_SIP_BUILD} --no-compile --no-protected-is-public --quiet
            --concatenate 1
    DEPENDS ${files} ${modsip} ${gen}/pyproject.toml
    COMMENT "Generating the ${module} binding with sip"
    VERBATIM)

  add_library(${target} STATIC ${cpp} ${sources})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_include_directories(${target} PRIVATE ${out}/${module} ${out}
    PUBLIC ${CMAKE_SOURCE_DIR}/corvanelib ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
  target_link_libraries(${target} PUBLIC ${deps} PkgConfig::PYTHON Qt5::Widgets)
endfunction()
