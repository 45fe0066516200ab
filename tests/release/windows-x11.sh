#!/usr/bin/env bash
# The windows under a real window manager (openbox) on a small virtual screen at scale
# factor 2 (800 x 600 pixels, 400 x 300 for the program): the main window and the About
# box are framed wholly on the screen; every window's title is exactly its caption, with
# nothing appended; the dialogs ask for no minimise or maximise button; a minimised search
# dialog comes back with Ctrl+F, a minimised About box at once; Escape closes both
# dialogs, and the Menu key opens the pop-up menu, whose second item is the About box;
# the search dialog is the main window's, and the program's other windows come in front of it;
# closing the main window through the window manager while the not-found box is open ends
# the search and the program, with exit code 0.
# Usage: windows-x11.sh TARVEL TARVEL-XCLOSE
set -euo pipefail
tarvel=$1
xclose=$2
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

openbox >/dev/null 2>&1 &
wm=$!
pid=
trap 'kill $pid $wm 2>/dev/null || true' EXIT
sleep 1
QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=xcb "$tarvel" &
pid=$!

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The window's frame (the window manager's, from _NET_FRAME_EXTENTS) must lie on the
# screen, but for its thin border and a pixel of the program's (scaled) rounding.
check_on_screen() {
    local name=$1 id=$2 x y w h extents left right top bottom
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
    w=$(xwininfo -id "$id" | awk '/Width:/ {print $2}')
    h=$(xwininfo -id "$id" | awk '/Height:/ {print $2}')
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$extents"
    local fx=$((x - left)) fy=$((y - top)) fr=$((x + w + right)) fb=$((y + h + bottom))
    echo "$name: frame $fx,$fy to $fr,$fb"
    if [ $fx -lt -2 ] || [ $fy -lt -2 ] || [ $fr -gt 802 ] || [ $fb -gt 602 ]; then
        fail "$name is not on the 800 x 600 screen"
    fi
}

# On a busy machine the window manager may frame a window late, and the program fits it
# again once the frame is known: the frame is given up to ten seconds to come on screen.
settle_on_screen() {
    local i before=$failed
    for i in $(seq 20); do
        failed=0
        check_on_screen "$@" >/dev/null
        [ $failed -eq 0 ] && break
        sleep 0.5
    done
    failed=$before
    check_on_screen "$@"
}

viewable() { xwininfo -id "$1" | grep -q 'IsViewable'; }

# The title as the window manager reads it, from both properties: the caption exactly.
check_title() {
    local name=$1 id=$2 want=$3 property shown
    for property in _NET_WM_NAME WM_NAME; do
        shown=$(LC_ALL=C.UTF-8 xprop -id "$id" "$property" | sed -n 's/^[A-Z_]*([A-Z0-9_]*) = "\(.*\)"$/\1/p')
        if [ "$shown" != "$want" ]; then
            fail "$name: $property is \"$shown\", not \"$want\""
        fi
    done
}

