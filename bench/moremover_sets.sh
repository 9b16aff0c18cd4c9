#!/usr/bin/env bash
# Writes the two sets of generated moremovers that BENCHMARKS.md measures: m4.epd, 90 exact
# mates in 4 (15 each of six materials, light to heavy), and m5.epd, 53 exact mates in 5
# (light material: heavy material mostly mates sooner). Fixed seeds, so the same on any number
# of threads. Usage: bench/moremover_sets.sh [VORNISK_CLI] [FOLDER] (defaults
# build/cli/vornisk-cli, the current folder). Takes a few minutes on 8 threads.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/cli/vornisk-cli}
out=${2:-.}
: > "$out/m4.epd"
for material in KQBvKRP KQNPvKBP KQRvKR KQvKP KRBNvKPP KRRvKN; do
  "$cli" generate --material $material --depth 4 --count 15 --seed 4 --threads 8 \
    --max-tested 3000000 2> /dev/null >> "$out/m4.epd"
done
: > "$out/m5.epd"
for run in "KQNvKRP 5" "KQvK 8" "KQvKP 8" "KQvKPP 8" "KRBvKN 8" "KRvK 8" "KRvKP 8"; do
  read -r material count <<< "$run"
  "$cli" generate --material "$material" --depth 5 --count "$count" --seed 5 --threads 8 \
    --max-tested 300000 2> /dev/null >> "$out/m5.epd"
done
wc -l "$out/m4.epd" "$out/m5.epd"
