# One function per kind of target, so that a component's build file only
# lists its sources and links. Output is laid out as installed:
#   bin/Q8, bin/lib*.so (found through RPATH $ORIGIN), bin/plugin/<Name>.so

set(Q8_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(Q8_PLUGIN_DIR ${Q8_BIN_DIR}/plugin)
set_property(GLOBAL PROPERTY Q8_PLUGINS "")
# What cmake --install ships (cmake/Install.cmake): the programs and shared
# libraries declared here, and the data files the build puts beside them.
set_property(GLOBAL PROPERTY Q8_SHIPPED_PROGRAMS "")
set_property(GLOBAL PROPERTY Q8_SHIPPED_LIBRARIES "")
set_property(GLOBAL PROPERTY Q8_SHIPPED_DATA "")

# q8_ship_data(path ...): files the build places in bin/, named relative to
# it; a folder ends with "/". Whatever else a desk writes there stays out.
function(q8_ship_data)
  set_property(GLOBAL APPEND PROPERTY Q8_SHIPPED_DATA ${ARGN})
endfunction()

# A target's sources are compiled a batch at a time as one file: parsing the
# Qt, standard and test headers once per batch instead of once per file
# halves the build's CPU time. File-local names must therefore be unique
# within a target; tools/unity-check.sh finds the ones that are not.
option(Q8_UNITY_BUILD "Compile each target's sources in batches" ON)
set(Q8_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch (0: the whole target in one)")

function(_q8_unity target)
  if(Q8_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${Q8_UNITY_BATCH_SIZE})
    # In a batch every source is an included file, so a test's class that
    # holds a type of its file's anonymous namespace looks like a header's.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The common Qt headers (cmake/Precompiled.h; in tests with GoogleTest,
# PrecompiledTest.h) are compiled once for each kind of target that shares
# its compile flags, not once per batch: a few donors below, one per kind,
# lend their precompiled header to every target of that kind. A donor whose
# flags do not match the target's is refused by the compiler
# (-Winvalid-pch, an error with Q8_WERROR).
option(Q8_PRECOMPILED_HEADERS "Precompile the common Qt headers" ON)
if(Q8_PRECOMPILED_HEADERS)
  # What ccache needs to preprocess a source that takes one.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  # Shared libraries and programs; modules and the static cores linked into
  # them (hidden symbols, no unique ones); tests.
  set(kinds Library Hidden)
  if(BUILD_TESTING)
    list(APPEND kinds Test)
  endif()
  foreach(kind IN LISTS kinds)
    add_library(Q8Precompiled${kind} OBJECT ${CMAKE_CURRENT_LIST_DIR}/Precompiled.cpp)
    # Qt's folders and its QT_NO_DEBUG as every target has them, without the
    # QT_<module>_LIB macros, which differ between targets.
    foreach(qt Core Gui Widgets)
      target_include_directories(Q8Precompiled${kind} SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::${qt},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_compile_definitions(Q8Precompiled${kind} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
    set_target_properties(Q8Precompiled${kind} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    set(header ${CMAKE_CURRENT_LIST_DIR}/Precompiled.h)
    if(kind STREQUAL Test)
      target_link_libraries(Q8Precompiled${kind} PRIVATE GTest::gtest GTest::gmock)
      set(header ${CMAKE_CURRENT_LIST_DIR}/PrecompiledTest.h)
    elseif(kind STREQUAL Hidden)
      set_target_properties(Q8Precompiled${kind} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
      target_compile_options(Q8Precompiled${kind} PRIVATE -fno-gnu-unique)
    endif()
    target_precompile_headers(Q8Precompiled${kind} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endif()

function(_q8_precompiled target kind)
  if(Q8_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM Q8Precompiled${kind})
  endif()
endfunction()

function(_q8_common target)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  _q8_unity(${target})
endfunction()

# add_q8_library(Name SOURCES ... LINKS ... [STATIC] [TEST_ONLY])
function(add_q8_library name)
  cmake_parse_arguments(ARG "STATIC;TEST_ONLY" "" "SOURCES;LINKS;PUBLIC_LINKS" ${ARGN})
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
    # Linked into a module: nothing of it may leak into the module's exports.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
    if(NOT ARG_TEST_ONLY)
      set_property(GLOBAL APPEND PROPERTY Q8_SHIPPED_LIBRARIES ${name})
    endif()
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  _q8_unity(${name})
  if(ARG_STATIC)
    _q8_precompiled(${name} Hidden)
  else()
    _q8_precompiled(${name} Library)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} PUBLIC ${ARG_PUBLIC_LINKS})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${Q8_BIN_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

# add_q8_plugin(Name [CORE [SHARED_CORE]] SOURCES ... LINKS ... [CORE_PRIVATE_LINKS ...]
#               [INCLUDES ...] [ENTRY file] [TEST_ONLY] [OUTPUT_DIR dir])
# A module: plugin/<Name>.so exporting only PluginInterface. TEST_ONLY
# modules go to the test folder and never into Plugin.ini.
# CORE: everything but the bus entry (ENTRY, by default
# src/<name in lower case>plugin.cpp) goes into the library <Name>Core, so
# that the tests drive the code the module runs; LINKS are its public links,
# src/ and INCLUDES its public include folders. The core is static unless
# SHARED_CORE (tests that load the module then reach the same objects).
function(add_q8_plugin name)
  cmake_parse_arguments(ARG "TEST_ONLY;CORE;SHARED_CORE" "OUTPUT_DIR;ENTRY"
                        "SOURCES;LINKS;CORE_PRIVATE_LINKS;INCLUDES" ${ARGN})
  set(module_sources ${ARG_SOURCES})
  set(module_links ${ARG_LINKS})
  if(ARG_CORE)
    string(TOLOWER ${name} lower)
    if(NOT ARG_ENTRY)
      set(ARG_ENTRY src/${lower}plugin.cpp)
    endif()
    get_filename_component(entry ${ARG_ENTRY} ABSOLUTE)
    set(core_sources)
    foreach(source ${ARG_SOURCES})
      get_filename_component(source ${source} ABSOLUTE)
      if(NOT source STREQUAL entry)
        list(APPEND core_sources ${source})
      endif()
    endforeach()
    if(ARG_SHARED_CORE)
      add_q8_library(${name}Core SOURCES ${core_sources} LINKS ${ARG_CORE_PRIVATE_LINKS} PUBLIC_LINKS Bus ${ARG_LINKS})
    else()
      add_q8_library(${name}Core STATIC SOURCES ${core_sources} LINKS ${ARG_CORE_PRIVATE_LINKS}
                     PUBLIC_LINKS Bus ${ARG_LINKS})
    endif()
    target_include_directories(${name}Core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src ${ARG_INCLUDES})
    set(module_sources ${entry})
    set(module_links ${name}Core)
  endif()
  add_library(${name} MODULE ${module_sources})
  _q8_common(${name})
  _q8_precompiled(${name} Hidden)
  target_link_libraries(${name} PRIVATE Bus ${module_links})
  set(out ${Q8_PLUGIN_DIR})
  if(ARG_OUTPUT_DIR)
    set(out ${ARG_OUTPUT_DIR})
  elseif(ARG_TEST_ONLY)
    set(out ${CMAKE_BINARY_DIR}/testplugins)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${out}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  # Unique symbols (inline variables, static locals of inline functions)
  # would keep a module mapped after the host frees it.
  target_compile_options(${name} PRIVATE -fno-gnu-unique)
  if(NOT ARG_TEST_ONLY AND NOT ARG_OUTPUT_DIR)
    set_property(GLOBAL APPEND PROPERTY Q8_PLUGINS ${name})
  endif()
endfunction()

# add_q8_program(Name SOURCES ... LINKS ...)
function(add_q8_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY Q8_SHIPPED_PROGRAMS ${name})
  _q8_common(${name})
  _q8_precompiled(${name} Library)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${Q8_BIN_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

# add_q8_test(Name SOURCES ... LINKS ... [DATABASE] [WIDGETS] [TIMEOUT s] [COST n]
#             [PARTS Part=filter ...])
# DATABASE tests require the private server fixture and get its socket and
# port in Q8_TEST_DB_SOCKET / Q8_TEST_DB_PORT_FILE (the file holds the port).
# WIDGETS tests run inside a QApplication. Every test runs offscreen.
# TIMEOUT: unless given, 600 s for DATABASE tests, 300 s for others, and at
# least four times COST.
# COST: about the seconds the test takes, when it is among the longest, so
# that CTest starts it first even without the timings of an earlier run.
# PARTS: the program's cases run as CTest tests Name.Part side by side, each
# taking the cases of its GoogleTest filter; together the filters must take
# every case (end with a part for "everything else").
function(add_q8_test name)
  cmake_parse_arguments(ARG "DATABASE;WIDGETS" "TIMEOUT;COST" "SOURCES;LINKS;DEPENDS;PARTS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _q8_common(${name})
  _q8_precompiled(${name} Test)
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE WidgetTestMain)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${Q8_BIN_DIR}")
  target_compile_definitions(${name} PRIVATE
    Q8_BIN_DIR="${Q8_BIN_DIR}"
    Q8_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/testplugins"
    Q8_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  set(tests)
  foreach(part IN LISTS ARG_PARTS)
    string(FIND "${part}" "=" equals)
    string(SUBSTRING "${part}" 0 ${equals} suffix)
    math(EXPR equals "${equals} + 1")
    string(SUBSTRING "${part}" ${equals} -1 filter)
    add_test(NAME ${name}.${suffix} COMMAND ${name} --gtest_filter=${filter})
    list(APPEND tests ${name}.${suffix})
  endforeach()
  if(NOT tests)
    add_test(NAME ${name} COMMAND ${name})
    set(tests ${name})
  endif()
  set(env "QT_QPA_PLATFORM=offscreen")
  if(ARG_DATABASE)
    list(APPEND env "Q8_TEST_DB_SOCKET=${Q8_TEST_DB_DIR}/mysqld.sock"
                    "Q8_TEST_DB_PORT_FILE=${Q8_TEST_DB_DIR}/port")
    set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED q8_database)
  endif()
  # A ceiling, not an estimate: several times what a target takes while the
  # machine is loaded (a database target waits on a server shared with others).
  if(NOT ARG_TIMEOUT)
    if(ARG_DATABASE)
      set(ARG_TIMEOUT 600)
    else()
      set(ARG_TIMEOUT 300)
    endif()
    if(ARG_COST)
      math(EXPR scaled "${ARG_COST} * 4")
      if(scaled GREATER ARG_TIMEOUT)
        set(ARG_TIMEOUT ${scaled})
      endif()
    endif()
  endif()
  set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_COST)
    set_tests_properties(${tests} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# add_q8_benchmark(Name SOURCES ... LINKS ... [WIDGETS])
# Built into build/bench/, run by hand; never part of CTest. With
# Q8_BENCHMARKS OFF (CI: they are not run there) the tree's build leaves
# them out and `ninja -C build benchmarks` builds them all.
option(Q8_BENCHMARKS "Build the benchmarks with the tree" ON)
add_custom_target(benchmarks)
function(add_q8_benchmark name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LINKS" ${ARGN})
  if(Q8_BENCHMARKS)
    add_executable(${name} ${ARG_SOURCES})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  endif()
  add_dependencies(benchmarks ${name})
  _q8_common(${name})
  _q8_precompiled(${name} Library)
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE WidgetBenchMain)
  endif()
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${Q8_BIN_DIR}")
endfunction()

# A folder of tests, benchmarks or pieces only they use: left out with
# BUILD_TESTING OFF.
function(add_q8_test_folder folder)
  if(BUILD_TESTING)
    add_subdirectory(${folder})
  endif()
endfunction()

# add_q8_print_formats(Name): the module's delivered print formats
# (print/default/ of its folder) placed in bin/print/default before it builds,
# and shipped.
function(add_q8_print_formats name)
  add_custom_target(${name}PrintFiles ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/print/default ${Q8_BIN_DIR}/print/default)
  add_dependencies(${name} ${name}PrintFiles)
  q8_ship_data(print/default/)
endfunction()

# Writes bin/Plugin.ini listing every module declared so far, in order.
function(q8_write_plugin_ini)
  get_property(plugins GLOBAL PROPERTY Q8_PLUGINS)
  list(LENGTH plugins count)
  set(text "[num]\ncount=${count}\n\n[load]\n")
  set(i 1)
  foreach(p IN LISTS plugins)
    string(APPEND text "${i}=${p}.so\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND text "\n[version]\n")
  foreach(p IN LISTS plugins)
    string(APPEND text "${p}.so=1\n")
  endforeach()
  string(APPEND text "\n[info]\nversion=${PROJECT_VERSION}\n")
  file(GENERATE OUTPUT ${Q8_BIN_DIR}/Plugin.ini CONTENT "${text}")
  q8_ship_data(Plugin.ini)
endfunction()
