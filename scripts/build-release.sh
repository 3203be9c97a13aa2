#!/usr/bin/env bash
# Builds the two programs as they ship, in BUILD-release next to the build folder BUILD:
# optimised, without debug information and without the test programs, linked with the
# libpng that scripts/build-libpng.sh cross-built into DEPS.
#   scripts/build-release.sh [BUILD [DEPS]]     (defaults: build, BUILD/deps)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
deps=$(realpath -m "${2:-$build/deps}")
release=$build-release

cmake -S "$root" -B "$release" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DORVANE_DEPS_DIR="$deps" >/dev/null
cmake --build "$release" --target OrvaneViridel OrvaneVigil -j "${JOBS:-$(nproc)}"
