#!/usr/bin/env bash
# Sets up a Debian or Ubuntu machine for Тарвель and builds it.
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

# To build and run: the toolchain, Qt 6, the fonts the books are shown in, the
# certificates for downloading the text of the books when it is not on the machine, and
# the Russian stemmer and dictionary the concordance's word forms are grouped with.
PACKAGES=(cmake make g++ pkg-config qt6-base-dev libgl-dev libx11-dev
          fonts-liberation2 fonts-dejavu-core ca-certificates qt6-wayland
          libstemmer-dev libhunspell-dev hunspell-ru)
# To test as well: a virtual X server and input, the package tools and validators, clang
# (its sanitizer and fuzzer runtimes follow its version, see install_clang_runtime).
TEST_PACKAGES=(xvfb xauth xdotool x11-xkb-utils desktop-file-utils appstream dpkg-dev file
               lintian clang openbox x11-utils weston)
BUILD_DIR=${TARVEL_BUILD_DIR:-build}
JOBS=$(nproc 2>/dev/null || echo 2)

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

# build DIR [CMAKE OPTIONS...]
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${SCRIPTURE_OPTIONS[@]}" "$@"
    cmake --build "$dir" -j "$JOBS"
}
# Where the text of the books comes from, when named (README, "The text of the books").
SCRIPTURE_OPTIONS=(${TARVEL_SCRIPTURE_DIR:+"-DTARVEL_SCRIPTURE_DIR=$TARVEL_SCRIPTURE_DIR"}
                   ${TARVEL_SCRIPTURE_URL:+"-DTARVEL_SCRIPTURE_URL=$TARVEL_SCRIPTURE_URL"})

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
    # The program alone: no Qt Test suites, no benchmark.
    build "$BUILD_DIR" -DTARVEL_WERROR=OFF -DBUILD_TESTING=OFF
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display to show the window on; run it under a virtual X server instead: xvfb-run -a $BUILD_DIR/tarvel"
        exit 0
    fi
    exec "$BUILD_DIR/tarvel"
    ;;
test)
    install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    install_clang_runtime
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
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