# The MWM hints: no minimise (bit 3) or maximise (bit 4) decoration or function.
check_no_min_max() {
    local name=$1 hints functions decorations
    hints=$(xprop -id "$2" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
    read -r _ functions decorations _ <<<"$hints"
    if (( (functions & 0x18) || (decorations & 0x60) )); then
        fail "$name asks for minimise or maximise buttons ($hints)"
    fi
}

main=$(timeout 60 xdotool search --sync --onlyvisible --name 'Священные книги Ветхого и Нового Завет')
sleep 2.5  # framed by the window manager and fitted again
settle_on_screen "main window" "$main"
check_title "main window" "$main" 'Священные книги Ветхого и Нового Заветa'

xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key ctrl+f
find=$(timeout 20 xdotool search --sync --onlyvisible --name '^Поиск')
sleep 0.5
check_on_screen "search dialog" "$find"
check_title "search dialog" "$find" 'Поиск'
check_no_min_max "search dialog" "$find"
xdotool windowminimize --sync "$find"
for i in $(seq 20); do viewable "$find" || break; sleep 0.25; done
viewable "$find" && fail "the search dialog could not be minimised for the test"
# The window manager may minimise the main window with its dialog: it is brought back.
viewable "$main" || xdotool windowactivate --sync "$main"
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key ctrl+f
sleep 1
viewable "$find" || fail "Ctrl+F did not bring the minimised search dialog back"

# "О программе" from the pop-up menu: a right press in the text below the search dialog,
# which stays on top, then the menu's second item.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 500)) $((Y + 400)) click 3
sleep 0.5
xdotool key Down Down Return
about=$(timeout 20 xdotool search --sync --onlyvisible --name '^О программе')
sleep 2
settle_on_screen "About box" "$about"
check_title "About box" "$about" 'О программе'
check_no_min_max "About box" "$about"
xdotool windowminimize "$about"
sleep 1
viewable "$about" || fail "the minimised About box did not come back"

# Escape is "Закрыть"; the Menu key in the text opens the menu again, from the keyboard.
# A hidden dialog's X window may be made anew when it is shown again: it is looked up by
# its title each time.
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
xdotool windowfocus --sync "$about"
sleep 0.3
xdotool key Escape
sleep 1
shown '^О программе' && fail "Escape did not close the About box"
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key Menu
sleep 0.5
xdotool key Down Down Return
sleep 1
shown '^О программе' || fail "the Menu key and the menu's second item did not open the About box"
xdotool key Escape
sleep 1

# Escape is "Отмена" in the search dialog.
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key ctrl+f
find=$(timeout 20 xdotool search --sync --onlyvisible --name '^Поиск')
xdotool windowfocus --sync "$find"
sleep 0.3
xdotool key Escape
sleep 1
shown '^Поиск' && fail "Escape did not close the search dialog"

# "Перейти к месту", of fixed size too, asks for no minimise or maximise button either.
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key ctrl+l
place=$(timeout 20 xdotool search --sync --onlyvisible --name '^Перейти к месту$')
sleep 0.5
check_no_min_max "place window" "$place"
xdotool key Escape
sleep 0.5

# The search dialog stays above the main window only, as its dialog: "Поиск по Библии",
# opened after it, comes in front of it.
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key ctrl+f
find=$(timeout 20 xdotool search --sync --onlyvisible --name '^Поиск$')
sleep 0.5
transient=$(xprop -id "$find" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
[ "$(printf '0x%x' "$main")" = "$transient" ] || fail "the search dialog is not the main window's (WM_TRANSIENT_FOR $transient)"
xprop -id "$find" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && fail "the search dialog stays above every window"
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key ctrl+shift+f
concordance=$(timeout 20 xdotool search --sync --onlyvisible --name '^Поиск по Библии$')
sleep 1
settle_on_screen "Поиск по Библии" "$concordance"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
position() { local i=0 id; for id in $stacking; do [ "$id" = "$(printf '0x%x' "$1")" ] && echo $i; i=$((i + 1)); done; }
below=$(position "$find")
above=$(position "$concordance")
echo "stacking: search dialog at $below, Поиск по Библии at $above (bottom to top)"
if [ -z "$below" ] || [ -z "$above" ] || [ "$above" -lt "$below" ]; then
    fail "Поиск по Библии did not come in front of the search dialog"
fi

# "Поиск по Библии" goes; the search dialog stays for what follows.
xdotool key Escape
sleep 0.5

# A text no book holds, "Найти" (F3), and the not-found box "Confirm" comes up, modal. The
# window manager is asked to close the main window (as a task bar asks it; it sends the
# window WM_DELETE_WINDOW, as its close button does): the box is answered, the search ends
# and so does the program, with exit code 0.
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key ctrl+f
find=$(timeout 20 xdotool search --sync --onlyvisible --name '^Поиск$')
xdotool windowfocus --sync "$find"
sleep 0.3
xdotool type --delay 50 'qqqzzz'
xdotool key F3
if confirm=$(timeout 60 xdotool search --sync --onlyvisible --name '^Confirm$'); then
    sleep 0.5
    "$xclose" --wm "$main"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "closing the main window during the not-found box did not end the program"
    else
        code=0
        wait "$pid" || code=$?
        pid=
        [ $code -eq 0 ] || fail "the program ended with exit code $code after its window was closed"
    fi
else
    fail "the not-found box did not come up"
fi

if [ -n "$pid" ]; then
    kill "$pid"
    wait "$pid" || true
    pid=
fi
exit $failed
