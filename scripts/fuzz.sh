#!/usr/bin/env bash
# The fuzz targets of fuzz/, built natively with clang and libFuzzer in BUILD/fuzz.
#   fuzz.sh build BUILD          configures and builds them, and writes their seeds
#   fuzz.sh run BUILD [SECONDS]  fuzzes each target for SECONDS (default 60) from a corpus kept
#                                outside the repository (FUZZ_CORPUS, default
#                                ~/.cache/orvane-fuzz); fails on any crash, leak, time-out or
#                                out-of-memory input, which it leaves beside the corpus
#   fuzz.sh replay BUILD         runs every seed and every saved input once through its target
#                                and ends with "N passed, N failed"
# The saved inputs are fuzz/reproducers/KIND/ (inputs a run found, once mended) and, for the
# PNG reader and the PE reader, the parser cases of tests/fixtures/parser_inputs (png_*, pe_*;
# a .gz is unpacked first).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:?usage: fuzz.sh build|run|replay BUILD [SECONDS]}
build=${2:?usage: fuzz.sh build|run|replay BUILD [SECONDS]}
mkdir -p "$build"
build=$(cd "$build" && pwd)
out=$build/fuzz

# Each target with the kind of input it reads (the folder of its seeds and reproducers) and
# the prefix of its parser cases among the fixtures.
targets=(
  "pe_image_fuzzer_64 pe_image pe_"
  "pe_image_fuzzer_32 pe_image pe_"
  "png_fuzzer png png_"
  "markup_fuzzer markup -"
  "settings_listing_fuzzer settings_listing -"
)
# Limits for every input: a second is far more than any of them needs, and no parser may ask
# for more memory than a picture of ours could take.
limits=(-timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=128)

build_targets() {
  cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$out" -j "${JOBS:-4}"
  rm -rf "$out/seeds"
  "$out/make_seeds" "$out/seeds"
}

# The saved inputs of one target, one path a line.
saved_inputs() {
  local kind=$1 prefix=$2 file
  for file in "$out/seeds/$kind"/* "$root/fuzz/reproducers/$kind"/*; do
    [ -f "$file" ] && echo "$file"
  done
  [ "$prefix" = - ] && return 0
  mkdir -p "$out/unpacked"
  for file in "$root/tests/fixtures/parser_inputs/$prefix"*; do
    [ -f "$file" ] || continue
    case $file in
    *.gz)
      local unpacked=$out/unpacked/$(basename "${file%.gz}")
      [ -f "$unpacked" ] || gzip -dc "$file" >"$unpacked"
      echo "$unpacked"
      ;;
    *) echo "$file" ;;
    esac
  done
}

replay() {
  local passed=0 failed=0 entry name kind prefix input log
  log=$out/replay.log
  : >"$log"
  for entry in "${targets[@]}"; do
    read -r name kind prefix <<<"$entry"
    while read -r input; do
      if "$out/$name" "${limits[@]}" "$input" >>"$log" 2>&1; then
        passed=$((passed + 1))
      else
        failed=$((failed + 1))
        echo "fuzz replay: $name FAILED on ${input#"$root"/} (see $log)"
      fi
    done < <(saved_inputs "$kind" "$prefix")
  done
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

run() {
  local seconds=$1 corpora=${FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/orvane-fuzz}
  local status=0 entry name kind prefix corpus findings
  for entry in "${targets[@]}"; do
    read -r name kind prefix <<<"$entry"
    corpus=$corpora/$name
    findings=$corpora/findings/$name
    mkdir -p "$corpus" "$findings"
    while read -r input; do cp -f "$input" "$corpus/"; done < <(saved_inputs "$kind" "$prefix")
    echo "== $name: $seconds s from $corpus"
    if ! "$out/$name" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" >"$findings.log" 2>&1; then
      status=1
    fi
    tail -n 12 "$findings.log" | grep -E '^(stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' || true
    if compgen -G "$findings/*" >/dev/null; then
      echo "$name FOUND: $(ls "$findings" | tr '\n' ' ')(in $findings; log $findings.log)"
      status=1
    fi
  done
  [ "$status" -eq 0 ] && echo "fuzz: no crash, leak, time-out or out-of-memory input"
  return "$status"
}

case $mode in
build) build_targets ;;
replay) replay ;;
run) run "${3:-60}" ;;
*)
  echo "fuzz.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
