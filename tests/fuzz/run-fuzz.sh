#!/bin/sh
# Builds the libFuzzer targets in their own clang build folder and runs them for the given
# number of seconds in all: the RTF reader gets what the others leave, seeded with the
# generated book documents and tests/fuzz/seeds; a sixth each goes to the reference parser,
# seeded with tests/fuzz/reference-seeds, the concordance's query parser, seeded with
# tests/fuzz/concordance-seeds, and the notebook's file reader, seeded with
# tests/fuzz/notebook-seeds; an eighth each to the readers of the cross references' build,
# seeded with tests/fuzz/crossrefs-seeds, and to the PDF export's font subset, seeded with
# the made-up fonts of tests/fuzz/fontsubset-seeds.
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
cmake --build "$build" --target fuzz_rtfreader fuzz_reference fuzz_concordance fuzz_notebook fuzz_crossrefs fuzz_fontsubset tarvel_book_documents -j"$(nproc)"
reference_seconds=$((seconds / 6))
[ "$reference_seconds" -ge 1 ] || reference_seconds=1
concordance_seconds=$reference_seconds
notebook_seconds=$reference_seconds
crossrefs_seconds=$((seconds / 8))
[ "$crossrefs_seconds" -ge 1 ] || crossrefs_seconds=1
fontsubset_seconds=$crossrefs_seconds
rtf_seconds=$((seconds - reference_seconds - concordance_seconds - notebook_seconds - crossrefs_seconds - fontsubset_seconds))
[ "$rtf_seconds" -ge 1 ] || rtf_seconds=1

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
cp "$src"/tests/fuzz/seeds/* "$corpus"/
cp "$build"/books/* "$corpus"/

# Books are large; mutations work on their first 32 KB, which hold every kind of group.
"$build/tests/fuzz/fuzz_rtfreader" -max_total_time="$rtf_seconds" -max_len=32768 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -dict="$src/tests/fuzz/rtf.dict" \
    -artifact_prefix="$artifacts/" "$corpus"

# References are short; a few KB test long pasted lines too.
reference_corpus=$build/fuzz-corpus-reference
mkdir -p "$reference_corpus"
cp "$src"/tests/fuzz/reference-seeds/* "$reference_corpus"/
"$build/tests/fuzz/fuzz_reference" -max_total_time="$reference_seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/reference-" "$reference_corpus"

# Rules and rows of the cross references; a few KB hold several of each.
crossrefs_corpus=$build/fuzz-corpus-crossrefs
mkdir -p "$crossrefs_corpus"
cp "$src"/tests/fuzz/crossrefs-seeds/* "$crossrefs_corpus"/
"$build/tests/fuzz/fuzz_crossrefs" -max_total_time="$crossrefs_seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/crossrefs-" "$crossrefs_corpus"

# Queries typed or pasted; a few KB hold more than the 64 words a query takes.
concordance_corpus=$build/fuzz-corpus-concordance
mkdir -p "$concordance_corpus"
cp "$src"/tests/fuzz/concordance-seeds/* "$concordance_corpus"/
"$build/tests/fuzz/fuzz_concordance" -max_total_time="$concordance_seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/concordance-" "$concordance_corpus"

# Fonts' tables; a few KB hold a small font whole.
fontsubset_corpus=$build/fuzz-corpus-fontsubset
mkdir -p "$fontsubset_corpus"
cp "$src"/tests/fuzz/fontsubset-seeds/* "$fontsubset_corpus"/
"$build/tests/fuzz/fuzz_fontsubset" -max_total_time="$fontsubset_seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/fontsubset-" "$fontsubset_corpus"

# Notebooks written by the program or by hand; a few KB hold lines of every kind.
notebook_corpus=$build/fuzz-corpus-notebook
mkdir -p "$notebook_corpus"
cp "$src"/tests/fuzz/notebook-seeds/* "$notebook_corpus"/
exec "$build/tests/fuzz/fuzz_notebook" -max_total_time="$notebook_seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/notebook-" "$notebook_corpus"
