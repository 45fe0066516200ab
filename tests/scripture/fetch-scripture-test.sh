#!/usr/bin/env bash
# The text of the books fetched as the build does it, from file:// sources made here from
# the real text: a folder and archives that are good, that hold a changed or missing file,
# that point outside themselves; the cache kept for the next build; symbolic links in a
# source and in the cache; no source at all; and the project's configure without text and
# with an archive named.
# Usage: fetch-scripture-test.sh SOURCE_DIR TEXT_DIR   (TEXT_DIR holds the 78 good files)
set -euo pipefail
src=$1
text=$2
sums=$src/tools/scripture.sha256
commit=2de3062388a2c067bc602399bda7149eec918ceb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# fetch CACHE [-DVAR=VALUE...]: runs the fetch script; its output lands in $work/out.
fetch() {
    local cache=$1
    shift
    cmake -DTARVEL_SCRIPTURE_SUMS="$sums" -DTARVEL_SCRIPTURE_CACHE="$cache" \
        -DTARVEL_SCRIPTURE_BESIDE="$work/nothing-beside" \
        -DTARVEL_SCRIPTURE_PINNED_URL="file://$work/nothing-pinned/" \
        "$@" -P "$src/cmake/fetch-scripture.cmake" >"$work/out" 2>&1
}

# The cache holds the 78 files and each matches its sum; nothing half-fetched is left.
cache_is_good() {
    local cache=$1
    [ "$(find "$cache" -type f | wc -l)" -eq 78 ] && (cd "$cache" && sha256sum --quiet -c "$sums") &&
        [ ! -e "$cache.partial" ]
}

# expect_ok NAME CACHE URL: the fetch succeeds and fills CACHE.
expect_ok() {
    local name=$1 cache=$2 url=$3
    if fetch "$cache" -DTARVEL_SCRIPTURE_URL="$url" && grep -qF "Text of the books: $cache" "$work/out" &&
        cache_is_good "$cache"; then
        passed=$((passed + 1))
    else
        fail "$name"; cat "$work/out"
    fi
}

# expect_refused NAME URL TEXT: the fetch stops, says TEXT, and keeps nothing.
expect_refused() {
    local name=$1 url=$2 text=$3 cache=$work/cache-$RANDOM
    if fetch "$cache" -DTARVEL_SCRIPTURE_URL="$url"; then
        fail "$name: accepted"; cat "$work/out"
    elif ! tr -s ' \n' ' ' <"$work/out" | grep -qF -- "$text"; then
        fail "$name: the message does not say '$text'"; cat "$work/out"
    elif [ -e "$cache" ] || [ -e "$cache.partial" ]; then
        fail "$name: files of the refused source were kept"
    else
        passed=$((passed + 1))
    fi
}

