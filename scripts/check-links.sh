#!/usr/bin/env bash
# Checks that every relative link of the front page and the pages in docs/ names a file that
# exists, and that a link to a heading (page.md#heading) names a heading of that page, so
# that moving or renaming a page or a section cannot leave a reader at a dead end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
python3 - "$root" <<'PY'
import os, re, sys

root = sys.argv[1]
pages = [os.path.join(root, 'README.md')] + sorted(
    os.path.join(root, 'docs', f) for f in os.listdir(os.path.join(root, 'docs'))
    if f.endswith('.md'))
link = re.compile(r'\]\(([^)\s]+)\)')


def anchors(path):
    # The anchors a Markdown renderer gives headings: lower case, punctuation dropped,
    # blanks turned into hyphens.
    found = set()
    in_code = False
    for line in open(path, encoding='utf-8'):
        if line.startswith('```'):
            in_code = not in_code
        elif not in_code and line.startswith('#'):
            text = line.lstrip('#').strip().lower()
            found.add(re.sub(r'[^\w\- ]', '', text).replace(' ', '-'))
    return found


bad = 0
for page in pages:
    in_code = False
    for number, line in enumerate(open(page, encoding='utf-8'), 1):
        if line.startswith('```'):
            in_code = not in_code
        if in_code:
            continue
        for target in link.findall(line):
            if re.match(r'[a-z][a-z0-9+.-]*:', target):
                continue  # an address of the web, not a file of ours
            name, _, heading = target.partition('#')
            path = os.path.normpath(os.path.join(os.path.dirname(page), name)) if name else page
            where = f'{os.path.relpath(page, root)}:{number}'
            if not os.path.exists(path):
                print(f'check-links: {where}: {target} names no file')
                bad += 1
            elif heading and path.endswith('.md') and heading not in anchors(path):
                print(f'check-links: {where}: {target} names no heading of that page')
                bad += 1
sys.exit(1 if bad else 0)
PY
