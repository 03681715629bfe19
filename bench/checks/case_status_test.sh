#!/usr/bin/env bash
# A benchmark program ends with a failing status when one of its cases fails, naming the case's
# error, and with success when its cases measured.
# Usage: case_status_test.sh <failing_case program>
set -uo pipefail
program=$1
output=$("$program" 2>&1)
status=$?
if [ $status -ne 1 ] || ! grep -q "CannotMeasure.*the case found nothing to measure" <<<"$output"; then
  echo "$output"
  echo "with a failed case the program ended with $status, not 1 with the case's error"
  exit 1
fi
output=$("$program" --benchmark_filter=Measures 2>&1)
status=$?
if [ $status -ne 0 ]; then
  echo "$output"
  echo "with its cases measured the program ended with $status"
  exit 1
fi
echo "the program ended with 1 on the failed case and with 0 when its cases measured"
