#!/usr/bin/env bash
# Packs the release programs of BUILD-release (scripts/build-release.sh) into BUILD:
#   OrvaneSetup-<version>.exe     the setup program (installer/OrvaneSetup.nsi, NSIS)
#   OrvaneViridel-<version>.zip   both programs and a read-me, for use without installing
# The version is the one the programs carry (resources/orvane_version.h); tests give the setup
# program another one through ORVANE_SETUP_VERSION. Two builds of one commit give the same
# bytes: file times are those of the last commit (SOURCE_DATE_EPOCH) and the zip keeps no
# extra attributes. With ORVANE_SIGN_CERT and ORVANE_SIGN_KEY (and ORVANE_SIGN_PASS_FILE) set,
# as for scripts/build-release.sh, the setup program and the uninstaller inside it are signed
# too. ORVANE_SETUP_FAIL_LAST_WRITE=1 builds the tests' setup program whose last write (the
# uninstaller's) fails once every file is set aside, to exercise the rollback.
# ORVANE_SETUP_PLUGIN_DIR names the folder of the setup plug-in (orvane_setup.dll) to pack;
# by default the release build's, beside the programs. The tests give their own build of it.
#   scripts/build-installer.sh [BUILD]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
programs=$build-release/bin
plugins=$(realpath -m "${ORVANE_SETUP_PLUGIN_DIR:-$programs}")

define() {
  sed -n "s/^#define $1 \"\(.*\)\"$/\1/p" "$root/resources/orvane_version.h"
}
version=${ORVANE_SETUP_VERSION:-$(define ORVANE_VERSION_TEXT)}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)
fi
export SOURCE_DATE_EPOCH

# NSIS before 3.09 lets an unprivileged user replace the uninstaller's temporary copy while
# an elevated uninstaller starts it (CVE-2023-37378). Debian carries the fix from 3.08-3+deb12u1.
nsis_version=$(makensis -VERSION | sed 's/^v//')
if dpkg --compare-versions "$nsis_version" lt 3.09; then
  package=$(dpkg-query -W -f='${Version}' nsis 2>/dev/null || true)
  if [ -z "$package" ] || dpkg --compare-versions "$package" lt 3.08-3+deb12u1; then
    echo "NSIS $nsis_version ${package:+(package $package) }lacks the fix for CVE-2023-37378:" \
      "use NSIS 3.09 or later, or Debian's 3.08-3+deb12u1 or later" >&2
    exit 1
  fi
fi
setup=$build/OrvaneSetup-$version.exe
zip=$build/OrvaneViridel-$version.zip
mkdir -p "$build"

# NSIS runs SIGN, with %1 standing for the file, on the uninstaller before it is packed into
# the setup program and on the finished setup program.
signing=()
if [ -n "${ORVANE_SIGN_CERT:-}${ORVANE_SIGN_KEY:-}" ]; then
  sign="bash \"$root/scripts/sign-file.sh\" \"%1\" \"$(realpath "$ORVANE_SIGN_CERT")\""
  sign+=" \"$(realpath "$ORVANE_SIGN_KEY")\""
  [ -z "${ORVANE_SIGN_PASS_FILE:-}" ] || sign+=" \"$(realpath "$ORVANE_SIGN_PASS_FILE")\""
  signing=(-DSIGN="$sign")
fi
faults=()
[ -z "${ORVANE_SETUP_FAIL_LAST_WRITE:-}" ] || faults=(-DFAIL_WRITING_UNINSTALLER)
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DCOPYRIGHT="$(define ORVANE_COPYRIGHT)" -DPROGRAMS="$programs" \
  -DPLUGINS="$plugins" \
  -DICON="$root/resources/viridel/OrvaneViridel.ico" -DOUTFILE="$setup" \
  "${signing[@]}" "${faults[@]}" \
  "$root/installer/OrvaneSetup.nsi"

# The read-me goes out with Windows line ends and a byte-order mark, so that every
# version of Notepad shows it as it is.
staging=$build-release/zip
rm -rf "$staging" "$zip"
mkdir -p "$staging"
cp "$programs/OrvaneViridel.exe" "$programs/OrvaneVigil.exe" "$staging/"
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$root/installer/ReadMe.txt"; } > "$staging/ReadMe.txt"
# The zip holds local times: fixed ones, read in one time zone.
touch -d "@$SOURCE_DATE_EPOCH" "$staging"/*
(cd "$staging" && TZ=UTC zip -q -X "$zip" OrvaneViridel.exe OrvaneVigil.exe ReadMe.txt)

echo "setup program: $setup ($(stat -c %s "$setup") bytes)"
echo "release zip:   $zip"
