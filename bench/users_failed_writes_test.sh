#!/usr/bin/env bash
# bench_users says why, and ends with a failing status, where it cannot make its files: under a
# file size limit its damaged list of 100,000 players is cut short (no case may be timed on it,
# and the limit's signal may not end the run), and a temporary folder that is a plain file holds
# none of them (no abort).
# Usage: users_failed_writes_test.sh <bench_users>
set -uo pipefail
bench=$1
# Of bash's 1024-byte blocks: the damaged list of 100,000 players takes some 5 MiB.
readonly kFileLimitBlocks=1024
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT

# Runs bench_users with the given TMPDIR and file size limit; passes when it ends with 1 and its
# output holds the reason given.
expect_failure() {
  local temp=$1 limit=$2 reason=$3 output status
  output=$(
    ulimit -f "$limit"
    TMPDIR=$temp "$bench" --benchmark_filter='DamagedList/100000' 2>&1
  )
  status=$?
  if [ $status -ne 1 ] || ! grep -q -- "$reason" <<<"$output"; then
    echo "$output"
    echo "with TMPDIR=$temp and ulimit -f $limit bench_users ended with $status, not 1 saying \"$reason\""
    return 1
  fi
}

failed=0
mkdir "$base/temp"
expect_failure "$base/temp" "$kFileLimitBlocks" "ERROR OCCURRED.*cannot write .*users.id: File too large" || failed=1
touch "$base/plain"
expect_failure "$base/plain" unlimited "bench_users: no temporary folder: Not a directory" || failed=1
[ $failed -eq 0 ] && echo "bench_users failed saying why under a file size limit and with TMPDIR a plain file"
exit $failed
