#!/usr/bin/env bash
# The installer and the installed program under Wine on a virtual X server, in a private
# Wine prefix: a silent install; the program started from where it was installed, a book
# opened, a word found through the following books, an uninstall refused while the program
# runs, the program closed by WM_CLOSE with exit code 0; a silent uninstall, after which
# nothing of it is left.
#   windows/test-wine.sh SETUP_EXE WINEPREFIX [SCREENSHOT_DIR]
# With SCREENSHOT_DIR, PNGs of the main window, the find dialog and About go there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
setup=$(realpath "$1")
prefix=$2
shots=${3:-}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
. "$here/wine-env.sh"
mkdir -p "$prefix"
wine_env "$(realpath "$prefix")"
wine_prefix_ready
[ -z "$shots" ] || mkdir -p "$shots"

fail() { echo "FAIL: $*" >&2; exit 1; }
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }
# What the prefix holds of users, programs and settings: its files but the temporary ones
# and the per-user programs folder, and the registry's software keys but the list of
# uninstallers (both Windows' own, which a fresh Wine prefix lacks until the first install
# makes them; Wine's hardware keys change as it sees the X server).
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find users ProgramData 'Program Files' 'Program Files (x86)' \
         -path '*/Temp' -prune -o -print 2>/dev/null | grep -v -x 'users/[^/]*/AppData/Local/Programs' |
         LC_ALL=C sort)
    awk '/^\[/ { keep = ($0 ~ /^\[Software\\/); sub(/\] [0-9]+$/, "]") }
         keep && !/^#time=/ && NF' "$WINEPREFIX"/*.reg |
        grep -v -x -F '[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]'
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvel'

before=$(snapshot)

echo "== silent install"
wine_step 300 "$WINE" "$setup" /S || fail "the installer ended with $?"
wine_step 120 wineserver -w
location=$(wine_step 60 "$WINE" reg query "$uninstall_key" /v InstallLocation |
           tr -d '\r' | sed -n 's/^ *InstallLocation *REG_SZ *//p')
[ -n "$location" ] || fail "no uninstaller registered under $uninstall_key"
instdir=$(wine_step 60 winepath -u "$location" | tr -d '\r')
instdir=${instdir%/}
echo "installed in $location"
for file in tarvel.exe uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6PrintSupport.dll platforms/qwindows.dll \
            styles/qwindowsvistastyle.dll LICENSE.txt; do
    [ -f "$instdir/$file" ] || fail "$file was not installed"
done
[ -n "$(find "$WINEPREFIX/drive_c/users" -name 'Тарвель.lnk' -path '*Start Menu*' -print -quit)" ] ||
    fail "no Start menu entry"

echo "== the installed program"
export WINEQT_LOGGING_RULES="qt.qpa.*=false"
wine_step 240 "$WINE" "$instdir/tarvel.exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true; wine_step 30 wineserver -k || true' EXIT
window=$(timeout 120 xdotool search --sync --onlyvisible --name 'Священные книги Ветхого и Нового Завет' | head -n 1) || true
[ -n "$window" ] || fail "the main window did not show"
echo "main window: $(xdotool getwindowname "$window")"
xdotool windowfocus --sync "$window"
sleep 1
shot main-start

caption_is() {
    local want=$1 caption=
    for _ in $(seq 300); do
        caption=$(xdotool getwindowname "$window")
        case "$caption" in "$want"*) return 0 ;; esac
        sleep 0.1
    done
    echo "caption: $caption" >&2
    return 1
}
# The tree has the focus: the first root, opened, its first book, Enter.
xdotool key --delay 150 Home Right Down Return
caption_is "Бытие" || fail "the book did not open"
echo "opened: $(xdotool getwindowname "$window")"
sleep 1
shot main-book

echo "== find a word through the following books"
# "Иисус" is not in Genesis; its first place after it is in Exodus. Cyrillic goes in
# through the clipboard, as typed letters get lost.
printf 'Иисус' | xclip -selection clipboard
xdotool key ctrl+f
# Wine maps the top-most dialog in a way xdotool does not count as visible: found by name.
dialog=$(timeout 60 xdotool search --sync --name '^Поиск' | head -n 1) || true
[ -n "$dialog" ] || fail "the find dialog did not show"
sleep 2
xdotool key --delay 150 ctrl+v
# From the edit box: "С учётом регистра", "Во всей Библии" (checked), "Слово целиком",
# then "Найти", pressed.
xdotool key --delay 150 Tab Tab space Tab Tab space
caption_is "Исход" || fail "the word was not found in Exodus"
echo "found in: $(xdotool getwindowname "$window")"
sleep 2
shot find

if [ -n "$shots" ]; then
    # About from the text's pop-up menu: its second command.
    xdotool windowfocus --sync "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH * 2 / 3)) $((Y + HEIGHT / 2)) click 3
    sleep 1
    xdotool key --delay 150 Down Down Return
    sleep 2
    shot about
    xdotool key Escape
    sleep 1
fi

echo "== no uninstall while the program runs"
# In place (_?=), so that its exit code is the uninstaller's own, not that of the copy it
# would start from the temporary folder.
code=0
wine_step 300 "$WINE" "$instdir/uninstall.exe" /S "_?=$location" || code=$?
[ "$code" -ne 0 ] || fail "the uninstaller ended with 0 while the program ran"
for file in tarvel.exe uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
            styles/qwindowsvistastyle.dll LICENSE.txt; do
    [ -f "$instdir/$file" ] || fail "the refused uninstall removed $file"
done
wine_step 60 "$WINE" reg query "$uninstall_key" /v InstallLocation >/dev/null ||
    fail "the refused uninstall removed the uninstaller's entry"
echo "refused with exit code $code, nothing removed"

echo "== close by WM_CLOSE"
# taskkill without /F posts WM_CLOSE to the program's windows, as Windows does at a close.
wine_step 60 "$WINE" taskkill /IM tarvel.exe >/dev/null || fail "taskkill failed"

code=0
wait $pid || code=$?
trap - EXIT
[ "$code" -eq 0 ] || fail "the program ended with exit code $code"
echo "exit code 0"
wine_step 120 wineserver -w

echo "== silent uninstall"
wine_step 300 "$WINE" "$instdir/uninstall.exe" /S || fail "the uninstaller ended with $?"
# The uninstaller runs on from a copy in the temporary folder.
wine_step 300 wineserver -w
[ ! -e "$instdir" ] || fail "$instdir is still there: $(cd "$instdir" && find . | head)"
after=$(snapshot)
if [ "$before" != "$after" ]; then
    diff <(echo "$before") <(echo "$after") >&2 || true
    fail "the uninstall left something behind"
fi
wine_step 60 wineserver -k || true
echo "== the Windows package passed under Wine"
