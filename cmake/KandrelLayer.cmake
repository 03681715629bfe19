# One library target per layer. Sources are gathered from the layer's folders so that adding a
# file needs no edit here; a layer with no sources yet is an interface target.
#
# Each layer gets an include root of its own holding links to its folders only; the roots of the
# layers it depends on come with those targets. A layer's code thus finds its own headers and those
# of the layers below it, and an include of a layer above does not compile.
function(kandrel_layer target)
  cmake_parse_arguments(L "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(dir IN LISTS L_DIRS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    endif()
  endforeach()
  set(sources "")
  foreach(dir IN LISTS L_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${L_DEPS})
    kandrel_unity_library(${target})
    kandrel_library_pch(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${L_DEPS})
  endif()
endfunction()

# With KANDREL_UNITY_LIBRARIES a library's sources compile in batches, as the test programs' do:
# most of a source's compile time goes to the standard headers it parses and the templates it
# instantiates again. Sources whose file-local names clash with another's are marked
# SKIP_UNITY_BUILD_INCLUSION (src/CMakeLists.txt).
function(kandrel_unity_library target)
  if(KANDREL_UNITY_LIBRARIES)
    kandrel_batches(${target} ${KANDREL_UNITY_LIBRARIES_BATCH})
  endif()
endfunction()

# The standard headers that most library sources parse, precompiled once a library: they are most
# of a source's compile time. Not under a compiler launcher: ccache compiles no source that takes a
# precompiled header from its cache. A source compiled with options of its own is marked
# SKIP_PRECOMPILE_HEADERS (src/CMakeLists.txt): GCC refuses a header made for another target
# processor, and has crashed on one made at another optimisation level.
function(kandrel_library_pch target)
  if(KANDREL_PCH AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    target_precompile_headers(${target} PRIVATE <algorithm> <array> <atomic> <cctype> <cerrno> <chrono>
      <climits> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <exception> <functional>
      <limits> <map> <memory> <mutex> <optional> <set> <stdexcept> <string> <thread> <unordered_map>
      <utility> <vector>)
  endif()
endfunction()

# Compiles a target's sources in batches of the given size.
function(kandrel_batches target size)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  # A batch includes its sources as headers, and GCC then takes every type of a source's unnamed
  # namespace that a class (or a test's fixture) holds for a type leaking out of a header.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Test code is compiled for a quick build rather than quick code: it is three quarters of the
# build's work, and what it tests (the libraries) keeps the build type's optimisation. The sanitizer
# builds (Debug, -O1 -g1) compile it without optimisation: instrumented, it compiles in half the
# time, and the sanitizers check it as closely.
function(kandrel_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1 -g1>)
  if(KANDREL_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# One test program per layer, from every test source below the given folders. Every test source
# includes GoogleTest, so it is compiled once as a precompiled header that the programs share
# (kandrel_test_support's), or once for a program with heavy fixtures of its own (PCH) beside it.
# TIMEOUT gives the program's tests a time limit of their own in place of ctest's default.
# WHOLE_COST: what the program's whole run costs, to order a pass's work by.
# LOCK names a folder of the build tree the program's tests write: where the program's whole run
# runs beside its tests (outside the sanitized builds), none of them runs beside another.
# EXCLUDE_FILES leaves single sources out (shared helpers built once as a library of their own).
# UNTHREADED names suites (gtest patterns) whose code runs no thread: the ThreadSanitizer build's
# whole run leaves them out, as that pass leaves out the programs whose code runs no thread.
# LONG names tests far longer than the program's others, each as its ctest name and =<cost>: ctest
# starts them first, so that one does not start late and run alone while the other cores wait.
# Each program's tests carry its name as their label. The script that lists the tests splits every
# property value at its semicolons, so the list-valued ENVIRONMENT comes last, where the split only
# adds a property of no meaning.
function(kandrel_tests target)
  cmake_parse_arguments(T "" "TIMEOUT;WHOLE_COST;LOCK"
    "DIRS;EXCLUDE;EXCLUDE_FILES;DEPS;PCH;LONG;UNTHREADED" ${ARGN})
  set(found "")
  foreach(dir IN LISTS T_DIRS)
    file(GLOB_RECURSE more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND found ${more})
  endforeach()
  foreach(ex IN LISTS T_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  if(NOT found)
    return()
  endif()
  foreach(ex IN LISTS T_EXCLUDE_FILES)
    list(REMOVE_ITEM found ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_executable(${target} ${found})
  kandrel_test_code(${target})
  target_link_libraries(${target} PRIVATE ${T_DEPS} kandrel_test_support)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(KANDREL_PCH AND T_PCH)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${T_PCH})
  elseif(KANDREL_PCH)
    # The programs compiled with the same flags share one: each costs as much as a test batch.
    target_precompile_headers(${target} REUSE_FROM kandrel_test_support)
  endif()
  if(KANDREL_UNITY_TESTS)
    kandrel_batches(${target} ${KANDREL_UNITY_TESTS_BATCH})
  endif()
  # GCC 12 takes some std::string concatenations inlined into test bodies for out-of-bounds copies.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  # A program whose tests need a longer limit holds the longest tests: ctest starts the costlier
  # tests first, so on a fresh build without timings of its own a long test does not start last
  # and run alone while the other cores wait.
  set(limit "")
  if(T_TIMEOUT)
    set(limit TIMEOUT ${T_TIMEOUT} COST ${T_TIMEOUT})
  endif()
  if(T_LOCK AND KANDREL_WHOLE_PROGRAM_TESTS AND NOT KANDREL_SANITIZE)
    list(APPEND limit RESOURCE_LOCK ${T_LOCK})
  endif()
  set(environment "KANDREL_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data;KANDREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # A value-parameterized test goes by its instance's name alone: the values are printed by the
  # tests that take them, and a name is one that LONG can give.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS ${target} ${limit} ENVIRONMENT "${environment}")
  kandrel_long_tests(${target} "${found}" ${T_LONG})
  # A whole run holds the program's long tests, so it starts before them; the other programs' whole
  # runs start before the thousands of short tests, which fill the cores at the end.
  set(whole_cost 1)
  if(T_WHOLE_COST)
    set(whole_cost ${T_WHOLE_COST})
  elseif(T_TIMEOUT)
    math(EXPR whole_cost "${T_TIMEOUT} + 1")
  endif()
  kandrel_whole_program_test(${target} ${whole_cost} "${limit}" "${environment}" "${T_UNTHREADED}")
endfunction()

# The tests are discovered as ctest starts, so their costs are set there too: by a script ctest
# includes after the program's discovered tests, where the program is built. ctest passes over a
# name it does not know, so the configure step stops on a test no source of the program defines.
function(kandrel_long_tests target sources)
  if(NOT ARGN)
    return()
  endif()
  set(script "if(EXISTS \"$<TARGET_FILE:${target}>\")\n")
  foreach(entry IN LISTS ARGN)
    # <suite>.<test>, or <instances>/<suite>.<test>/<instance> for a value-parameterized one.
    string(REGEX MATCH "^(([A-Za-z0-9_]+)/)?([A-Za-z0-9_]+)\\.([A-Za-z0-9_]+)(/[A-Za-z0-9_]+)?=([0-9]+)$" whole
      "${entry}")
    set(suite "${CMAKE_MATCH_3}")
    set(name "${CMAKE_MATCH_4}")
    set(cost "${CMAKE_MATCH_6}")
    string(REGEX REPLACE "=[0-9]+$" "" test "${entry}")
    kandrel_defined_test(defined "${suite}" "${name}" ${sources})
    if(NOT whole OR NOT defined)
      message(FATAL_ERROR "${target}: LONG ${entry} names no test of its sources as <suite>.<test>=<cost>")
    endif()
    string(APPEND script "  set_tests_properties(\"${test}\" PROPERTIES COST ${cost})\n")
  endforeach()
  string(APPEND script "endif()\n")
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_long_tests.cmake")
  file(GENERATE OUTPUT "${file}" CONTENT "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

# Whether one of the sources defines the test of the suite.
function(kandrel_defined_test result suite name)
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" lines REGEX "^TEST(_F|_P)?\\(${suite}, ${name}\\)")
    if(lines)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# With KANDREL_WHOLE_PROGRAM_TESTS the program runs once more as one process, as a test of its own
# (<program>.whole, labelled whole_<program>): tools/test.sh runs it beside the tests of a process
# each, in ctest's job slots, so that no core waits for the last long test while the other work
# queues behind it. Its tests run in a random order (the seed from GTEST_RANDOM_SEED): a test that
# leans on what an earlier one left in a process-wide object fails there. Under ThreadSanitizer
# it leaves out the suites the program calls unthreaded. COST orders the work: ctest starts the
# costliest first.
function(kandrel_whole_program_test target cost limit environment unthreaded)
  if(NOT KANDREL_WHOLE_PROGRAM_TESTS)
    return()
  endif()
  set(run_args --gtest_shuffle)
  if(KANDREL_SANITIZE STREQUAL "thread" AND unthreaded)
    list(JOIN unthreaded ":" patterns)
    list(APPEND run_args "--gtest_filter=-${patterns}")
  endif()
  add_test(NAME ${target}.whole COMMAND ${target} --gtest_brief=1 ${run_args})
  set_tests_properties(${target}.whole PROPERTIES LABELS whole_${target} ${limit}
    TIMEOUT ${KANDREL_WHOLE_PROGRAM_TIMEOUT} COST ${cost} ENVIRONMENT "${environment}")
endfunction()
