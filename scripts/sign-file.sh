#!/usr/bin/env bash
# Gives FILE (a program or library) an Authenticode signature in place, with osslsigncode:
# SHA-256, the certificate CERT (PEM, with any intermediate certificates after it) and its
# private key KEY (PEM; when it is encrypted, PASS_FILE holds its pass phrase).
#   scripts/sign-file.sh FILE CERT KEY [PASS_FILE]
set -euo pipefail
file=$1 cert=$2 key=$3 pass=${4:-}
args=(sign -h sha256 -certs "$cert" -key "$key")
[ -n "$pass" ] && args+=(-readpass "$pass")
rm -f "$file.signing"
osslsigncode "${args[@]}" -in "$file" -out "$file.signing" >/dev/null
mv -f "$file.signing" "$file"
