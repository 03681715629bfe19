#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer with AddressSanitizer and UBSan for the given seconds.
#   tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   tools/fuzz.sh --list
# Targets are tests/fuzz/<target>_fuzz.cpp; each starts from its seed corpus
# tests/fuzz/corpus/<target>/ and keeps what it learns in build-fuzz/corpus/<target>/. A crash is
# written to build-fuzz/findings/<target>/: mend the reader, then add the input to the seed corpus.
#
# Adding a target for a new reader (levels, configuration, profiles, saved games, ...):
#   1. tests/fuzz/<name>_fuzz.cpp with KANDREL_FUZZ_TARGET(<name>) { ...; return 0; } feeding the
#      bytes to the reader the way the program does (fuzz_target.h writes them to a file if needed);
#      link what it needs in tests/fuzz/CMakeLists.txt when it is not plinth_engine.
#   2. tests/fuzz/corpus/<name>/ with a few small valid files made by the project's own writers or
#      by hand. test_fuzz replays them as ordinary tests in both CI passes.
#   The fuzz build is clang's: a target that links the framework or the game needs their sources to
#   build with the clang this script finds (clang 14 cannot capture structured bindings in lambdas).
#   The game's targets link kandrel_entry; those that build levels (game, levels) read the content
#   pack the build generates, from a copy of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KANDREL_FUZZ_BUILD:-$root/build-fuzz}

if [ "${1:-}" = "--list" ]; then
  for f in tests/fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: tools/fuzz.sh TARGET SECONDS [libFuzzer options...] | --list" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
[ -f "tests/fuzz/${target}_fuzz.cpp" ] || { echo "fuzz: no target $target (see --list)" >&2; exit 2; }

# clang and its libFuzzer runtime come with tools/setup.sh's list only when missing here.
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  KANDREL_SETUP_FUZZ=1 bash tools/setup.sh
fi

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DKANDREL_TESTS=OFF \
    -DKANDREL_FUZZ=ON "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "${KANDREL_JOBS:-4}" --target "fuzz_$target"

work="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$work" "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The readers write settings and caches below these, in a folder of the temporary folder (TMPDIR,
# else /tmp): away from the user's own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$scratch"
"$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$work" "$root/tests/fuzz/corpus/$target"
