#!/usr/bin/env bash
# bench_player's games keep to the benchmark's own folders: with the caller's XDG folders set, the
# name dialogue still shows and nothing is written into them.
# Usage: player_folders_test.sh <bench_player>
set -euo pipefail
bench=$1
# Skipped (77) without the display and the input it needs (KANDREL_SETUP_BENCH=1 tools/setup.sh).
readonly kSkipped=77
if ! command -v xdotool >/dev/null || { [ -z "${DISPLAY:-}" ] && ! command -v Xvfb >/dev/null; }; then
  echo "no xdotool, or no display and no Xvfb"
  exit $kSkipped
fi
caller=$(mktemp -d)
trap 'rm -rf "$caller"' EXIT
mkdir -p "$caller/data" "$caller/config" "$caller/run" "$caller/tmp"
chmod 700 "$caller/run"
output=$(XDG_DATA_HOME="$caller/data" XDG_CONFIG_HOME="$caller/config" XDG_RUNTIME_DIR="$caller/run" \
  TMPDIR="$caller/tmp" KANDREL_BENCH_SECONDS=1 \
  "$bench" --benchmark_filter='StillDialogue/windowed_32' 2>&1) || { echo "$output"; exit 1; }
if grep -q "ERROR OCCURRED" <<<"$output"; then
  echo "$output"
  exit 1
fi
written=$(find "$caller/data" "$caller/config" -mindepth 1)
if [ -n "$written" ]; then
  echo "written into the caller's folders:"
  echo "$written"
  exit 1
fi
echo "the name dialogue showed; the caller's folders stayed empty"
