#!/usr/bin/env bash
# Builds the two programs as they ship, in BUILD-release next to the build folder BUILD:
# optimised, without debug information and without the test programs, linked with the
# libpng that scripts/build-libpng.sh cross-built into DEPS. Two builds of one commit give
# the same bytes: the linker writes the time of the last commit (SOURCE_DATE_EPOCH) as the
# programs' link time, and each build starts from a fresh CMake cache.
#   scripts/build-release.sh [BUILD [DEPS]]     (defaults: build, BUILD/deps)
# Settings from the environment (or make variables of `make release`), each empty by default:
#   ORVANE_SIGN_CERT, ORVANE_SIGN_KEY   signing certificate (PEM) and its private key (PEM):
#                                       both programs are signed, the daemon first, so that
#                                       the eye-care program embeds the signed daemon's digest
#   ORVANE_SIGN_PASS_FILE               file with the pass phrase of an encrypted key
#   ORVANE_SIGN_TIMESTAMP_URL           the RFC 3161 time-stamping server that stamps each
#                                       signature; a signed release needs a timestamp
#   ORVANE_SIGN_TSA_CERT, ORVANE_SIGN_TSA_KEY
#                                       instead, a time-stamping certificate and key (PEM) to
#                                       stamp with offline
#   ORVANE_SIGN_TEST_BUILD=1            a signed test build, which may go without a timestamp
#                                       (also ON, yes or true)
#   ORVANE_TRUSTED_SIGNERS              SHA-256 fingerprints of the suite's signer
#                                       certificates (viridel/build_settings.cmake); without
#                                       them the release loads no suite library and sends no
#                                       statistics
# Each run sets them all, so a setting left out is off, whatever an earlier run had.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
deps=$(realpath -m "${2:-$build/deps}")
release=$build-release
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)
fi
export SOURCE_DATE_EPOCH

absolute() { [ -z "$1" ] || realpath -m "$1"; }
switch() { case ${1,,} in 1 | on | yes | true) echo ON ;; *) echo OFF ;; esac; }
cmake --fresh -S "$root" -B "$release" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DORVANE_DEPS_DIR="$deps" \
  -DORVANE_SIGN_CERT="$(absolute "${ORVANE_SIGN_CERT:-}")" \
  -DORVANE_SIGN_KEY="$(absolute "${ORVANE_SIGN_KEY:-}")" \
  -DORVANE_SIGN_PASS_FILE="$(absolute "${ORVANE_SIGN_PASS_FILE:-}")" \
  -DORVANE_SIGN_TIMESTAMP_URL="${ORVANE_SIGN_TIMESTAMP_URL:-}" \
  -DORVANE_SIGN_TSA_CERT="$(absolute "${ORVANE_SIGN_TSA_CERT:-}")" \
  -DORVANE_SIGN_TSA_KEY="$(absolute "${ORVANE_SIGN_TSA_KEY:-}")" \
  -DORVANE_SIGN_TEST_BUILD="$(switch "${ORVANE_SIGN_TEST_BUILD:-}")" \
  -DORVANE_TRUSTED_SIGNERS="${ORVANE_TRUSTED_SIGNERS:-}" >/dev/null
signers=${ORVANE_TRUSTED_SIGNERS:-}
if [ -z "${signers//[;, $'\t\r\n']/}" ]; then
  echo "build-release: no ORVANE_TRUSTED_SIGNERS: this release loads no suite library and" \
    "sends no usage statistics" >&2
fi
# Linked afresh each time, so that the link time is always that of the commit being built.
# The setup plug-in (orvane_setup.dll) goes into the setup program beside them.
rm -f "$release/bin/OrvaneViridel.exe" "$release/bin/OrvaneVigil.exe" "$release/bin/orvane_setup.dll"
cmake --build "$release" --target OrvaneViridel OrvaneVigil orvane_setup -j "${JOBS:-$(nproc)}"
