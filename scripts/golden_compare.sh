#!/usr/bin/env bash
# Runs the same commands at depths 1 to 3 with two builds of vornisk-cli and compares what they
# write (standard output, standard error, exit status; workbooks by their text and pictures
# byte for byte), so that a change meant for other depths is seen to leave these as they were.
# Usage: scripts/golden_compare.sh OLD_CLI NEW_CLI
set -uo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0
runs=0

# Runs "$@" (a vornisk-cli command line, stdin from $input when set) with both builds.
compare() {
  local side cli
  runs=$((runs + 1))
  for side in old new; do
    cli=${!side}
    mkdir -p "$work/$side"
    (cd "$work/$side" && "$cli" "$@" < "${input:-/dev/null}" > out 2> err; echo $? > status)
  done
  for f in out err status; do
    if ! cmp -s "$work/old/$f" "$work/new/$f"; then
      echo "DIFFER ($f): $*"
      differ=$((differ + 1))
      break
    fi
  done
}

# Problems and random placements to solve.
input=
for depth in 1 2 3; do
  for material in KQvK KQRvKR KRRvKN KQRBvKRN KRRPPvKP KQNNPPvKRPP; do
    "$new" generate --material $material --depth $depth --count 12 --seed $depth --threads 4 \
      2> /dev/null >> "$work/problems.epd"
  done
done
for material in KQRvKRN KQBNPvKRP KRRBvKQP; do
  "$new" generate --material $material --depth 3 --count 1 --seed 5 --threads 4 \
    --max-tested 4000 2> /dev/null | cut -d' ' -f1-4 >> "$work/problems.epd"
done
cut -d' ' -f1-4 "$work/problems.epd" > "$work/boards.fen"

for depth in 1 2 3; do
  for material in KQvK KQRvKR KRRvKN KQRBvKRN KRRPPvKP KQNNPPvKRPP; do
    for options in "" "--themes" "--no-check-first --no-capture-first" "--one-solution" \
      "--format pgn" "--format popeye" "--notation standard --themes" "--distinct" "--legal" \
      "--theme quietMove" "--no-theme check,dual" "--theme threat --no-theme uniqueKey"; do
      # shellcheck disable=SC2086
      compare generate --material $material --depth $depth --count 6 --seed 11 --threads 3 \
        --max-tested 200000 $options
    done
  done
  input=$work/boards.fen
  for options in "" "--tree --tries --themes" "--solution short" "--solution full --tries" \
    "--notation standard --solution full --themes" "--format popeye --themes" \
    "--rule generator" "--rule generator --no-check-first --no-capture-first" \
    "--rule generator --one-solution --tree" "--check-legal --themes"; do
    # shellcheck disable=SC2086
    compare solve --depth $depth $options -
  done
  input=
  compare generate --material KQRvKR --depth $depth --seed 3 --max-tested 30000 --shard 2/3
  compare generate --material KQRvKR --depth $depth --seed 3 --max-tested 30000 --rng philox \
    --shard 1/2
done

# Refusals and messages.
for args in "generate --depth 0" "generate --depth 1 --no-check-first" \
  "generate --material KvKQ --depth 3" "generate --theme mateIn3 --depth 2" \
  "generate --theme nothing" "solve --depth 0 x" "book --output x.pdf"; do
  # shellcheck disable=SC2086
  compare $args
done

# Shards through merge.
for side in old new; do
  cli=${!side}
  mkdir -p "$work/$side"
  for k in 1 2 3; do
    "$cli" generate --material KQRvKR --depth 3 --seed 3 --max-tested 30000 --shard $k/3 \
      --output "$work/$side/part$k.shard" 2> /dev/null
  done
done
for format in epd pgn popeye; do
  runs=$((runs + 1))
  for side in old new; do
    cli=${!side}
    "$cli" merge --format $format "$work/$side"/part*.shard > "$work/$side/merged" 2>&1
  done
  cmp -s "$work/old/merged" "$work/new/merged" || { echo "DIFFER: merge --format $format"; differ=$((differ + 1)); }
done

# Workbooks (their text) and diagrams (their bytes).
head -n 30 "$work/problems.epd" > "$work/book.epd"
for options in "" "--solutions full --counts" "--per-page 12 --no-themes"; do
  runs=$((runs + 1))
  for side in old new; do
    cli=${!side}
    # shellcheck disable=SC2086
    "${cli}" book $options --title Golden --output "$work/$side/book.pdf" "$work/book.epd" 2> /dev/null
    pdftotext -layout "$work/$side/book.pdf" "$work/$side/book.txt"
    pdftoppm -r 40 -png -f 1 -l 1 "$work/$side/book.pdf" "$work/$side/page"
  done
  cmp -s "$work/old/book.txt" "$work/new/book.txt" || { echo "DIFFER: book $options (text)"; differ=$((differ + 1)); }
  cmp -s "$work/old/page-1.png" "$work/new/page-1.png" || cmp -s "$work/old/page-01.png" "$work/new/page-01.png" ||
    { echo "DIFFER: book $options (first page)"; differ=$((differ + 1)); }
done
for fen in "kbK5/pp6/1P6/8/8/8/8/R7 w - -" "8/8/7b/8/1NpN4/2p1p3/2p1P3/kbK5 w - -"; do
  runs=$((runs + 1))
  for side in old new; do
    cli=${!side}
    "$cli" diagram --size 200 --output "$work/$side/d.png" "$fen"
  done
  cmp -s "$work/old/d.png" "$work/new/d.png" || { echo "DIFFER: diagram $fen"; differ=$((differ + 1)); }
done

echo "$runs runs compared, $differ differ"
[ "$differ" -eq 0 ]
