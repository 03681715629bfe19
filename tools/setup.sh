#!/usr/bin/env bash
# Installs the packages the build, the tests and the benchmarks need; only the missing ones, through
# sudo when not run as root. The names are ones Debian 12 and Ubuntu 24.04 both have (libjpeg-dev
# and libclang-rt-dev bring each distribution's own JPEG library and the runtime of its default
# clang).
set -euo pipefail

packages=(
  cmake ninja-build g++ mold pkgconf clang-format
  libsdl2-dev libpng-dev libjpeg-dev zlib1g-dev
  libvorbisidec-dev libvorbis-dev libxmp-dev libmpg123-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libunwind-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
)
# The benchmarks of the real program: a virtual X server and input as a player's.
if [ "${KANDREL_SETUP_BENCH:-0}" = "1" ]; then
  packages+=(xvfb xdotool)
fi
# tools/fuzz.sh: clang and its libFuzzer runtime.
if [ "${KANDREL_SETUP_FUZZ:-0}" = "1" ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  # apt-get's output is shown only when it fails.
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1 || { cat "$log"; exit 1; }
fi
