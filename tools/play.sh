#!/usr/bin/env bash
# Installs what is missing, builds the game and its content pack, and starts it from the build
# tree. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

build=build
jobs=${KANDREL_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs" --target kandrel
exec "$build/program/kandrel" "$@"
