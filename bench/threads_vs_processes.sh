#!/usr/bin/env bash
# One process on T threads against T one-thread shard processes of the same run, which share
# nothing: the most this machine gives T workers at the moment of measuring. The two are run
# one after the other, in alternating order, ROUNDS times for each depth, and each prints its
# rate (candidates a second of wall time) and the ratio of the two.
# Usage: bench/threads_vs_processes.sh [VORNISK_CLI] [ROUNDS] [T] [RNG]
# (defaults build/cli/vornisk-cli, 5, 8, philox). RUNS="DEPTH MATERIAL CANDIDATES;..." replaces
# the runs measured (RUNS="4 KQvKP 16000;4 KQRvKR 40000" for mates in 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/cli/vornisk-cli}
rounds=${2:-5}
t=${3:-8}
rng=${4:-philox}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Depth, material and candidates: about three seconds of eight threads each.
runs=("1 KRRvKN 16000000" "2 KQvK 900000" "3 KQRvKR 24000")
if [ -n "${RUNS:-}" ]; then IFS=';' read -r -a runs <<< "$RUNS"; fi

seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
threads_run() {
  "$cli" generate --rng "$rng" --seed 1 --depth "$1" --material "$2" --max-tested "$3" \
    --count 1000000000 --threads "$t" > /dev/null 2>&1 || true
}
shard_runs() {
  local k
  for k in $(seq "$t"); do
    "$cli" generate --rng "$rng" --seed 1 --depth "$1" --material "$2" --max-tested "$3" \
      --threads 1 --shard "$k/$t" --output "$work/$k.shard" 2> /dev/null &
  done
  wait
}

echo "depth material candidates round threads_rate processes_rate ratio"
for run in "${runs[@]}"; do
  read -r depth material candidates <<< "$run"
  for round in $(seq "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
      a=$(seconds_of threads_run "$depth" "$material" "$candidates")
      b=$(seconds_of shard_runs "$depth" "$material" "$candidates")
    else
      b=$(seconds_of shard_runs "$depth" "$material" "$candidates")
      a=$(seconds_of threads_run "$depth" "$material" "$candidates")
    fi
    awk -v d="$depth" -v m="$material" -v n="$candidates" -v r="$round" -v a="$a" -v b="$b" \
      'BEGIN { printf "%s %s %s %s %.0f %.0f %.3f\n", d, m, n, r, n / a, n / b, b / a }'
  done
done
