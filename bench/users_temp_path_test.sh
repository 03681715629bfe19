#!/usr/bin/env bash
# bench_users holds under a temporary folder of any path: with a long one its damaged list of
# 100,000 players still reads, and the program ends with success only when every case ran.
# Usage: users_temp_path_test.sh <bench_users>
set -euo pipefail
bench=$1
readonly kLongName=150
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
long="$base/$(printf 't%.0s' $(seq $kLongName))"
mkdir -p "$long"
status=0
output=$(TMPDIR="$long" "$bench" --benchmark_filter='DamagedList/100000' 2>&1) || status=$?
if [ $status -ne 0 ] || grep -q "ERROR OCCURRED" <<<"$output"; then
  echo "$output"
  echo "bench_users ended with $status under TMPDIR=$long"
  exit 1
fi
echo "the damaged list read under a temporary folder of ${#long} characters"
