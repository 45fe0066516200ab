#!/usr/bin/env bash
# Starts the real program on a virtual X server (X11 platform), opens a book from the
# contents tree with real key presses, then closes the window and expects exit code 0.
set -euo pipefail
tarvel=$1
xclose=$2
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

QT_QPA_PLATFORM=xcb "$tarvel" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# Shown (viewable), not merely created; a sanitizer build on a busy machine starts slowly.
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Священные книги Ветхого и Нового Завет')
echo "main window: $window, caption: $(xdotool getwindowname "$window")"
xdotool windowfocus --sync "$window"
sleep 0.5
# Keys through XTEST to the focused window, whose tree has the focus: the first root,
# opened, its first book, Enter.
xdotool key --delay 100 Home Right Down Return
for _ in $(seq 300); do
    caption=$(xdotool getwindowname "$window")
    case "$caption" in Бытие*) break ;; esac
    sleep 0.1
done
echo "after Enter: $caption"
case "$caption" in Бытие*) ;; *) echo "the book did not open"; exit 1 ;; esac

"$xclose" "$window"
for _ in $(seq 300); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
    echo "the program did not end after its window was closed"
    exit 1
fi
trap - EXIT
wait $pid
code=$?
echo "exit code $code"
exit $code
