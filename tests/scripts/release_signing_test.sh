#!/usr/bin/env bash
# Release signing and its timestamp, on the build machine: a signed release without a
# timestamp is refused before anything is built, unless it is marked a test build; stamped
# offline by the tests' own time-stamping authority, every program it signs carries a
# timestamp that osslsigncode verifies. Each case builds a release of its own, in a folder of
# its own, so that ctest runs the cases side by side (tests/scripts/CMakeLists.txt).
#   release_signing_test.sh BUILD DEPS [CASE...]
#     CASE: untimestamped, test-build or stamped (default: all three)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 deps=$2
shift 2
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(untimestamped test-build stamped)
signing=$build/test-signing
failures=0
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }

# release NAME VARIABLE=VALUE...: builds the signed release into $work/NAME-release with the
# standin certificate and the given settings; its output goes to $work/NAME.log.
release() {
  local name=$1
  shift
  env ORVANE_SIGN_CERT="$signing/standin.pem" ORVANE_SIGN_KEY="$signing/standin.key" "$@" \
    bash "$root/scripts/build-release.sh" "$work/$name" "$deps" >"$work/$name.log" 2>&1
}
programs() { echo "$work/$1-release/bin/OrvaneVigil.exe" "$work/$1-release/bin/OrvaneViridel.exe"; }

case_untimestamped() {
  case="signed without a timestamp"
  if release untimestamped; then
    fail "the release was built"
  fi
  grep -q "A signed release needs a timestamp" "$work/untimestamped.log" ||
    fail "no word of the timestamp: $(tail -3 "$work/untimestamped.log")"
  for file in $(programs untimestamped); do
    [ ! -e "$file" ] || fail "$(basename "$file") was built"
  done
}

case_test-build() {
  case="a signed test build without a timestamp"
  release test-build ORVANE_SIGN_TEST_BUILD=1 || fail "refused: $(tail -3 "$work/test-build.log")"
  for file in $(programs test-build); do
    report=$(osslsigncode verify -CAfile "$signing/standin.pem" -in "$file" 2>&1) ||
      fail "$(basename "$file") is not validly signed"
    grep -q "Timestamp is not available" <<<"$report" || fail "$(basename "$file") has a timestamp"
  done
}

case_stamped() {
  case="stamped offline"
  release stamped ORVANE_SIGN_TSA_CERT="$signing/timestamper.pem" \
    ORVANE_SIGN_TSA_KEY="$signing/timestamper.key" || fail "refused: $(tail -3 "$work/stamped.log")"
  for file in $(programs stamped); do
    report=$(osslsigncode verify -CAfile "$signing/standin.pem" -TSA-CAfile "$signing/timestamper.pem" \
      -in "$file" 2>&1) || fail "$(basename "$file") does not verify: $(tail -3 <<<"$report")"
    grep -q "Timestamp Server Signature verification: ok" <<<"$report" ||
      fail "$(basename "$file") carries no verified timestamp"
  done
}

for name in "${cases[@]}"; do
  case=$name
  [ "$(type -t "case_$name")" = function ] || { echo "release_signing_test: no such case: $name" >&2; exit 2; }
  work=$build/release-signing-test/$name
  rm -rf "$work"
  mkdir -p "$work"
  before=$failures
  "case_$name"
  # A passed case's folder is of no more use; a failed one stays for a look.
  [ "$failures" -ne "$before" ] || rm -rf "$work"
done

[ "$failures" -eq 0 ] || { echo "$failures release-signing checks failed"; exit 1; }
echo "release signing: ${cases[*]}: every check passed"
