#!/usr/bin/env bash
# The cross build's CMAKE_CROSSCOMPILING_EMULATOR: runs one Windows program of the build
# under Wine, in the build's private prefix, with Qt's and the compiler's DLLs on its path
# and a time limit.
#   windows/wine-run.sh WINEPREFIX QT_PREFIX PROGRAM [ARGUMENTS…]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
wine_env "$1"
qt=$2
shift 2
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
# The offscreen platform of the tests reads its fonts from a folder: the prefix's.
export WINEQT_QPA_FONTDIR='C:\windows\Fonts'
export WINEPATH="Z:${qt//\//\\}\\bin;Z:${runtime//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
# The build's own DLLs (the test programs' book data), where the build names their folder.
[ -n "${TARVEL_WINE_DLL_DIR:-}" ] && WINEPATH="$WINEPATH;Z:${TARVEL_WINE_DLL_DIR//\//\\}"
run() { timeout --kill-after=10 "${TARVEL_WINE_TIMEOUT:-600}" "$WINE" "$@"; }
# A Qt Test program runs in a prefix of its own, made from the build's: one Wine server
# holds one foreground window, and suites run side by side would take the focus from one
# another. Wine's own binaries are hard-linked; everything else (the registry, the .ini
# files), which Wine rewrites in place, is copied. Without a console a Qt Test program
# writes its log to the debugger, not to standard output (Wine gives it no console): it
# writes to a file instead, shown afterwards; the option goes before any test function.
case "$(basename "$1")" in
tst_*.exe)
    own=$(mktemp -d "$WINEPREFIX-run.XXXXXX")
    log="$own.txt"
    trap 'WINEPREFIX=$own timeout 30 wineserver -k 2>/dev/null || true; rm -rf "$own" "$log"' EXIT
    cp -al "$WINEPREFIX/." "$own/"
    find "$own" \( -path "$own/drive_c/windows/system32" -o -path "$own/drive_c/windows/syswow64" \) -prune \
         -o -type f -links +1 -exec sh -c 'for f; do cp -p "$f" "$f.copy" && mv -f "$f.copy" "$f"; done' sh {} +
    export WINEPREFIX=$own
    program=$1
    shift
    code=0
    run "$program" -o "Z:${log//\//\\},txt" "$@" || code=$?
    cat "$log" 2>/dev/null || true
    exit "$code"
    ;;
esac
run "$@"