# Sources. good/: the 78 files; the repository's own archive layout rst-COMMIT/parsed/,
# with another folder beside it holding a stray copy of the first file.
mkdir -p "$work/good" "$work/repo/rst-$commit/parsed" "$work/repo/rst-$commit/other"
cp "$text"/*.dat "$work/good/"
cp "$text"/*.dat "$work/repo/rst-$commit/parsed/"
cp "$text/01-genesis.dat" "$work/repo/rst-$commit/other/"
(cd "$work/repo" && tar czf "$work/repo.tar.gz" "rst-$commit")
(cd "$work/good" && cmake -E tar cf "$work/flat.zip" --format=zip -- *.dat)

cp -r "$work/good" "$work/changed"
printf 'x' >>"$work/changed/23-psalms.dat"
(cd "$work/changed" && tar cf "$work/changed.tar" -- *.dat)
cp -r "$work/good" "$work/lacking"
rm "$work/lacking/78-revelation.dat"
(cd "$work/lacking" && tar czf "$work/lacking.tar.gz" -- *.dat)
# Every entry one folder above the archive's root, as an unpacking would write it.
(cd "$work/good" && tar czf "$work/outside.tar.gz" --transform 's,^,../rst/,' -- *.dat)
cp -r "$work/good" "$work/linked"
ln -sf "$work/good/01-genesis.dat" "$work/linked/01-genesis.dat"
(cd "$work/linked" && tar czf "$work/linked.tar.gz" -- *.dat)

# Good sources, each into a cache of its own.
expect_ok "folder URL" "$work/cache-folder" "file://$work/good"
expect_ok "archive in the repository's layout" "$work/cache-repo" "file://$work/repo.tar.gz"
expect_ok "zip archive named by its path" "$work/cache-zip" "$work/flat.zip"

# The cache serves the next build without the source, and a spoilt cached file is fetched anew.
expect_ok "kept cache, source gone" "$work/cache-folder" "file://$work/gone/"
printf 'x' >>"$work/cache-folder/40-jonah.dat"
expect_ok "spoilt cache fetched anew" "$work/cache-folder" "file://$work/good"

# Symbolic links. A folder's linked file is fetched as a copy and checked like any other: the
# cache holds plain files only, never a link whose target could change after the check. A
# link found in the cache, even to a good file, is no file the fetch wrote: the cache is
# fetched anew, and removing it leaves the link's target alone.
expect_ok "symbolic link in a folder URL" "$work/cache-linked" "file://$work/linked"
ln -sf "$work/good/40-jonah.dat" "$work/cache-folder/40-jonah.dat"
expect_ok "symbolic link in the cache" "$work/cache-folder" "file://$work/good"
cmp -s "$work/good/40-jonah.dat" "$text/40-jonah.dat" || fail "symbolic link in the cache: its target was changed"

# Bad sources: stopped by the name of what is wrong, nothing kept.
expect_refused "changed file, folder" "file://$work/changed" "sums in $sums: 23-psalms.dat."
expect_refused "changed file, archive" "file://$work/changed.tar" "sums in $sums: 23-psalms.dat."
expect_refused "file missing, archive" "file://$work/lacking.tar.gz" "the archive lacks 78-revelation.dat"
expect_refused "file missing, folder" "file://$work/lacking" "78-revelation.dat"
expect_refused "entries outside the archive" "file://$work/outside.tar.gz" "lie outside it or under an unsafe path"
[ ! -e "$work/rst" ] || fail "entries outside the archive were written"
expect_refused "symbolic link in the archive" "file://$work/linked.tar.gz" "01-genesis.dat in the archive is not one plain file"
expect_refused "not an archive" "file://$work/good/01-genesis.dat.tar.gz" "the URL named cannot be fetched"

# No source at all: one message naming the three ways.
if fetch "$work/cache-none"; then
    fail "no source: accepted"
else
    message=$(tr -s ' \n' ' ' <"$work/out")
    for text in "-DTARVEL_SCRIPTURE_DIR=<folder>" "-DTARVEL_SCRIPTURE_URL=<url>" \
                "the build downloads them from file://$work/nothing-pinned/" "no URL was named"; do
        grep -qF -- "$text" <<<"$message" || fail "no source: the message does not say '$text'"
    done
    [ ! -e "$work/cache-none" ] || fail "no source: a cache was made"
    passed=$((passed + 1))
fi

# Order: a named folder, then the folder beside the project, before any URL; a named
# folder that is not there is an error of its own.
mkdir -p "$work/beside"
if fetch "$work/cache-order" -DTARVEL_SCRIPTURE_DIR="$work/good" -DTARVEL_SCRIPTURE_URL="file://$work/changed" &&
    grep -qF "Text of the books: $work/good" "$work/out" && [ ! -e "$work/cache-order" ] &&
    fetch "$work/cache-order" -DTARVEL_SCRIPTURE_BESIDE="$work/beside" -DTARVEL_SCRIPTURE_URL="file://$work/changed" &&
    grep -qF "Text of the books: $work/beside" "$work/out"; then
    passed=$((passed + 1))
else
    fail "order of the sources"; cat "$work/out"
fi
if fetch "$work/cache-order" -DTARVEL_SCRIPTURE_DIR="$work/no-such-folder" ||
    ! tr -s ' \n' ' ' <"$work/out" | grep -qF "TARVEL_SCRIPTURE_DIR is '$work/no-such-folder', which is not a folder"; then
    fail "named folder missing"; cat "$work/out"
else
    passed=$((passed + 1))
fi

# The project's own configure: with no text anywhere it stops with the message; with an
# archive named it takes the files into its build folder.
if cmake -S "$src" -B "$work/build-none" -DTARVEL_SCRIPTURE_BESIDE="$work/nothing-beside" \
        -DTARVEL_SCRIPTURE_PINNED_URL="file://$work/nothing-pinned/" >"$work/out" 2>&1; then
    fail "configure without text: accepted"
elif ! tr -s ' \n' ' ' <"$work/out" | grep -qF "Give them in one of three ways: 1. a folder"; then
    fail "configure without text: no message naming the three ways"; cat "$work/out"
else
    passed=$((passed + 1))
fi
if cmake -S "$src" -B "$work/build-url" -DTARVEL_SCRIPTURE_BESIDE="$work/nothing-beside" \
        -DTARVEL_SCRIPTURE_URL="file://$work/repo.tar.gz" >"$work/out" 2>&1 &&
    grep -qF "Text of the books: $work/build-url/scripture" "$work/out" && cache_is_good "$work/build-url/scripture"; then
    passed=$((passed + 1))
else
    fail "configure with an archive named"; cat "$work/out"
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
