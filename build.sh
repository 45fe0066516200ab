#!/usr/bin/env bash
# Sets up a Debian 12 machine for Тарвель and builds it.
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

# To build and run: the toolchain, Qt 6 and the fonts the books are shown in.
PACKAGES=(cmake make g++ pkg-config qt6-base-dev libgl-dev libx11-dev
          fonts-liberation2 fonts-dejavu-core qt6-wayland)
# To test as well: a virtual X server and input, the package tools and validators, clang
# with its sanitizer and fuzzer runtimes.
TEST_PACKAGES=(xvfb xauth xdotool x11-xkb-utils desktop-file-utils appstream dpkg-dev file
               clang libclang-rt-14-dev openbox x11-utils weston)
BUILD_DIR=${TARVEL_BUILD_DIR:-build}
JOBS=$(nproc 2>/dev/null || echo 2)

install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR [CMAKE OPTIONS...]
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        ${TARVEL_SCRIPTURE_DIR:+-DTARVEL_SCRIPTURE_DIR="$TARVEL_SCRIPTURE_DIR"} "$@"
    cmake --build "$dir" -j "$JOBS"
}

case "${1:-}" in
run)
    install_missing "${PACKAGES[@]}"
    build "$BUILD_DIR"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display to show the window on; run it under a virtual X server instead: xvfb-run -a $BUILD_DIR/tarvel"
        exit 0
    fi
    exec "$BUILD_DIR/tarvel"
    ;;
test)
    install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    start=$(date +%s)
    echo "== build and test"
    build "$BUILD_DIR"
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"
    echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
    build "$BUILD_DIR-sanitize" -DTARVEL_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    LSAN_OPTIONS=suppressions="$PWD/tests/sanitize/lsan.supp":print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$BUILD_DIR-sanitize" --output-on-failure -j "$JOBS"
    echo "== fuzzing the RTF reader"
    fuzz_dir="$BUILD_DIR-fuzz"
    [[ $fuzz_dir = /* ]] || fuzz_dir="$PWD/$fuzz_dir"
    TARVEL_FUZZ_BUILD="$fuzz_dir" tests/fuzz/run-fuzz.sh 60
    echo "== all tests passed in $(( $(date +%s) - start )) s"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
