#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (the "fuzz" preset, in build-fuzz/) and runs each for SECONDS
# (default 60), starting from its seed corpus in fuzz/corpus/. Inputs the fuzzer finds go to a
# scratch folder, so the seeds stay as they are; a fault stops the script, and its input is
# kept in build-fuzz/ to run again with build-fuzz/fuzz/<target>_fuzz <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target board_text_fuzz search_fuzz shard_fuzz standard_san_fuzz text_fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in board_text search shard standard_san text; do
  mkdir -p "$scratch/$target"
  echo "fuzzing $target for $seconds s"
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/${target}-" \
    "$scratch/$target" "fuzz/corpus/$target" >"$scratch/$target.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$scratch/$target.log"
    echo "fuzzing $target found a fault (status $status)" >&2
    exit "$status"
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$scratch/$target.log"
done
