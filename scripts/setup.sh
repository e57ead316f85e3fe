#!/usr/bin/env bash
# Installs what building and testing the station needs, when it is missing,
# with apt (through sudo when not root).  Sourced by ./run and ./test.
set -euo pipefail

KVOR_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev libnetcdf-dev
  console-setup-linux xvfb xdotool xauth desktop-file-utils
  # the map data kvor-mapgen draws from, for kvor --new-station --at
  r-cran-maps r-cran-mapdata gmt-gshhg-high
  # reads back what kvor-export writes, in the tests
  gpsbabel
  # the GPS service the navigation port can read, in the end-to-end test
  gpsd
)

kvor_missing_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

kvor_install() {
  local missing
  missing=$(kvor_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  # shellcheck disable=SC2086
  $sudo apt-get install -y -q --no-install-recommends $missing
}

kvor_install "${KVOR_PACKAGES[@]}"
