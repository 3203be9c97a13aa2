#!/usr/bin/env bash
# Renders every picture and icon of both programs from the sources in this folder into
# resources/viridel and resources/vigil (images/<id>.png and the .ico), then the contact sheet
# into SHEET_DIR (default build/art) and docs/contact-sheet.png.
#   bash resources/art/render.sh [SHEET_DIR]
# The rendered files are committed: text in the pictures depends on the installed CJK font,
# so the programs' build never renders anything itself.
set -euo pipefail
art=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$art/../.." && pwd)
sheet_dir=${1:-$root/build/art}

# Debian's interpreter, the one that has python3-pil; another python3 may come first on PATH.
python=/usr/bin/python3
for need in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc \
            /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf; do
  [ -f "$need" ] || { echo "render.sh: $need is missing (fonts-wqy-microhei, fonts-dejavu-core)" >&2; exit 1; }
done
"$python" -B -c 'import PIL' 2>/dev/null || { echo "render.sh: python3-pil is missing" >&2; exit 1; }

"$python" -B "$art/generate.py" "$root/resources"
bash "$art/contact_sheet.sh" "$sheet_dir"
mkdir -p "$root/docs"
cp "$sheet_dir/contact-sheet.png" "$root/docs/contact-sheet.png"
