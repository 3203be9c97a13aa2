#!/usr/bin/env bash
# Runs the whole test suite under Wine, on Xvfb displays of its own and in fresh Wine
# prefixes inside the build tree. Extra arguments go to ctest (for example -R SettingsStore).
#
# Two rounds. The tests labelled "desktop" (the whole programs, started as a user starts
# them) run on a display with a window manager (openbox) and Wine's windows managed, as on
# a user's desktop. The rest test the toolkit, the dialogs and the daemon's parts inside
# their own process; they run on a bare display with unmanaged windows, where nothing but
# the code under test decides about activation and placement, and no show or hide waits
# for a manager.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true

. "$root/scripts/wine-env.sh"
trap orvane_stop EXIT
cd "$build"

status=0
run_round() {
  local title=$1 prefix=$2 manager=$3
  shift 3
  echo "== $title"
  rm -rf "$prefix"
  orvane_start_xvfb
  [ "$manager" = yes ] && orvane_start_window_manager
  orvane_prepare_prefix "$prefix"
  ctest --output-on-failure --timeout 600 --no-tests=ignore "$@" || status=1
  orvane_stop
}

run_round "tests in their own process, bare display" "$build/wineprefix" no -LE desktop "$@"
run_round "whole programs, desktop with a window manager" "$build/wineprefix-desktop" yes -L desktop "$@"

if [ "$status" -eq 0 ]; then
  echo "all test rounds passed"
else
  echo "some tests FAILED (see above)"
fi
exit "$status"
