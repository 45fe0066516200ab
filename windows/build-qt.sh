#!/usr/bin/env bash
# Builds Qt for 64-bit Windows with mingw-w64 from Debian's own qt6-base source package,
# once, into a cache outside the clone:
#   windows/build-qt.sh CACHE_DIR JOBS
# Prints the installed prefix on its last line. The prefix is keyed on the source
# package's version, the compiler's version, the toolchain file and the options below;
# any change of them builds a new prefix beside the old ones.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$1
jobs=$2

# Only what the program and its tests need: Core, Gui, Widgets, PrintSupport, Test, the windows
# platform plugin and the windowsvista style. The dfsg tarball lacks src/3rdparty/wintab,
# so tablet events are off; OpenGL is off through its input, so that no feature asks
# for it. Direct2D stays: Qt's DirectWrite font database is built only with it. FreeType
# (Qt's own copy) stays for the offscreen platform, which the tests run on.
# Debian's own Qt of the same version provides moc, rcc and uic (QT_HOST_PATH).
QT_OPTIONS=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_icu=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_sql_sqlite=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
)
TOOLCHAIN="$here/mingw-w64-x86_64.cmake"
CXX=x86_64-w64-mingw32-g++-posix

# The newest qt6-base source the archive offers (apt-get source takes the same one).
version=$(apt-cache showsrc qt6-base | sed -n 's/^Version: //p' | sort -V | tail -n 1)
[ -n "$version" ] || { echo "No source package qt6-base: deb-src lines are missing." >&2; exit 1; }
key=$(printf 'qt6-base %s\n%s\n%s\n%s\n' "$version" "$("$CXX" --version | head -n 1)" \
          "${QT_OPTIONS[*]}" "$(sha256sum < "$TOOLCHAIN")" | sha256sum | cut -c1-16)
prefix="$cache/qt-$version-windows-x64-$key"
if [ -f "$prefix/.complete" ]; then
    echo "Qt for Windows from the cache: $prefix" >&2
    echo "$prefix"
    exit 0
fi

echo "Building Qt for Windows (qt6-base $version) into $prefix" >&2
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work"
(cd "$work" && apt-get source -qq "qt6-base=$version" >&2)
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
[ -n "$src" ] || { echo "apt-get source qt6-base made no source folder." >&2; exit 1; }
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
      -DCMAKE_INSTALL_PREFIX="$prefix" "${QT_OPTIONS[@]}" >&2
cmake --build "$work/build" -j "$jobs" >&2
cmake --install "$work/build" >&2
printf 'qt6-base %s\n%s\n%s\n' "$version" "$("$CXX" --version | head -n 1)" "${QT_OPTIONS[*]}" \
    > "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
