#!/usr/bin/env bash
# Installs every Debian package Varn builds, tests and fuzzes with.
# Idempotent: when everything is present it only runs dpkg-query and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libtiff-dev libtinyxml-dev
  libglfw3-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtk-3-dev libxdamage-dev libcairo2-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth xdotool xclip
  clang libclang-rt-14-dev
  imagemagick sox pngquant
  assimp-utils assimp-testmodels
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
