#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test.
# KANDREL_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer instead,
# KANDREL_SANITIZE=thread with ThreadSanitizer; each sanitizer has a build folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

if [ "${KANDREL_SANITIZE:-0}" = "thread" ]; then
  build=build-tsan
  flags=(-DKANDREL_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1")
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp"
elif [ "${KANDREL_SANITIZE:-0}" = "1" ]; then
  build=build-asan
  # -O1 keeps the sanitized tests quick without hiding what the sanitizers look for; -g1 keeps
  # the file and line in their reports at a fraction of full debug information's disk.
  flags=(-DKANDREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1")
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  build=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi

# CI's plain build treats warnings as errors; developers keep building without. The sanitizer
# builds compile the same sources at another optimisation level, where GCC's flow warnings differ.
if [ "${CI:-}" = "true" ] && [ "${KANDREL_SANITIZE:-0}" = "0" ]; then
  flags+=(-DKANDREL_WERROR=ON)
else
  flags+=(-DKANDREL_WERROR=OFF)
fi

jobs=${KANDREL_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs"
# The play-through is two whole games of single-threaded game logic: the plain and the address
# sanitizer passes run it; under ThreadSanitizer it would take most of the pass and find nothing new.
skip=()
if [ "${KANDREL_SANITIZE:-0}" = "thread" ]; then skip=(-E '^Playthrough\.'); fi
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 "${skip[@]}"
