#!/usr/bin/env bash
# tools/fuzz.sh runs the fuzz target in a scratch folder of the temporary folder TMPDIR names, and
# removes it afterwards. The build folder this test makes holds a "fuzz target" that only records
# where it ran. Skipped (77) where clang's fuzzer runtime is missing: the script would install it.
# Usage: fuzz_scratch_test.sh <cmake> <tools/fuzz.sh>
set -euo pipefail
cmake=$1
script=$2
if ! command -v clang++ >/dev/null ||
  ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "no clang fuzzer runtime here"
  exit 77
fi
targets=$(bash "$script" --list)
target=${targets%%$'\n'*}
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/source" "$base/temp"
cat >"$base/source/record.sh" <<'SH'
#!/usr/bin/env bash
echo "$PWD" >"$FUZZ_SCRATCH_RECORD"
SH
chmod +x "$base/source/record.sh"
cat >"$base/source/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(stand_in NONE)
add_custom_target(fuzz_$target ALL COMMAND \${CMAKE_COMMAND} -E copy \${CMAKE_SOURCE_DIR}/record.sh \${CMAKE_BINARY_DIR}/fuzz_$target)
CMAKE
"$cmake" -S "$base/source" -B "$base/build" -G Ninja >/dev/null
record=$base/record
FUZZ_SCRATCH_RECORD=$record TMPDIR=$base/temp KANDREL_FUZZ_BUILD=$base/build bash "$script" "$target" 1 >/dev/null
scratch=$(cat "$record")
if [[ "$scratch" != "$base/temp/"* ]]; then
  echo "the fuzz target ran in $scratch, not in a folder of TMPDIR=$base/temp"
  exit 1
fi
if [ -e "$scratch" ]; then
  echo "the scratch folder $scratch was left behind"
  exit 1
fi
echo "the fuzz target ran in a scratch folder of TMPDIR, removed afterwards"
