#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the programs need.
# Idempotent: packages already present are skipped, and apt is not touched at all when
# nothing is missing. Must run as root (or through sudo) on Debian.
set -euo pipefail

packages=(
  cmake make ninja-build
  g++-mingw-w64-i686 libz-mingw-w64-dev
  googletest
  wine wine32:i386 fonts-wine
  xvfb xdotool x11-utils openbox
  # Several monitors on one Xvfb: xrandr splits the screen, and Wine's 32-bit X11 driver
  # loads these libraries to see the parts.
  x11-xserver-utils libxinerama1:i386 libxrandr2:i386 libxrender1:i386
  fonts-wqy-microhei fonts-dejavu-core
  imagemagick librsvg2-bin python3-pil
  nsis zip unzip osslsigncode openssl
  dpkg-dev
  # The checks make test runs before the tests: the layout of the sources and their static
  # analysis.
  clang-format-14 cppcheck
  # The fuzz targets, built natively with clang and libFuzzer (make fuzz; make test replays
  # their inputs): the sanitizer runtimes, libpng for the PNG reader, and the 32-bit C and
  # C++ libraries and kernel headers for the 32-bit build of the PE reader.
  clang-14 libclang-rt-14-dev libpng-dev zlib1g-dev
  libc6-dev-i386 lib32stdc++-12-dev lib32gcc-12-dev linux-libc-dev:i386
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
