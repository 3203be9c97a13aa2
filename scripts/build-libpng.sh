#!/usr/bin/env bash
# Builds libpng 1.6 as a static library for the i686 Windows target, from Debian's source
# package, into DEPS (default build/deps). Skips everything when the library is already there.
# The system's apt sources are copied with their type changed to deb-src, so no mirror
# address is written anywhere and the machine's apt configuration is left untouched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$root/build/deps}
prefix=$deps/libpng
[ -f "$prefix/lib/libpng16.a" ] && exit 0

work=$deps/libpng-src
mkdir -p "$work/sources" "$work/lists/partial" "$work/archives/partial"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/sources/$(basename "$f")"
done
aptopts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/sources"
         -o Dir::State::Lists="$work/lists" -o Dir::Cache::Archives="$work/archives"
         -o APT::Sandbox::User=root)
tarball=$(ls "$work"/libpng1.6_*.orig.tar.* 2>/dev/null | head -n 1 || true)
if [ -z "$tarball" ]; then
  apt-get "${aptopts[@]}" update -qq
  (cd "$work" && apt-get "${aptopts[@]}" source --download-only -qq libpng1.6) >"$work/fetch.log" 2>&1 || true
  tarball=$(ls "$work"/libpng1.6_*.orig.tar.* 2>/dev/null | head -n 1 || true)
fi
if [ -z "$tarball" ]; then
  echo "build-libpng: could not download the libpng1.6 source package" >&2
  exit 1
fi
rm -rf "$work/src" && mkdir -p "$work/src"
tar -xf "$tarball" -C "$work/src" --strip-components=1
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON \
  -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include \
  -DCMAKE_CROSSCOMPILING_EMULATOR= > "$work/configure.log"
cmake --build "$work/build" > "$work/build.log"
cmake --install "$work/build" > "$work/install.log"
ls "$prefix/lib/"libpng16*.a >/dev/null
