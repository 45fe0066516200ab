#!/usr/bin/env bash
# Sets up a Debian or Ubuntu machine for Тарвель and builds it.
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh windows  install what is missing, cross-build for 64-bit Windows (Qt too,
#                     once, into a cache), test under Wine, write the installer and zip
set -euo pipefail
cd "$(dirname "$0")"

# To build and run: the toolchain, Qt 6, the fonts the books are shown in, the
# certificates for downloading the text of the books when it is not on the machine, the
# Russian stemmer and dictionary the concordance's word forms are grouped with, and Qt's
# private headers and libwayland-client, through which a fixed-size window's request to be
# maximised is withdrawn on Wayland.
PACKAGES=(cmake make g++ pkg-config qt6-base-dev libgl-dev libx11-dev
          fonts-liberation2 fonts-dejavu-core ca-certificates qt6-wayland
          libstemmer-dev libhunspell-dev hunspell-ru qt6-base-private-dev libwayland-dev)
# To test as well: a virtual X server and input, the package tools and validators, clang
# (its sanitizer and fuzzer runtimes follow its version, see install_clang_runtime),
# pdftotext and unzip, which read back the PDF and ODT files the export writes, a face
# without TrueType outlines (URW's), which the PDF export hands to Qt's PDF engine (Qt's
# private headers, through which the accessibility test also turns Qt's accessibility on,
# come with the packages above), and weston, the Wayland compositor the Wayland checks run
# the program under.
TEST_PACKAGES=(xvfb xauth xdotool x11-xkb-utils desktop-file-utils appstream dpkg-dev file
               lintian clang lld openbox x11-utils weston poppler-utils unzip
               shared-mime-info libxml2-utils fonts-urw-base35)
# For Windows: the cross compiler with the posix thread model, Wine to run the tests, NSIS
# and zip to pack, ImageMagick and icoutils for the icon, the tools to fetch and build
# Debian's qt6-base source, xclip to paste Cyrillic into the program under Wine, and
# Wine's own fonts, whose "MS Sans Serif" is a bitmap face the windows must not fall on.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
                  wine wine64 nsis zip unzip imagemagick icoutils dpkg-dev ninja-build xz-utils
                  xvfb xauth xdotool xclip fonts-liberation2 fonts-dejavu-core fonts-wine)
