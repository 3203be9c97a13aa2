#!/usr/bin/env bash
# Runs the whole test suite under Wine, on an Xvfb display of its own and in a fresh Wine
# prefix inside the build tree. Extra arguments go to ctest (for example -R SettingsStore).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true

. "$root/scripts/wine-env.sh"
trap orvane_stop EXIT

rm -rf "$build/wineprefix"
orvane_start_xvfb
orvane_prepare_prefix "$build/wineprefix"

cd "$build"
ctest --output-on-failure --timeout 600 "$@"
