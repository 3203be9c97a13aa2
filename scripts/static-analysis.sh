#!/usr/bin/env bash
# The static analysis of the product's sources (cppcheck): its warnings, performance,
# portability and style checks over framework/, settings/, som/, viridel/, vigil/ and setup/, with
# the Windows API's rules. Fails on any finding. What is not reported is listed with its
# reason: beside the line ("// cppcheck-suppress <id> ; <reason>") or, for a whole check
# or file, in scripts/cppcheck-suppressions.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

command -v cppcheck >/dev/null || { echo "static-analysis: cppcheck is missing (scripts/setup.sh installs it)" >&2; exit 2; }

# The definitions the build gives every source (CMakeLists.txt); cppcheck reads the sources
# themselves, not MinGW's headers, and knows the Windows API from its library.
if cppcheck --quiet -j "$(nproc)" --std=c++17 --platform=win32W --library=windows \
  -I . -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
  --enable=warning,performance,portability,style \
  --inline-suppr --suppressions-list=scripts/cppcheck-suppressions.txt \
  --error-exitcode=1 --template='{file}:{line}: {severity} {id}: {message}' \
  framework settings som viridel vigil setup; then
  echo "static-analysis: no findings in framework/ settings/ som/ viridel/ vigil/ setup/"
else
  echo "static-analysis: the findings above fail the check (mend them, or suppress with the reason)" >&2
  exit 1
fi