BUILD_DIR=${TARVEL_BUILD_DIR:-build}
# The program alone, for the run command where there is no test build to take it from.
RUN_BUILD_DIR=${TARVEL_RUN_BUILD_DIR:-$BUILD_DIR-run}
WINDOWS_DIR=${TARVEL_WINDOWS_BUILD_DIR:-build-windows}
# Qt for Windows is built once into this cache, outside the clone.
QT_CACHE=${TARVEL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvel}
JOBS=${TARVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Installing packages needs root or sudo." >&2; exit 1; }
    SUDO=(sudo)
fi
UPDATED=
apt_update_once() {
    [ -n "$UPDATED" ] && return 0
    "${SUDO[@]}" apt-get update -qq
    UPDATED=1
}

# node and npm, which install and run the dictionary the word forms are checked against:
# Debian's, unless a node with its npm is there already (a node of another source would
# conflict with Debian's npm).
install_node() {
    command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 && return 0
    install_missing nodejs npm
}

install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_update_once
    # sudo resets the environment, so the setting goes in through env.
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The sanitizer and fuzzer runtimes of the clang that is installed: a package of their own,
# libclang-rt-N-dev, where the release has one (Debian 12: libclang-rt-14-dev); elsewhere
# libclang-common-N-dev, which clang pulls in, carries them.
install_clang_runtime() {
    local major
    major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
    [ -n "$major" ] || { echo "Cannot tell the version of clang." >&2; exit 1; }
    dpkg-query -W -f='${Status}' "libclang-rt-$major-dev" 2>/dev/null | grep -q 'install ok installed' && return 0
    apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1 || apt_update_once
    if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
        install_missing "libclang-rt-$major-dev"
    fi
}

# Debian's source packages, which the Windows build takes qt6-base from: where the
# archive's lists have no deb-src entries, a list of its own gets them, one for each deb
# entry of Debian's archive (deb822 stanzas and one-line entries alike).
enable_debian_sources() {
    apt_update_once
    apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base' && return 0
    echo "Enabling Debian's source packages (deb-src) for qt6-base"
    local stanzas lines file
    stanzas=$(for file in /etc/apt/sources.list.d/*.sources; do
                  [ -f "$file" ] || continue
                  awk 'BEGIN { RS = ""; ORS = "\n\n" }
                       /(^|\n)Types: *deb *(\n|$)/ && /(^|\n)URIs:[^\n]*debian/ {
                           sub(/(^|\n)Types: *deb *(\n|$)/, "\nTypes: deb-src\n"); sub(/^\n/, ""); print }' "$file"
              done)
    lines=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' || true)
    [ -n "$stanzas" ] && printf '%s\n' "$stanzas" | "${SUDO[@]}" tee /etc/apt/sources.list.d/tarvel-deb-src.sources >/dev/null
    [ -n "$lines" ] && printf '%s\n' "$lines" | "${SUDO[@]}" tee /etc/apt/sources.list.d/tarvel-deb-src.list >/dev/null
    "${SUDO[@]}" apt-get update -qq
    apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base' ||
        { echo "No source package qt6-base in the archive even with deb-src entries." >&2; exit 1; }
}

# build DIR [CMAKE OPTIONS...]
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${SCRIPTURE_OPTIONS[@]}" "$@"
    cmake --build "$dir" -j "$JOBS"
}
# Where the text of the books and the cross references come from, when named (README, "The
# text of the books", "The cross references").
SCRIPTURE_OPTIONS=(${TARVEL_SCRIPTURE_DIR:+"-DTARVEL_SCRIPTURE_DIR=$TARVEL_SCRIPTURE_DIR"}
                   ${TARVEL_SCRIPTURE_URL:+"-DTARVEL_SCRIPTURE_URL=$TARVEL_SCRIPTURE_URL"}
                   ${TARVEL_CROSSREFS_DIR:+"-DTARVEL_CROSSREFS_DIR=$TARVEL_CROSSREFS_DIR"}
                   ${TARVEL_CROSSREFS_URL:+"-DTARVEL_CROSSREFS_URL=$TARVEL_CROSSREFS_URL"}
                   ${TARVEL_SLAVONIC_DIR:+"-DTARVEL_SLAVONIC_DIR=$TARVEL_SLAVONIC_DIR"}
                   ${TARVEL_SLAVONIC_URL:+"-DTARVEL_SLAVONIC_URL=$TARVEL_SLAVONIC_URL"})

# Every compile command of a build folder carries the warning flags, as errors.
check_warning_flags() {
    local commands="$1/compile_commands.json" total flagged
    total=$(grep -c '"command":' "$commands" || true)
    flagged=$(grep '"command":' "$commands" | grep -- ' -Wall ' | grep -- ' -Wextra ' |
              grep -- ' -Wpedantic ' | grep -c -- ' -Werror ' || true)
    echo "$commands: $flagged of $total compile commands with -Wall -Wextra -Wpedantic -Werror"
    [ "$total" -gt 0 ] && [ "$flagged" -eq "$total" ]
}

case "${1:-}" in
run)
    install_missing "${PACKAGES[@]}"
    # The test command's build, where there is one, makes the program alone again (its
    # options kept, so nothing else is rebuilt); otherwise the program alone, with no Qt
    # Test suites and no benchmark, in a folder of its own, which the test command never
    # reconfigures.
    if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
        program_dir=$BUILD_DIR
        cmake --build "$program_dir" -j "$JOBS" --target tarvel
    else
        program_dir=$RUN_BUILD_DIR
        build "$program_dir" -DTARVEL_WERROR=OFF -DBUILD_TESTING=OFF
    fi
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display to show the window on; run it under a virtual X server instead: xvfb-run -a $program_dir/tarvel"
        exit 0
    fi
    exec "$program_dir/tarvel"
    ;;
test)
    install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    install_clang_runtime
    install_node
    start=$(date +%s)
    echo "== build and test"
    build "$BUILD_DIR" -DTARVEL_WERROR=ON -DBUILD_TESTING=ON
    check_warning_flags "$BUILD_DIR"
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"
    echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
    build "$BUILD_DIR-sanitize" -DTARVEL_SANITIZE=ON -DTARVEL_WERROR=ON -DBUILD_TESTING=ON
    check_warning_flags "$BUILD_DIR-sanitize"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    LSAN_OPTIONS=suppressions="$PWD/tests/sanitize/lsan.supp":print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$BUILD_DIR-sanitize" --output-on-failure -j "$JOBS"
    echo "== fuzzing the RTF reader"
    fuzz_dir="$BUILD_DIR-fuzz"
    [[ $fuzz_dir = /* ]] || fuzz_dir="$PWD/$fuzz_dir"
    TARVEL_FUZZ_BUILD="$fuzz_dir" tests/fuzz/run-fuzz.sh 60 -DTARVEL_WERROR=ON "${SCRIPTURE_OPTIONS[@]}"
    check_warning_flags "$fuzz_dir"
    echo "== all tests passed in $(( $(date +%s) - start )) s"
    ;;
windows)
    install_missing "${PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    enable_debian_sources
    exec windows/build.sh "$WINDOWS_DIR" "$QT_CACHE" "$JOBS" "${SCRIPTURE_OPTIONS[@]}"
    ;;
*)
    echo "usage: $0 run|test|windows" >&2
    exit 2
    ;;
esac
