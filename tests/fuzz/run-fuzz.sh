#!/bin/sh
# Builds the RTF reader's libFuzzer target in its own clang build folder and runs it for the
# given number of seconds, seeded with the generated book documents and tests/fuzz/seeds.
# Usage: tests/fuzz/run-fuzz.sh SECONDS [CMAKE OPTIONS...]
#        (build folder: $TARVEL_FUZZ_BUILD or build-fuzz)
# Inputs that fail land in <build>/fuzz-artifacts; keep each as a seed (made-up text only).
set -eu
seconds=${1:?usage: run-fuzz.sh SECONDS [CMAKE OPTIONS...]}
shift
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${TARVEL_FUZZ_BUILD:-$src/build-fuzz}

generator=
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
[ -f "$build/CMakeCache.txt" ] && generator=
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S "$src" -B "$build" $generator -DTARVEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --target fuzz_rtfreader tarvel_book_documents -j"$(nproc)"

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
cp "$src"/tests/fuzz/seeds/* "$corpus"/
cp "$build"/books/* "$corpus"/

# Books are large; mutations work on their first 32 KB, which hold every kind of group.
exec "$build/tests/fuzz/fuzz_rtfreader" -max_total_time="$seconds" -max_len=32768 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -dict="$src/tests/fuzz/rtf.dict" \
    -artifact_prefix="$artifacts/" "$corpus"
