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

# Until the eye-care program exists, the product is its daemon, started as the eye-care
# program starts it: with the reminder switched on in the settings file.
ini="$ORVANE_APPDATA/Brumelo/OrvaneViridel.ini"
if [ "$headless" = 1 ]; then
  # Nobody waits an hour for a screenshot: the daemon's time-scaled build with one-hour
  # interval brings the pre-rest prompt within seconds.
  printf '[eye]\r\nrun=true\r\ninterval=1\r\nresttime=5\r\n' > "$ini"
  program="$build/test-programs/OrvaneVigil.exe"
  export ORVANE_VIGIL_STEP_MS=1
elif [ ! -f "$ini" ]; then
  printf '[eye]\r\nrun=true\r\ninterval=2\r\nresttime=5\r\n' > "$ini"
  program="$build/bin/OrvaneVigil.exe"
else
  program="$build/bin/OrvaneVigil.exe"
fi
echo "run: starting $program -OrvaneViridel, settings in $ini"
wine "$program" -OrvaneViridel &
pid=$!

if [ "$headless" = 1 ]; then
  sleep 14
  shot="$build/screenshot.png"
  import -window root "$shot"
  echo "run: no display here; a screenshot of the Xvfb screen (the pre-rest prompt) is at $shot"
  kill "$pid" 2>/dev/null || true
else
  wait "$pid"
fi
