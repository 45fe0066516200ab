#!/usr/bin/env bash
# Packs the Windows build: the program with the Qt and compiler run-time DLLs it loads,
# as a folder that runs from anywhere (the zip) and as an NSIS installer.
#   windows/package.sh BUILD_DIR QT_PREFIX VERSION
# Writes BUILD_DIR/package/tarvel-VERSION-windows-x64.zip and
# BUILD_DIR/package/tarvel-VERSION-windows-x64-setup.exe.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
qt=$2
version=$3
mingw=x86_64-w64-mingw32
name="tarvel-$version-windows-x64"
out="$build/package"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip" "$out/$name-setup.exe"
mkdir -p "$stage/platforms" "$stage/styles"

"$mingw-strip" -o "$stage/tarvel.exe" "$build/tarvel.exe"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
    "$mingw-strip" -o "$stage/$dll.dll" "$qt/bin/$dll.dll"
done
# Qt looks for its plugins beside the program as well.
"$mingw-strip" -o "$stage/platforms/qwindows.dll" "$qt/plugins/platforms/qwindows.dll"
"$mingw-strip" -o "$stage/styles/qwindowsvistastyle.dll" "$qt/plugins/styles/qwindowsvistastyle.dll"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    path=$("$mingw-g++-posix" -print-file-name="$dll")
    [ -f "$path" ] || path="/usr/$mingw/lib/$dll"
    [ -f "$path" ] || { echo "No $dll of the compiler's run time." >&2; exit 1; }
    "$mingw-strip" -o "$stage/$dll" "$path"
done

# Every DLL that a packed file imports is packed too or is one of Windows' own (the
# printer's spooler, which print support imports, is a .drv).
system_dll='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|winspool|imm32|winmm|ws2_32|version|netapi32|userenv|mpr|shlwapi|uxtheme|dwmapi|dwrite|d2d1|d3d9|d3d11|dxgi|wtsapi32|shcore|setupapi|authz|uiautomationcore|psapi|msvcrt|api-ms-win-.*)\.dll$|^winspool\.drv$'
missing=0
while IFS= read -r file; do
    while IFS= read -r dll; do
        lower=${dll,,}
        [[ $lower =~ $system_dll ]] && continue
        [ -n "$(find "$stage" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
        echo "$file needs $dll, which is not packed" >&2
        missing=1
    done < <("$mingw-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$stage" -name '*.exe' -o -name '*.dll')
[ "$missing" -eq 0 ] || exit 1

# The executable carries the design's icon and version block: "MAINICON", Russian, one
# image of 32 x 32 in 16 colours; the version block in Russian with the build's strings.
resources=$(wrestool -l "$stage/tarvel.exe")
grep -q -- "--type=14 --name='MAINICON' --language=1049" <<< "$resources" || { echo "no icon MAINICON" >&2; exit 1; }
[ "$(grep -c -- '--type=3 ' <<< "$resources")" -eq 1 ] || { echo "MAINICON is to hold one image" >&2; exit 1; }
[ "$(icotool -l "$build/resources/tarvel.ico")" = "--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16" ] ||
    { echo "the icon is not one image of 32 x 32 in 16 colours" >&2; exit 1; }
grep -q -- "--type=16 --name=1 --language=1049" <<< "$resources" || { echo "no Russian version block" >&2; exit 1; }
version_text=$(wrestool -x --raw --type=16 "$stage/tarvel.exe" | iconv -c -f UTF-16LE -t UTF-8 | tr '\0' '\n')
for want in 041904E3 "$version" "Тарвель" "Священные книги Ветхого и Нового Завета" Translation \
            "Разработчики проекта Тарвель" "GNU GPL 3" tarvel.exe; do
    grep -q -F -- "$want" <<< "$version_text" || { echo "the version block lacks \"$want\"" >&2; exit 1; }
done
# The manifest: the rights of whoever starts it, per-monitor DPI awareness, the Windows
# versions it knows, the common controls of version 6.
manifest=$(wrestool -x --raw --type=24 --name=1 "$stage/tarvel.exe")
for want in 'level="asInvoker"' '<dpiAwareness' PerMonitorV2 '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
            Microsoft.Windows.Common-Controls; do
    grep -q -F -- "$want" <<< "$manifest" || { echo "the manifest lacks $want" >&2; exit 1; }
done

# The licence with Windows' line ends, marked as UTF-8 for the installer and Notepad.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$here/../LICENSE"; } > "$stage/LICENSE.txt"
# Whose data the program carries and under what terms (the word forms: hunspell-ru's).
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$here/../resources/copyright"; } > "$stage/COPYRIGHT.txt"

# The zip: one folder named like the package.
(cd "$out" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -9 "$name.zip" -@)

# The installer's lists of what it puts down and takes away, deepest folders last.
files="$out/installer-files.nsh"
unfiles="$out/installer-unfiles.nsh"
: > "$files"
: > "$unfiles"
while IFS= read -r dir; do
    rel=${dir#"$stage"}
    win=${rel//\//\\}
    echo "SetOutPath \"\$INSTDIR$win\"" >> "$files"
    find "$dir" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | while IFS= read -r f; do
        echo "File \"$dir/$f\"" >> "$files"
        echo "Delete \"\$INSTDIR$win\\$f\"" >> "$unfiles"
    done
done < <(find "$stage" -type d | LC_ALL=C sort)
find "$stage" -mindepth 1 -type d | LC_ALL=C sort -r | while IFS= read -r dir; do
    rel=${dir#"$stage"}
    echo "RMDir \"\$INSTDIR${rel//\//\\}\"" >> "$unfiles"
done
echo "SetOutPath \"\$INSTDIR\"" >> "$files"
size_kb=$(du -sk "$stage" | cut -f1)

makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" -DUNFILES="$unfiles" \
    -DICON="$build/resources/tarvel.ico" -DLICENSE="$stage/LICENSE.txt" -DSIZE_KB="$size_kb" \
    -DOUTFILE="$out/$name-setup.exe" "$here/installer.nsi"
# The installer asks Windows for no rights of its own (an install for all users starts
# it again elevated).
wrestool -x --raw --type=24 "$out/$name-setup.exe" | grep -q 'level="asInvoker"' ||
    { echo "the installer asks for more than the user's own rights" >&2; exit 1; }
ls -l "$out/$name-setup.exe" "$out/$name.zip"
