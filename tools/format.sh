#!/usr/bin/env bash
# Formats every C and C++ source the repository tracks with the tree's .clang-format.
# --check changes nothing and fails, listing the files, when one is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' '*.cc')
if [ "${1:-}" = "--check" ]; then
  # clang-format names each file it would change in its warnings; collect the names.
  bad=$(printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 20 clang-format --dry-run --Werror 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/  \1/p' | sort -u || true)
  if [ -n "$bad" ]; then
    echo "format: not formatted (run bash tools/format.sh):"
    echo "$bad"
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
else
  printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 20 clang-format -i
fi
