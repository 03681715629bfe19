# Compiles, syntax only, each source that a batched build compiled inside a batch, on its own and with
# its batch's flags. A source leaning on what the sources before it in its batch include or declare
# then fails here as it does in a plain configure, while the batched build itself fails on a name two
# sources of one batch both define: the two together cost about what a build without batches does.
# Usage: cmake -DBUILD=<build folder> [-DJOBS=<n>] -P tools/compile_alone.cmake
# It writes <build folder>/alone/build.ninja and runs it with ninja; a failing source fails the run.
cmake_minimum_required(VERSION 3.25)

if(NOT BUILD)
  message(FATAL_ERROR "compile_alone: give the build folder as -DBUILD=<folder>")
endif()
if(NOT JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()
file(REAL_PATH "${BUILD}" build)
file(READ "${build}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")

# Ninja reads "$" as its own: every "$" of a command is doubled.
function(ninja_escaped out text)
  string(REPLACE "$" "$$" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The batch's command without its output and its input: the options every source of it shares.
function(shared_options out command)
  string(REGEX REPLACE " -o (\"[^\"]*\"|[^ ]+)" "" command "${command}")
  string(REGEX REPLACE " -c (\"[^\"]*\"|[^ ]+)$" "" command "${command}")
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

set(rules "rule alone\n  command = (cd \"$dir\" && $options -fsyntax-only \"$source\") && touch $out\n  description = Compiling $source on its own\n")
set(checked 0)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON file GET "${commands}" ${index} file)
  if(NOT file MATCHES "/Unity/unity_[0-9]+_(cxx|c)\\.(cxx|c)$")
    continue()
  endif()
  string(JSON dir GET "${commands}" ${index} directory)
  string(JSON command GET "${commands}" ${index} command)
  shared_options(options "${command}")
  ninja_escaped(options "${options}")
  ninja_escaped(dir "${dir}")
  file(STRINGS "${file}" includes REGEX "^#include \"")
  # A batch's first source had nothing before it: it compiled on its own already.
  list(POP_FRONT includes)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${line}")
    ninja_escaped(escaped_source "${source}")
    string(APPEND rules "build stamp${checked}: alone\n  dir = ${dir}\n  options = ${options}\n  source = ${escaped_source}\n")
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()

# A build without batches compiled each source on its own already: there is nothing to check, and
# the run says so rather than pass on no source.
if(checked EQUAL 0)
  message(STATUS "compile_alone: ${build} compiles every source on its own, in no batch of two or more: nothing to check")
  return()
endif()

# Each run checks every source again: the stamps of an earlier run say nothing of the sources now.
file(REMOVE_RECURSE "${build}/alone")
file(MAKE_DIRECTORY "${build}/alone")
file(WRITE "${build}/alone/build.ninja" "${rules}")
message(STATUS "compile_alone: ${checked} sources compiled in batches; each on its own now")
execute_process(COMMAND ninja -C "${build}/alone" -k 0 -j ${JOBS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "compile_alone: a source above does not compile on its own")
endif()
