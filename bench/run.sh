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

echo "Benchmarks (median of several repetitions; the ratio is what we hold)"
wine "$build/bench/bench_vigil.exe" "$bin" "$bench" | tr -d '\r'
wine "$build/bench/bench_viridel.exe" "$bin" "$bench" | tr -d '\r'
# The same window at 200 %: the prefix's display scale set while its wineserver is down.
wineserver -w
orvane_user_registry "$build/bench-prefix" 'Control Panel\\Desktop' '"LogPixels"=dword:000000c0'
wine "$build/bench/bench_viridel.exe" "$bin" "$bench" | tr -d '\r'

# The capture and the daemon's memory in a rest once more, on a display of two monitors of
# its own.
orvane_stop
orvane_start_xvfb 2560x800x24
rm -rf "$build/bench-prefix-monitors"
orvane_prepare_prefix "$build/bench-prefix-monitors"
orvane_split_monitors dual-primary-right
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
