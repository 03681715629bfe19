#!/usr/bin/env bash
# tools/compile_alone.cmake fails on a source that compiles only in its batch, leaning on a header
# the source before it includes, and names it; it passes once the source includes what it uses.
# The batch lies under a folder whose path holds a space. On a build without batches it says that
# there is nothing to check rather than pass on no source.
# Usage: compile_alone_test.sh <cmake> <c++ compiler> <compile_alone.cmake>
set -euo pipefail
cmake=$1
compiler=$2
script=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
sources="$base/with space/src"
build="$base/with space/build"
mkdir -p "$sources" "$build/Unity"
printf '#include <vector>\nstd::vector<int> first;\n' >"$sources/first.cpp"
printf 'std::vector<int> second;\n' >"$sources/second.cpp"
printf '#include "%s"\n#include "%s"\n' "$sources/first.cpp" "$sources/second.cpp" >"$build/Unity/unity_0_cxx.cxx"
cat >"$build/compile_commands.json" <<JSON
[{"directory": "$build", "file": "$build/Unity/unity_0_cxx.cxx",
  "command": "$compiler -std=c++20 -o \"Unity/unity 0.o\" -c \"$build/Unity/unity_0_cxx.cxx\""}]
JSON

check() { "$cmake" "-DBUILD=$build" -DJOBS=2 -P "$script" 2>&1; }

"$compiler" -std=c++20 -fsyntax-only "$build/Unity/unity_0_cxx.cxx" || {
  echo "the batch itself should compile"
  exit 1
}
if output=$(check); then
  echo "$output"
  echo "the check passed a source that compiles only in its batch"
  exit 1
fi
grep -q "second.cpp:1:.*error" <<<"$output" || {
  echo "$output"
  echo "the check failed without naming second.cpp's error"
  exit 1
}
printf '#include <vector>\nstd::vector<int> second;\n' >"$sources/second.cpp"
output=$(check) || {
  echo "$output"
  echo "the check failed on sources that each compile on their own"
  exit 1
}

# The same sources built without batches: each compiled on its own in the build itself.
cat >"$build/compile_commands.json" <<JSON
[{"directory": "$build", "file": "$sources/first.cpp",
  "command": "$compiler -std=c++20 -o first.o -c \"$sources/first.cpp\""},
 {"directory": "$build", "file": "$sources/second.cpp",
  "command": "$compiler -std=c++20 -o second.o -c \"$sources/second.cpp\""}]
JSON
output=$(check) && grep -q "compiles every source on its own.*nothing to check" <<<"$output" || {
  echo "$output"
  echo "on a build without batches the check did not say that it has nothing to check"
  exit 1
}
echo "the check failed on the source leaning on its batch, passed once it includes what it uses, and"
echo "said it had nothing to check on a build without batches"
