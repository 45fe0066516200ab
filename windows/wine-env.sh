# Sourced by the Windows build's scripts: Wine in a private prefix of the build folder,
# quiet, without the Mono and Gecko installers (whose dialogs would wait for a click).
#   wine_env PREFIX_DIR     sets the environment (after Qt's QT_* options are set)
#   wine_prefix_ready       makes the prefix once, with the fonts the program shows
#   wine_step SECONDS CMD…  runs one Wine step with a time limit: a message box that
#                           nobody answers must not hang the build
wine_env() {
    export WINEPREFIX=$1
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
    WINE=$(command -v wine)
    export WINE
    # Wine keeps the host's QT_* variables from Windows programs; WINEQT_* ones it hands
    # on as QT_*. Qt's options given here (QT_QPA_PLATFORM, QT_SCALE_FACTOR…) go through.
    local name
    for name in $(compgen -e); do
        case $name in QT_*) export "WINE$name=${!name}" ;; esac
    done
}

wine_step() {
    local seconds=$1
    shift
    timeout --kill-after=10 "$seconds" "$@"
}

# wineboot leaves C:\windows\Fonts empty: the serif and sans faces of the Linux package go
# in, registered as Windows registers its fonts (unregistered ones Wine's DirectWrite
# does not see, and Qt then falls back to a face of its own choosing), and the documents'
# "Times New Roman" and the like are told to use them, as Windows would use its own.
wine_prefix_ready() {
    [ -f "$WINEPREFIX/.tarvel-ready" ] && return 0
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wine_step 300 "$WINE" wineboot -i
    wine_step 120 wineserver -w
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp /usr/share/fonts/truetype/liberation2/*.ttf "$fonts/"
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$fonts/" 2>/dev/null || true
    local file name
    for file in "$fonts"/*.ttf; do
        name=$(basename "$file")
        wine_step 60 "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
            /v "${name%.ttf} (TrueType)" /d "$name" /f >/dev/null
    done
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    local pair
    for pair in "Times New Roman=Liberation Serif" "Arial=Liberation Sans" \
                "Courier New=Liberation Mono"; do
        wine_step 60 "$WINE" reg add "$key" /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null
    done
    wine_step 120 wineserver -w
    touch "$WINEPREFIX/.tarvel-ready"
}
