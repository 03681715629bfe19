#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test.
# KANDREL_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer instead,
# KANDREL_SANITIZE=thread with ThreadSanitizer; each sanitizer has a build folder of its own.
# CI=true builds as CI does: the plain build with warnings as errors and the benchmarks, and each
# source a batch compiles checked on its own as well.
# KANDREL_SHARE_RUNS=1 (CI's plain pass, which the AddressSanitizer pass follows) runs each test
# only the way that pass does not: between the two, every test runs in a process of its own and in
# its program's shuffled run, once each, as it does in one pass without it.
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
  export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  build=build
  # -g1 keeps the functions and lines a crash report names, at a fraction of full debug
  # information's compile time.
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi

# CI's plain build treats warnings as errors; developers keep building without. The sanitizer
# builds compile the same sources at another optimisation level, where GCC's flow warnings differ.
# It also builds the benchmarks, and compiles each source a batch compiled once more on its own,
# syntax only, as a plain configure compiles it: a source leaning on what the sources before it in
# its batch included fails there.
alone=0
if [ "${CI:-}" = "true" ] && [ "${KANDREL_SANITIZE:-0}" = "0" ]; then
  alone=1
  flags+=(-DKANDREL_WERROR=ON -DKANDREL_BENCH=ON)
else
  flags+=(-DKANDREL_WERROR=OFF -DKANDREL_BENCH=OFF)
fi

# KANDREL_CONTENT_FROM: a content pack generated already, copied in instead of generated again.
if [ -n "${KANDREL_CONTENT_FROM:-}" ]; then
  flags+=("-DKANDREL_CONTENT_FROM=$KANDREL_CONTENT_FROM")
fi

# A build from scratch compiles the test programs' sources in batches: a third of the time.
flags+=(-DKANDREL_UNITY_TESTS=ON)

# A developer's repeated builds reuse what ccache kept, where it is installed and not turned off;
# without it (CI's fresh machines) the libraries' sources compile in batches too: half the time.
# CI's plain pass compiles them on their own: each source checked alone costs more than compiling
# the libraries' sources outside batches.
if command -v ccache >/dev/null 2>&1 && [ "${CCACHE_DISABLE:-0}" = "0" ]; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache -DKANDREL_UNITY_LIBRARIES=OFF)
elif [ "$alone" = "1" ]; then
  flags+=(-DKANDREL_UNITY_LIBRARIES=OFF)
else
  flags+=(-DKANDREL_UNITY_LIBRARIES=ON)
fi

# mold links the large test programs in a fraction of the system linker's time. Code on pages of
# its own, as the system linker lays it: mold 1.10 otherwise can start the protected data of a
# program whose thread-local data is all zero below its first page, and the loader then refuses
# the program ("cannot apply additional memory protection after relocation").
if command -v mold >/dev/null 2>&1; then
  mold_flags="-fuse-ld=mold -Wl,-z,separate-code"
  flags+=("-DCMAKE_EXE_LINKER_FLAGS=$mold_flags" "-DCMAKE_MODULE_LINKER_FLAGS=$mold_flags"
    "-DCMAKE_SHARED_LINKER_FLAGS=$mold_flags")
fi

# ThreadSanitizer looks at the programs whose code runs threads: the platform (audio, the cursor,
# files), the core library (logs), the engine (loading, cursor and crash-reporter threads) and the
# program itself; the framework's and the game's logic is single-threaded and the other passes test it,
# as they test the suites a program's whole run leaves out here (UNTHREADED in tests/CMakeLists.txt).
programs=()
targets=()
if [ "${KANDREL_SANITIZE:-0}" = "thread" ]; then
  programs=(test_platform test_zelvo test_engine test_entry)
  targets=(--target "${programs[@]}")
fi

jobs=${KANDREL_JOBS:-$(nproc)}
# Every test program runs once more as one process, as a ctest test of its own (<program>.whole).
flags+=(-DKANDREL_WHOLE_PROGRAM_TESTS=ON "-DKANDREL_WHOLE_PROGRAM_TIMEOUT=${KANDREL_PROGRAM_TIMEOUT:-3600}")
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs" "${targets[@]}"
if [ "$alone" = "1" ]; then
  cmake "-DBUILD=$build" "-DJOBS=$jobs" -P tools/compile_alone.cmake
fi

# One ctest run holds all of the pass's work, so that its job slots are shared: the longest work
# starts first and the rest fills the cores beside it, with no core idle while work waits.
# Each test runs in a process of its own, and its program runs once more as one process with its
# tests in a random order: a test that leans on what an earlier test left in a process-wide object
# fails there, while a process of its own hides it. The seed replays the order.
seed=${KANDREL_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
export GTEST_RANDOM_SEED=$seed
echo "Test programs run as one process in the order of seed $seed"
failed() {
  echo "Failed; the programs run as one process took the order of seed $seed" >&2
  exit 1
}
# A sanitized program's start costs more than most of its tests: programs of many short tests run
# each as one process only, where the sanitizers look at every test as they do in a process of its
# own (leaks are reported as the process ends); programs of a few long tests run them side by side,
# a process each. ThreadSanitizer slows the program's own threads most: its tests of the whole
# program are long there.
few_long=(test_playthrough test_screens)
if [ "${KANDREL_SANITIZE:-0}" = "thread" ]; then few_long+=(test_entry); fi
sanitized_runs=()
for program in "$build"/tests/test_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  if [ ${#programs[@]} -gt 0 ] && [[ " ${programs[*]} " != *" $name "* ]]; then continue; fi
  if [[ " ${few_long[*]} " == *" $name "* ]]; then sanitized_runs+=("$name"); else sanitized_runs+=("whole_$name"); fi
done
sanitized_labels="^($(IFS='|'; echo "${sanitized_runs[*]}"))\$"
if [ "${KANDREL_SANITIZE:-0}" != "0" ]; then
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 -L "$sanitized_labels" || failed
elif [ "${KANDREL_SHARE_RUNS:-0}" = "1" ]; then
  # The AddressSanitizer pass follows (CI): this pass runs each test the other way, so that every
  # test runs both ways and sanitized or not, each test once a pass.
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 -LE "$sanitized_labels" || failed
else
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 || failed
fi
