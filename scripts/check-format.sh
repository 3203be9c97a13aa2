#!/usr/bin/env bash
# Checks that every C and C++ source of the product, its tests and its benchmarks is laid out
# as .clang-format says (clang-format 14, the version the style was tuned for), and fails
# naming each line that is off.
#   scripts/check-format.sh         check only; nothing is written
#   scripts/check-format.sh --fix   reformat the files in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=check
case "${1:-}" in
  "") ;;
  --fix) mode=fix ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "check-format: $formatter is missing (scripts/setup.sh installs it)" >&2; exit 2; }

folders=(framework settings som viridel vigil setup resources tests bench fuzz)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- "${folders[@]/%//*.c}" "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")
else
  mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "check-format: no sources found" >&2; exit 2; }

if [ "$mode" = fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 8 -P "$(nproc)" "$formatter" -i --style=file
  echo "check-format: reformatted ${#files[@]} files where they were off"
  exit 0
fi

# clang-format names each place that is off; what is printed is one line a file: how many of
# its lines are off, and the first of them. Each file's line is written whole, so that the
# parallel runs cannot interleave.
summarise_file() {
  "$formatter" --dry-run -Werror --ferror-limit=0 --style=file "$1" 2>&1 |
    sed -nE 's/^.*:([0-9]+):[0-9]+: error:.*/\1/p' | uniq |
    awk -v f="$1" 'NR == 1 { first = $1 } END { if (NR) printf "check-format: %s: %d line%s off, the first at line %d\n", f, NR, NR == 1 ? "" : "s", first }'
}
export -f summarise_file
export formatter
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c 'summarise_file "$1"' _ | sort)
if [ -z "$report" ]; then
  echo "check-format: ${#files[@]} sources laid out as .clang-format says"
  exit 0
fi
printf '%s\n' "$report" >&2
echo "check-format: $(printf '%s\n' "$report" | wc -l) of ${#files[@]} files are off; scripts/check-format.sh --fix reformats them" >&2
exit 1
