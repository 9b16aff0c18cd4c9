#!/usr/bin/env bash
# Shows one problem in the board diagram window on a virtual X server and saves a PNG of the
# window, cut from the screen, in 8-bit colour.
# Usage: scripts/screenshot_diagram.sh [OUTPUT.png] [BOARD_TEXT KEY_MOVES DEPTH [PLAY]]
# (default: build/diagram.png and a mate in 2; PLAY as diagram_preview takes it, moves played
# on the board; build/tests/ui/diagram_preview is built when missing; DIAGRAM_PREVIEW names
# another build of it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --screenshots
out=${1:-build/diagram.png}
shift || true
program=${DIAGRAM_PREVIEW:-build/tests/ui/diagram_preview}
if [ ! -x "$program" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
  cmake --build build --target diagram_preview -j"$(nproc)"
fi
mkdir -p "$(dirname "$out")"
# No window manager runs on the virtual server, so the shot shows the client area only.
xvfb-run -a -s "-screen 0 800x500x24 -dpi 96" bash -c '
  out=$1
  shift
  QT_QPA_PLATFORM=xcb "$@" &
  pid=$!
  sleep 2
  import -window root "$out"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' screenshot "$out" "$program" "$@"
# The screen around the window is black: cut it away.
convert "$out" -trim +repage -colors 64 "PNG8:$out"
echo "$out"
