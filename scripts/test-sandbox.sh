#!/usr/bin/env bash
# Runs one test program in a sandbox of its own, so that tests can run side by side: its own
# Xvfb display, its own Wine prefix copied from the run's template (hence its own wineserver,
# registry, system colours, settings file, log-on entry and processes) and the environment
# the tests expect. Whatever the program leaves behind is ended, and the sandbox removed,
# when it ends. ctest runs every test through it (cmake/OrvaneTesting.cmake).
#
#   test-sandbox.sh [--build DIR] [--desktop] [--monitors N|LAYOUT] [--scale DPI] [--] PROGRAM [ARGS...]
#
#   --build DIR   the build tree (default: build/ of this checkout); the sandboxes and the
#                 template prefix live in DIR/sandbox
#   --desktop     openbox on the display and Wine's windows managed by it, as on a user's
#                 desktop; without it the display is bare and Wine's windows unmanaged, so
#                 that nothing but the code under test decides about activation and placement
#   --monitors N  N monitors of 1280 x 800 side by side (default 1), the first one primary;
#                 or a layout of two: dual-primary-left, dual-primary-right (the primary on
#                 the right, the other monitor at negative x)
#   --scale DPI   the display scale, as LogPixels (96, 120, 144, 192; default 96)
#   PROGRAM       a .exe runs under Wine; anything else (a test script) runs as it is, with
#                 the sandbox's DISPLAY and WINEPREFIX
#
# Inside: DISPLAY, WINEPREFIX, ORVANE_APPDATA (the host path of the user's AppData\Roaming,
# where the "Brumelo" folder exists, as an installation leaves it), ORVANE_BIN_DIR and
# ORVANE_TEST_BIN_DIR (the Windows paths of the product and the test builds), and the paint
# check on (ORVANE_PAINT_CHECK, som/paint_check.h; a report fails the test). The template is
# made on first use; scripts/run-tests.sh makes a fresh one for each run.
# ORVANE_SANDBOX_KEEP=1 keeps the sandbox's folder (prefix and all) for a look afterwards.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
desktop=no
monitors=1
scale=96
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --desktop) desktop=yes; shift ;;
    --monitors) monitors=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "test-sandbox: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: test-sandbox.sh [--build DIR] [--desktop] [--monitors N|LAYOUT] [--scale DPI] [--] PROGRAM [ARGS...]" >&2
  exit 2
fi
case $monitors in
  [1-9] | dual-primary-left | dual-primary-right) ;;
  *) echo "test-sandbox: --monitors takes 1 to 9, dual-primary-left or dual-primary-right" >&2; exit 2 ;;
esac
case $scale in [1-9][0-9]|[1-9][0-9][0-9]) ;; *) echo "test-sandbox: --scale takes a DPI" >&2; exit 2 ;; esac
build=$(cd "$build" && pwd) || exit 2

. "$root/scripts/wine-env.sh"
monitor_count=$(orvane_monitor_count "$monitors")

sandboxes=$build/sandbox
template=$sandboxes/template
mkdir -p "$sandboxes"

# The first sandbox of a run makes the template; the others wait for it.
exec 9>"$sandboxes/template.lock"
flock 9
if [ ! -f "$template/.orvane-template" ]; then
  if ! orvane_make_template "$template"; then
    echo "test-sandbox: could not make the template prefix $template" >&2
    exit 1
  fi
fi
exec 9>&-

# Named after the test program, or the test script a shell runs.
name=$1
case $name in bash | sh) [ $# -gt 1 ] && name=$2 ;; esac
name=$(basename "$name")
name=${name%.exe}
name=${name%.sh}
box=$(mktemp -d "$sandboxes/$name.XXXXXX")
prefix=$box/prefix
child=
# Who owns the sandbox, and every server it started: scripts/run-tests.sh ends what a sandbox
# killed outright (a ctest time-out) left behind.
echo $$ >"$box/owner"

cleanup() {
  trap - EXIT INT TERM HUP
  if [ -n "$child" ]; then
    kill -TERM -- "-$child" 2>/dev/null || true
  fi
  if [ -d "$prefix" ]; then
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    # Until its server has gone: a prefix removed under a live server could hand its socket
    # to the next prefix made with the same inode.
    WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "$child" ]; then
    kill -KILL -- "-$child" 2>/dev/null || true
  fi
  orvane_stop
  if [ "${ORVANE_SANDBOX_KEEP:-0}" = 1 ]; then
    echo "test-sandbox: kept $box" >&2
  else
    rm -rf "$box"
  fi
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

width=$((1280 * monitor_count))
orvane_start_xvfb "${width}x800x24" || exit 1
echo "xvfb $orvane_xvfb_pid" >>"$box/servers"
if [ "$monitor_count" -gt 1 ]; then
  orvane_split_monitors "$monitors" || { echo "test-sandbox: could not split the display" >&2; exit 1; }
fi
if [ "$desktop" = yes ]; then
  orvane_start_window_manager || exit 1
  echo "openbox $orvane_wm_pid" >>"$box/servers"
fi

orvane_copy_prefix "$template" "$prefix" || { echo "test-sandbox: could not copy the template" >&2; exit 1; }
x11=()
[ "$desktop" = yes ] || x11+=('"Managed"="N"')
[ "$monitor_count" -gt 1 ] && x11+=('"UseXRandR"="N"')
[ ${#x11[@]} -gt 0 ] && orvane_user_registry "$prefix" 'Software\\Wine\\X11 Driver' "${x11[@]}"
[ "$scale" -ne 96 ] &&
  orvane_user_registry "$prefix" 'Control Panel\\Desktop' "$(printf '"LogPixels"=dword:%08x' "$scale")"

export WINEPREFIX=$prefix
user=$(ls "$prefix/drive_c/users" | grep -v -x Public | head -n 1)
export ORVANE_APPDATA=$prefix/drive_c/users/$user/AppData/Roaming
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
export ORVANE_BIN_DIR=$(winpath "$build/bin")
export ORVANE_TEST_BIN_DIR=$(winpath "$build/tests-bin")
# The paint cache's self-check, on for every program of the sandbox (the programs a test
# starts inherit it): each paint served from a host's cache is compared with one made afresh,
# and a difference is written to the log, which fails the test when the program has ended.
export ORVANE_PAINT_CHECK=1
paint_log=$box/paint-check.log
export ORVANE_PAINT_CHECK_LOG=$(winpath "$paint_log")

echo "test-sandbox: $name on display $DISPLAY ($monitors: $monitor_count x 1280x800, $scale dpi, desktop $desktop), prefix $prefix"
# In a process group of its own, so that whatever it starts outside Wine (xdotool, say) ends
# with the sandbox.
case $1 in
  *.exe) setsid wine "$@" & ;;
  *) setsid "$@" & ;;
esac
child=$!
wait "$child"
status=$?
if [ -s "$paint_log" ]; then
  echo "test-sandbox: a host served stale pixels from its paint cache:" >&2
  cat "$paint_log" >&2
  [ "$status" -ne 0 ] || status=1
fi
# The program has ended; its group may not have.
exit "$status"
