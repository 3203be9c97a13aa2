#!/usr/bin/env bash
# Gives FILE (a program or library) an Authenticode signature in place, with osslsigncode:
# SHA-256, the certificate CERT (PEM, with any intermediate certificates after it) and its
# private key KEY (PEM; when it is encrypted, PASS_FILE holds its pass phrase).
#   scripts/sign-file.sh FILE CERT KEY [PASS_FILE]
# The signature's RFC 3161 timestamp, from the environment (each empty by default):
#   ORVANE_SIGN_TIMESTAMP_URL   the time-stamping server to ask (over the network)
#   ORVANE_SIGN_TSA_CERT, ORVANE_SIGN_TSA_KEY
#                               instead, a time-stamping certificate and key of one's own, with
#                               which osslsigncode stamps offline (the tests do)
#   ORVANE_SIGN_TSA_TIME        the time such a stamp records, in seconds since 1970 (default now)
# Without a timestamp, Windows judges the signature by today's date: it stops being valid
# when the certificate expires. With one, it stays valid.
set -euo pipefail
file=$1 cert=$2 key=$3 pass=${4:-}
args=(sign -h sha256 -certs "$cert" -key "$key")
[ -n "$pass" ] && args+=(-readpass "$pass")
if [ -n "${ORVANE_SIGN_TIMESTAMP_URL:-}" ]; then
  args+=(-ts "$ORVANE_SIGN_TIMESTAMP_URL")
elif [ -n "${ORVANE_SIGN_TSA_CERT:-}${ORVANE_SIGN_TSA_KEY:-}" ]; then
  args+=(-TSA-certs "${ORVANE_SIGN_TSA_CERT:?needs ORVANE_SIGN_TSA_KEY too}")
  args+=(-TSA-key "${ORVANE_SIGN_TSA_KEY:?needs ORVANE_SIGN_TSA_CERT too}")
  [ -z "${ORVANE_SIGN_TSA_TIME:-}" ] || args+=(-TSA-time "$ORVANE_SIGN_TSA_TIME")
fi
rm -f "$file.signing"
osslsigncode "${args[@]}" -in "$file" -out "$file.signing" >/dev/null
mv -f "$file.signing" "$file"
