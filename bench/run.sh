#!/usr/bin/env bash
# make bench: builds the programs and the benchmark programs, runs them under Wine (on an Xvfb
# display of their own when none is set, in a Wine prefix of their own inside the build tree)
# and prints every figure beside the reference it is measured against in the same run, as a
# ratio; each figure is the median of several repetitions. Then the sizes of what ships.
#   bench/run.sh BUILD_FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

if ! cmake --build "$build" --target OrvaneViridel OrvaneVigil OrvaneVigilTestBuild bench_programs -j "$(nproc)" \
    >"$build/bench-build.log" 2>&1; then
  cat "$build/bench-build.log"
  exit 1
fi

. "$root/scripts/wine-env.sh"
trap orvane_stop EXIT
[ -n "${DISPLAY:-}" ] || orvane_start_xvfb
rm -rf "$build/bench-prefix"
orvane_prepare_prefix "$build/bench-prefix"

winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
bin=$(winpath "$build/bin")
bench=$(winpath "$build/bench")
# The eye-care program's start-up is held as it ships: the release build, stripped of the
# debug information that this build's program carries.
release_bin=$(winpath "$build-release/bin")

echo "Benchmarks (median of several repetitions; the ratio is what we hold)"
wine "$build/bench/bench_vigil.exe" "$bin" "$bench" | tr -d '\r'
wine "$build/bench/bench_viridel.exe" "$bin" "$bench" "$release_bin" | tr -d '\r'
# The same window at 150 % and at 200 %: the prefix's display scale set while its wineserver
# is down (the eye-care program's bench leaves its daemon running: end it first).
for logpixels in 00000090 000000c0; do
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  orvane_user_registry "$build/bench-prefix" 'Control Panel\\Desktop' "\"LogPixels\"=dword:$logpixels"
  wine "$build/bench/bench_viridel.exe" "$bin" "$bench" "$release_bin" | tr -d '\r'
done

# The daemon at rest beside the reference program that touched user32, gdi32 and COM once
# and sleeps, and the one that only sleeps, all started together and measured over the same
# window as Linux counts them: CPU as the on-CPU nanoseconds of every thread of each Wine
# process (/proc/PID/task/*/schedstat; the wineserver's share is in none), memory as the
# private dirty pages of each (/proc/PID/smaps_rollup, Private_Dirty). The window is ORVANE_BENCH_IDLE_SECONDS (90 s by
# default; an hour's figure is that window's scaled up, and a few ticks of noise weigh much).
idle_seconds=${ORVANE_BENCH_IDLE_SECONDS:-90}
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d", n }'
}
dirty_kb() { awk '/^Private_Dirty:/ { print $2 }' /proc/"$1"/smaps_rollup 2>/dev/null; }
# The eye-care program's bench leaves its daemon running: end the prefix's processes, so that
# ours is not the second copy that ends at once.
wineserver -k >/dev/null 2>&1 || true
printf '[eye]\r\nrun=true\r\ninterval=2\r\nresttime=5\r\n' >"$ORVANE_APPDATA/Brumelo/OrvaneViridel.ini"
wine "$build/bin/OrvaneVigil.exe" -OrvaneViridel >/dev/null 2>&1 &
daemon_pid=$!
wine "$build/bench/bench_reference.exe" sleep >/dev/null 2>&1 &
reference_pid=$!
wine "$build/bench/bench_reference.exe" idle >/dev/null 2>&1 &
idle_pid=$!
# Both past their start before the window opens.
sleep 10
daemon_cpu0=$(cpu_ns "$daemon_pid") reference_cpu0=$(cpu_ns "$reference_pid")
sleep "$idle_seconds"
daemon_cpu=$(($(cpu_ns "$daemon_pid") - daemon_cpu0))
reference_cpu=$(($(cpu_ns "$reference_pid") - reference_cpu0))
daemon_dirty=$(dirty_kb "$daemon_pid") reference_dirty=$(dirty_kb "$reference_pid")
idle_dirty=$(dirty_kb "$idle_pid")
kill "$daemon_pid" "$reference_pid" "$idle_pid" 2>/dev/null || true
wait "$daemon_pid" "$reference_pid" "$idle_pid" 2>/dev/null || true
idle_row() { # figure, measured, reference, reference figure, ratio, limit
  awk -v f="$1" -v m="$2" -v r="$3" -v rf="$4" -v q="$5" -v l="$6" 'BEGIN {
    printf "%-46s %12s   %-34s %12s %7.2fx   <= %.1fx: %s\n", f, m, r, rf, q, l,
           (q > 0 && q <= l) ? "holds" : "MISSED" }'
}
if [ -n "$daemon_dirty" ] && [ -n "$reference_dirty" ] && [ "$reference_cpu" -gt 0 ]; then
  per_hour() { awk -v n="$1" -v s="$idle_seconds" 'BEGIN { printf "%.2f s/h", n / 1e9 * 3600 / s }'; }
  idle_row "daemon CPU at rest, ${idle_seconds} s beside the reference" "$(per_hour "$daemon_cpu")" \
    "sleeping program (user32, gdi32, COM)" "$(per_hour "$reference_cpu")" \
    "$(awk -v a="$daemon_cpu" -v b="$reference_cpu" 'BEGIN { print a / b }')" 1.5
  idle_row "daemon private dirty memory at rest" \
    "$(awk -v k="$daemon_dirty" 'BEGIN { printf "%.2f MB", k / 1024 }')" \
    "sleeping program (user32, gdi32, COM)" \
    "$(awk -v k="$reference_dirty" 'BEGIN { printf "%.2f MB", k / 1024 }')" \
    "$(awk -v a="$daemon_dirty" -v b="$reference_dirty" 'BEGIN { print a / b }')" 1.3
  if [ -n "$idle_dirty" ]; then
    idle_row "  the same" "$(awk -v k="$daemon_dirty" 'BEGIN { printf "%.2f MB", k / 1024 }')" \
      "program that only sleeps" "$(awk -v k="$idle_dirty" 'BEGIN { printf "%.2f MB", k / 1024 }')" \
      "$(awk -v a="$daemon_dirty" -v b="$idle_dirty" 'BEGIN { print a / b }')" 1.3
  fi
