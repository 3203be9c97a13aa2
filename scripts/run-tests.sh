#!/usr/bin/env bash
# Checks the sources (their layout and the static analysis), then runs the whole test suite
# under Wine in one round of ctest, several tests at once (see jobs below). Extra
# arguments go to ctest (for example -R SettingsStore).
#
# Every test program runs in a sandbox of its own (scripts/test-sandbox.sh): its own Xvfb
# display and its own Wine prefix, copied from a template prefix made fresh at the start of
# the run, so nothing one test does (its settings file, its registry, the system colours,
# the processes it starts or ends) reaches another. The tests labelled "desktop" (the whole
# programs, started as a user starts them) get a window manager (openbox) with Wine's windows
# managed, as on a user's desktop; the rest test the toolkit, the dialogs and the daemon's
# parts inside their own process on a bare display with unmanaged windows, where nothing but
# the code under test decides about activation and placement.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true

. "$root/scripts/wine-env.sh"
sandboxes=$build/sandbox
mkdir -p "$sandboxes"

# What a sandbox killed outright (ctest's time-out kills the whole process tree) leaves
# behind: its prefix's wineserver and processes, its servers if they outlived it, its folder.
# Only sandboxes whose owner has ended are touched, each process by the id it recorded.
sweep_sandboxes() {
  local box owner kind pid
  for box in "$sandboxes"/*/; do
    box=${box%/}
    [ -f "$box/owner" ] || continue
    owner=$(cat "$box/owner")
    kill -0 "$owner" 2>/dev/null && continue
    if [ -f "$box/servers" ]; then
      while read -r kind pid; do
        case $kind in xvfb) kind=Xvfb ;; esac
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$kind" ] && kill "$pid" 2>/dev/null || true
      done <"$box/servers"
    fi
    if [ -d "$box/prefix" ]; then
      WINEPREFIX=$box/prefix wineserver -k >/dev/null 2>&1 || true
      WINEPREFIX=$box/prefix wineserver -w >/dev/null 2>&1 || true
    fi
    echo "run-tests: removed the sandbox $(basename "$box") that a killed test left"
    rm -rf "$box"
  done
}
trap sweep_sandboxes EXIT
sweep_sandboxes

# The checks of the sources come first: their layout (scripts/check-format.sh), the static
# analysis of the product (scripts/static-analysis.sh) and the links between the pages of the
# README and docs/ (scripts/check-links.sh). Any failing fails the run, but the
# tests still run, so that one run shows everything that is off.
checks_failed=()
bash "$root/scripts/check-format.sh" || checks_failed+=("the layout check (scripts/check-format.sh --fix mends it)")
bash "$root/scripts/static-analysis.sh" || checks_failed+=("the static analysis")
bash "$root/scripts/check-links.sh" || checks_failed+=("the links between the README and docs/ (scripts/check-links.sh)")

cd "$build"
# The tests spend most of their time waiting on the programs they drive (a whole run keeps
# about one and a half of two cores busy), so a machine of few cores runs four tests a core
# at a time, up to eight; from eight cores on, one a core. ARGS="-j N" overrides it.
cores=$(nproc)
jobs=$((cores >= 8 ? cores : (4 * cores < 8 ? 4 * cores : 8)))
phase_start=$(date +%s)
# Under the lock the sandboxes take, so that none copies a template half made.
(
  flock 9
  orvane_make_template "$sandboxes/template"
) 9>"$sandboxes/template.lock"
echo "== template prefix made in $(($(date +%s) - phase_start)) s; running the tests, $jobs at a time"

status=0
ctest --output-on-failure --timeout 600 --no-tests=error -j "$jobs" "$@" || status=1
elapsed=$(($(date +%s) - phase_start))
printf 'test phase: %d min %02d s wall time (template and ctest -j %d)\n' \
  $((elapsed / 60)) $((elapsed % 60)) "$jobs"

if [ "$status" -eq 0 ]; then
  echo "all tests passed"
else
  echo "some tests FAILED (see above)"
fi
for check in "${checks_failed[@]}"; do
  echo "FAILED before the tests: $check"
  status=1
done
# Last, natively: every fuzz target's seeds and saved inputs, once each (scripts/fuzz.sh),
# when the targets are built (make test builds them). Its last line is "N passed, N failed".
if [ -x "$build/fuzz/make_seeds" ]; then
  echo "== fuzz targets' seeds and saved inputs"
  bash "$root/scripts/fuzz.sh" replay "$build" || status=1
else
  echo "fuzz targets not built (make fuzz-build): their inputs were not replayed"
fi
exit "$status"
