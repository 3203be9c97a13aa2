#!/usr/bin/env bash
# Packs the release programs of BUILD-release (scripts/build-release.sh) into BUILD:
#   OrvaneSetup-<version>.exe     the setup program (installer/OrvaneSetup.nsi, NSIS)
#   OrvaneViridel-<version>.zip   both programs and a read-me, for use without installing
# The version is the one the programs carry (resources/orvane_version.h).
#   scripts/build-installer.sh [BUILD]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
programs=$build-release/bin

define() {
  sed -n "s/^#define $1 \"\(.*\)\"$/\1/p" "$root/resources/orvane_version.h"
}
version=$(define ORVANE_VERSION_TEXT)
setup=$build/OrvaneSetup-$version.exe
zip=$build/OrvaneViridel-$version.zip

makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DCOPYRIGHT="$(define ORVANE_COPYRIGHT)" -DPROGRAMS="$programs" \
  -DICON="$root/resources/viridel/OrvaneViridel.ico" -DOUTFILE="$setup" \
  "$root/installer/OrvaneSetup.nsi"

# The read-me goes out with Windows line ends and a byte-order mark, so that every
# version of Notepad shows it as it is.
staging=$build-release/zip
rm -rf "$staging" "$zip"
mkdir -p "$staging"
cp "$programs/OrvaneViridel.exe" "$programs/OrvaneVigil.exe" "$staging/"
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$root/installer/ReadMe.txt"; } > "$staging/ReadMe.txt"
(cd "$staging" && zip -q -X "$zip" OrvaneViridel.exe OrvaneVigil.exe ReadMe.txt)

echo "setup program: $setup ($(stat -c %s "$setup") bytes)"
echo "release zip:   $zip"
