#!/usr/bin/env bash
# Lays every committed picture of both programs, and each window put together from them, on
# one labelled sheet: OUTDIR/contact-sheet.png.
#   bash resources/art/contact_sheet.sh OUTDIR
set -euo pipefail
art=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: contact_sheet.sh OUTDIR}
mkdir -p "$out"
/usr/bin/python3 -B "$art/contact_sheet.py" "$art/.." "$out/contact-sheet.png"