else
  echo "daemon at rest beside the reference: not measured (a process ended early)"
fi

# The capture, the rest start and the daemon's memory in a rest once more, on a display of
# two monitors of 1920 x 1080 of its own.
orvane_stop
orvane_start_xvfb 3840x1080x24
rm -rf "$build/bench-prefix-monitors"
orvane_prepare_prefix "$build/bench-prefix-monitors"
orvane_split_monitors dual-primary-right 1920x1080
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1
# Wine's desktop process reads the monitors once at its start: begin afresh.
wineserver -k >/dev/null 2>&1 || true
wine "$build/bench/bench_vigil.exe" "$bin" "$bench" rest | tr -d '\r'

# Sizes of what ships: the release programs (stripped of debug information, from
# `make release`) beside the same programs of this build, and the setup program.
size() { stat -c %s "$1"; }
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1048576 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
row() { printf '%-46s %12s   %-34s %12s %8s   %s\n' "$@"; }
echo
for program in OrvaneViridel OrvaneVigil; do
  release="$build-release/bin/$program.exe"
  debug="$build/bin/$program.exe"
  if [ -f "$release" ]; then
    row "$program.exe, release" "$(mb "$(size "$release")")" "this build's, with debug info" \
        "$(mb "$(size "$debug")")" "$(ratio "$(size "$release")" "$(size "$debug")")" "(reported)"
  else
    row "$program.exe, release" "not built" "(make release)" "" "" ""
  fi
done
setup_program="$build/OrvaneSetup-1.0.0.1002.exe"
if [ -f "$setup_program" ]; then
  bytes=$(size "$setup_program")
  # With the pictures drawn for every shipped scale.
  verdict=$(awk -v b="$bytes" 'BEGIN { print (b < 4 * 1048576) ? "< 4 MB: holds" : "< 4 MB: MISSED" }')
  row "setup program" "$(mb "$bytes")" "4 MB" "4.00 MB" "$(ratio "$bytes" 4194304)" "$verdict"
else
  row "setup program" "not built" "(make installer)" "" "" ""
fi
