#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need, when any is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libegl1-mesa-dev libgl1-mesa-dri libgl-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-urw-base35 fonts-dejavu-core fonts-noto-core
  libturbojpeg0-dev libjpeg62-turbo-dev
  xvfb xauth imagemagick xdotool x11-utils
  libocct-data-exchange-dev libtbb-dev python3-ezdxf admesh python3-stl python3-numpy
  python3-shapely slic3r linuxcnc-uspace
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
