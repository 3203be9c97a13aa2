#!/usr/bin/env bash
# Runs the product under Wine. With a display (DISPLAY set) it uses that display and the
# user's own Wine prefix (WINEPREFIX or ~/.wine); without one it starts Xvfb, uses a prefix
# inside the build tree, takes a screenshot after a few seconds and says where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

. "$root/scripts/wine-env.sh"

headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  trap orvane_stop EXIT
  orvane_start_xvfb
  orvane_prepare_prefix "$build/run-prefix"
else
  orvane_prepare_prefix "${WINEPREFIX:-$HOME/.wine}"
fi

# The eye-care program; it starts the daemon beside it (bin/OrvaneVigil.exe) whenever the
# reminder is switched on, and at once when the settings file has it on already.
program="$build/bin/OrvaneViridel.exe"
echo "run: starting $program, settings in $ORVANE_APPDATA/Brumelo/OrvaneViridel.ini"
wine "$program" &
pid=$!

if [ "$headless" = 1 ]; then
  sleep 6
  shot="$build/screenshot.png"
  import -window root "$shot"
  echo "run: no display here; a screenshot of the Xvfb screen (the main window) is at $shot"
  kill "$pid" 2>/dev/null || true
else
  wait "$pid"
fi
