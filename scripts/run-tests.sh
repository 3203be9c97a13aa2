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
#
# The tests labelled "monitors" need a display of two monitors in a given layout (their
# label "monitors:LAYOUT"); they run in extra rounds, bare and with the window manager, on
# a wide Xvfb screen split into two monitors (orvane_split_monitors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true

. "$root/scripts/wine-env.sh"
trap orvane_stop EXIT
cd "$build"

status=0
# run_round TITLE PREFIX MANAGER(yes|no) LAYOUT(one|a monitor layout) ctest-arguments...
run_round() {
  local title=$1 prefix=$2 manager=$3 layout=$4
  shift 4
  # A round that selects no test costs no display and no prefix.
  if ctest -N "$@" | grep -q '^Total Tests: 0$'; then
    return 0
  fi
  echo "== $title"
  rm -rf "$prefix"
  if [ "$layout" = one ]; then
    orvane_start_xvfb
  else
    orvane_start_xvfb 2560x800x24
  fi
  [ "$manager" = yes ] && orvane_start_window_manager
  orvane_prepare_prefix "$prefix"
  [ "$layout" = one ] || orvane_split_monitors "$layout"
  ctest --output-on-failure --timeout 600 --no-tests=ignore "$@" || status=1
  orvane_stop
}

run_round "tests in their own process, bare display" "$build/wineprefix" no one \
  -LE 'desktop|monitors' "$@"
run_round "whole programs, desktop with a window manager" "$build/wineprefix-desktop" yes one \
  -L desktop -LE monitors "$@"
for layout in dual-primary-left dual-primary-right; do
  run_round "two monitors ($layout), bare display" "$build/wineprefix-$layout" no "$layout" \
    -L "^monitors:$layout\$" -LE desktop "$@"
  run_round "two monitors ($layout), desktop with a window manager" \
    "$build/wineprefix-desktop-$layout" yes "$layout" -L "^monitors:$layout\$" -L desktop "$@"
done

if [ "$status" -eq 0 ]; then
  echo "all test rounds passed"
else
  echo "some tests FAILED (see above)"
fi
exit "$status"
