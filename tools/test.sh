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
  # -g1 keeps the functions and lines a crash report names, at a fraction of full debug
  # information's compile time.
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi

# CI's plain build treats warnings as errors; developers keep building without. The sanitizer
# builds compile the same sources at another optimisation level, where GCC's flow warnings differ.
if [ "${CI:-}" = "true" ] && [ "${KANDREL_SANITIZE:-0}" = "0" ]; then
  flags+=(-DKANDREL_WERROR=ON)
else
  flags+=(-DKANDREL_WERROR=OFF)
fi

# KANDREL_CONTENT_FROM: a content pack generated already, copied in instead of generated again.
if [ -n "${KANDREL_CONTENT_FROM:-}" ]; then
  flags+=("-DKANDREL_CONTENT_FROM=$KANDREL_CONTENT_FROM")
fi

# A build from scratch compiles the test programs' sources in batches: a third of the time.
flags+=(-DKANDREL_UNITY_TESTS=ON)

# A developer's repeated builds reuse what ccache kept, where it is installed and not turned off;
# without it (CI's fresh machines) the libraries' sources compile in batches too: half the time.
if command -v ccache >/dev/null 2>&1 && [ "${CCACHE_DISABLE:-0}" = "0" ]; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
else
  flags+=(-DKANDREL_UNITY_LIBRARIES=ON)
fi

# mold links the large test programs in a fraction of the system linker's time.
if command -v mold >/dev/null 2>&1; then
  flags+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=mold
    -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold)
fi

# ThreadSanitizer looks at the programs whose code runs threads: the platform (audio, the cursor,
# files), the core library (logs), the engine (loading, cursor and crash-reporter threads) and the
# program itself; the framework's and the game's logic is single-threaded and the other passes test it.
programs=()
targets=()
if [ "${KANDREL_SANITIZE:-0}" = "thread" ]; then
  programs=(test_platform test_zelvo test_engine test_entry)
  targets=(--target "${programs[@]}")
fi

jobs=${KANDREL_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs" "${targets[@]}"
# run_programs ARGS...: each test program (of the pass's programs) as one process given ARGS, side
# by side, as many at once as the build's jobs, the longest first; each one's output is printed
# whole when it ends. A program still running after its time limit is stopped and counts as failed.
program_limit=${KANDREL_PROGRAM_TIMEOUT:-3600}
run_programs() {
  local out program name status
  local -a failed=()
  local -A started=()
  local running=0
  out=$(mktemp -d)
  for program in "$build"/tests/test_screens "$build"/tests/test_playthrough "$build"/tests/test_entry \
                 "$build"/tests/test_game "$build"/tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    name=$(basename "$program")
    [ -z "${started[$name]:-}" ] || continue
    started[$name]=1
    if [ ${#programs[@]} -gt 0 ] && [[ " ${programs[*]} " != *" $name "* ]]; then continue; fi
    (
      echo "== $program $*"
      KANDREL_TEST_DATA="$PWD/tests/data" KANDREL_SOURCE_DIR="$PWD" \
        timeout "$program_limit" "$program" "$@" --gtest_brief=1 && status=0 || status=$?
      echo "$status" > "$out/$name.status"
    ) > "$out/$name.log" 2>&1 &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait || true
  for log in "$out"/*.log; do
    cat "$log"
    name=$(basename "$log" .log)
    status=$(cat "$out/$name.status" 2>/dev/null || echo none)
    [ "$status" = "0" ] || failed+=("$build/tests/$name (exit $status)")
  done
  rm -rf "$out"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    return 1
  fi
}

if [ "${KANDREL_SANITIZE:-0}" = "0" ]; then
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
  # Once more, each test program as one process with its tests in a random order: a test that
  # leans on what an earlier test left in a process-wide object fails here, while ctest gives every
  # test a process of its own. The printed command replays the order.
  seed=${KANDREL_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
  run_programs --gtest_shuffle --gtest_random_seed="$seed" || {
    echo "Failed as one process with seed $seed" >&2
    exit 1
  }
else
  # A sanitized program's start costs more than most of its tests: programs of many short tests run
  # each as one process, where the sanitizers look at every test as they do in a process of its own
  # (leaks are reported as the process ends); programs of a few long tests run them side by side
  # under ctest. ThreadSanitizer slows the program's own threads most: its tests of the whole
  # program are long there. The plain pass's ctest gives every test a process of its own.
  few_long=(test_playthrough test_screens)
  if [ "${KANDREL_SANITIZE:-0}" = "thread" ]; then few_long+=(test_entry); fi
  long=()
  short=()
  for program in "$build"/tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    name=$(basename "$program")
    if [ ${#programs[@]} -gt 0 ] && [[ " ${programs[*]} " != *" $name "* ]]; then continue; fi
    if [[ " ${few_long[*]} " == *" $name "* ]]; then long+=("$name"); else short+=("$name"); fi
  done
  if [ ${#long[@]} -gt 0 ]; then
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 -L "^($(IFS='|'; echo "${long[*]}"))\$"
  fi
  if [ ${#short[@]} -gt 0 ]; then
    programs=("${short[@]}")
    run_programs
  fi
fi
