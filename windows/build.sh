#!/usr/bin/env bash
# The Windows build, as ../build.sh windows runs it once the packages are there:
#   windows/build.sh BUILD_DIR QT_CACHE JOBS [CMAKE OPTIONS…]
# 1. Qt for Windows from the cache, or built into it (build-qt.sh);
# 2. the generators, natively, in BUILD_DIR/host;
# 3. the program and its tests, cross-built in BUILD_DIR with warnings as errors;
# 4. the Qt Test suites under Wine (wine-run.sh);
# 5. the zip and the installer in BUILD_DIR/package (package.sh);
# 6. the installer and the installed program under Wine (test-wine.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."
build=$1
qt_cache=$2
jobs=$3
shift 3
mkdir -p "$build"
build=$(cd "$build" && pwd)
started=$(date +%s)
mark() { echo "== $1 ($(( $(date +%s) - started )) s so far)"; }

# Qt's build is the long one: at most TARVEL_QT_JOBS compilers at once.
mark "Qt for Windows"
qt=$("$here/build-qt.sh" "$qt_cache" "${TARVEL_QT_JOBS:-$jobs}" | tail -n 1)

mark "the generators, built for this machine"
cmake -S . -B "$build/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_WERROR=ON "$@" >/dev/null
cmake --build "$build/host" -j "$jobs" --target tarvel-bookgen tarvel-booktext tarvel-wordforms tarvel-crossrefs tarvel-slavonic

mark "the program, cross-built"
# Optimised as the native build is, but without debugging information: the packages are
# stripped anyway, and with it each of the fifty test programs would be ninety megabytes.
# The test programs find the DLL of the book data in the build folder.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_WERROR=ON \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
      -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
      -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DTARVEL_HOST_TOOLS="$build/host" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="env;TARVEL_WINE_DLL_DIR=$build;$here/wine-run.sh;$build/wine;$qt" "$@"
cmake --build "$build" -j "$jobs"
commands="$build/compile_commands.json"
total=$(grep -c '"command":' "$commands" || true)
flagged=$(grep '"command":' "$commands" | grep -- ' -Wall ' | grep -- ' -Wextra ' |
          grep -- ' -Wpedantic ' | grep -c -- ' -Werror ' || true)
echo "$commands: $flagged of $total compile commands with -Wall -Wextra -Wpedantic -Werror"
[ "$total" -gt 0 ] && [ "$flagged" -eq "$total" ]

mark "the Qt Test suites under Wine"
. "$here/wine-env.sh"
wine_env "$build/wine"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c ". '$here/wine-env.sh'; wine_env '$build/wine'; wine_prefix_ready"
# Every suite of the cross build runs (the Linux-only ones are not built into it);
# TARVEL_WINE_EXCLUDE leaves out those its regular expression matches.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs" ${TARVEL_WINE_EXCLUDE:+-E "$TARVEL_WINE_EXCLUDE"}
wine_step 60 wineserver -k || true

mark "the packages"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
"$here/package.sh" "$build" "$qt" "$version"

mark "the installer and the program under Wine"
"$here/test-wine.sh" "$build/package/tarvel-$version-windows-x64-setup.exe" "$build/wine-install" \
    ${TARVEL_WINE_SCREENSHOTS:+"$TARVEL_WINE_SCREENSHOTS"}
mark "done"
