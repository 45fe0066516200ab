#!/usr/bin/env bash
# Makes docs/screenshot.png: the program on a virtual X server with the Psalter open,
# reached through the contents tree with real key presses.
# Usage: docs/make-screenshot.sh [BUILD-DIR] [OUTPUT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=${2:-$here/screenshot.png}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$build" "$out"
fi
QT_QPA_PLATFORM=xcb "$build/tarvel" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --name 'Священные книги')
xdotool windowfocus --sync "$window"
sleep 0.5
# "Ветхий Завет", opened; then down 22 books to the Psalter, and Enter.
xdotool key --delay 40 Home Right $(printf 'Down %.0s' $(seq 22)) Return
sleep 1
import -window "$window" "$out"
echo "wrote $out"
