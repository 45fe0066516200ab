#!/usr/bin/env bash
# The cross references found and fetched as the build does it (cmake/CrossReferences.cmake,
# through the functions of the text of the books), from file:// sources made here from the
# real files: a good folder and archive, a changed file, a missing file, no source at all,
# and the build's check before the tool reads them.
# Usage: crossrefs-fetch-test.sh SOURCE_DIR DATA_DIR   (DATA_DIR holds the good files)
set -euo pipefail
src=$1
data=$2
sums=$src/tools/crossrefs.sha256
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# fetch CACHE [-DVAR=VALUE...]: runs the fetch script; its output lands in $work/out.
fetch() {
    local cache=$1
    shift
    cmake -DTARVEL_CROSSREFS_SUMS="$sums" -DTARVEL_CROSSREFS_CACHE="$cache" \
        -DTARVEL_CROSSREFS_BESIDE="$work/nothing-beside" "$@" -P "$src/cmake/fetch-crossrefs.cmake" >"$work/out" 2>&1
}

expect_ok() {
    local name=$1 cache=$2 url=$3
    if fetch "$cache" -DTARVEL_CROSSREFS_URL="$url" && grep -qF "Cross references: $cache" "$work/out" &&
        (cd "$cache" && sha256sum --quiet -c "$sums") && [ ! -e "$cache.partial" ]; then
        passed=$((passed + 1))
    else
        fail "$name"; cat "$work/out"
    fi
}

expect_refused() {
    local name=$1 url=$2 text=$3 cache=$work/cache-$RANDOM
    if fetch "$cache" -DTARVEL_CROSSREFS_URL="$url"; then
        fail "$name: accepted"; cat "$work/out"
    elif ! tr -s ' \n' ' ' <"$work/out" | grep -qF -- "$text"; then
        fail "$name: the message does not say '$text'"; cat "$work/out"
    elif [ -e "$cache" ] || [ -e "$cache.partial" ]; then
        fail "$name: files of the refused source were kept"
    else
        passed=$((passed + 1))
    fi
}

mkdir -p "$work/good"
cp "$data/cross_references.txt" "$data/kjv-verse-counts.tsv" "$work/good/"
(cd "$work/good" && tar czf "$work/good.tar.gz" -- *)
cp -r "$work/good" "$work/changed"
printf 'Gen.1.1\tRev.22.21\t1000\n' >>"$work/changed/cross_references.txt"
cp -r "$work/good" "$work/lacking"
rm "$work/lacking/kjv-verse-counts.tsv"
(cd "$work/lacking" && tar czf "$work/lacking.tar.gz" -- *)

expect_ok "folder URL" "$work/cache-folder" "file://$work/good"
expect_ok "archive" "$work/cache-archive" "file://$work/good.tar.gz"
expect_refused "changed file" "file://$work/changed" \
    "The cross references from file://$work/changed/ are refused: these files do not match their SHA-256 sums in $sums: cross_references.txt."
expect_refused "file missing, archive" "file://$work/lacking.tar.gz" "the archive lacks kjv-verse-counts.tsv"
expect_refused "file missing, folder" "file://$work/lacking" "kjv-verse-counts.tsv"

# No source: one message naming the two ways.
if fetch "$work/cache-none"; then
    fail "no source: accepted"
else
    message=$(tr -s ' \n' ' ' <"$work/out")
    for text in "The cross references could not be had: no folder was named" "-DTARVEL_CROSSREFS_DIR=<folder>" \
                "-DTARVEL_CROSSREFS_URL=<url>"; do
        grep -qF -- "$text" <<<"$message" || { fail "no source: the message does not say '$text'"; echo "$message"; }
    done
    passed=$((passed + 1))
fi
if fetch "$work/cache-none" -DTARVEL_CROSSREFS_DIR="$work/no-such-folder" ||
    ! tr -s ' \n' ' ' <"$work/out" | grep -qF "TARVEL_CROSSREFS_DIR is '$work/no-such-folder', which is not a folder"; then
    fail "named folder missing"; cat "$work/out"
else
    passed=$((passed + 1))
fi

# The build's check before the tool reads a folder named: a changed or a missing file is
# refused by name, and no stamp is written.
check() {
    cmake -DTARVEL_SCRIPTURE_DIR="$1" -DTARVEL_SCRIPTURE_SUMS="$sums" "-DTARVEL_DATA_WHAT=the cross references" \
        -DTARVEL_DATA_IS=are -DSTAMP="$work/stamp" -P "$src/cmake/check-scripture.cmake" >"$work/out" 2>&1
}
rm -f "$work/stamp"
if check "$work/good" && [ -e "$work/stamp" ]; then passed=$((passed + 1)); else fail "check: good folder"; cat "$work/out"; fi
for bad in changed:cross_references.txt lacking:kjv-verse-counts.tsv; do
    rm -f "$work/stamp"
    if check "$work/${bad%%:*}" || [ -e "$work/stamp" ] ||
        ! tr -s ' \n' ' ' <"$work/out" | grep -qF "The cross references in $work/${bad%%:*} are refused: these files are missing, are folders or do not match their SHA-256 sums in $sums: ${bad#*:}."; then
        fail "check: ${bad%%:*}"; cat "$work/out"
    else
        passed=$((passed + 1))
    fi
done

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
