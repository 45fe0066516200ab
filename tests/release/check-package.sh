#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metadata, builds the Debian package, has
# lintian find neither errors nor warnings in it and checks that it installs the program,
# its desktop files, icons, changelog and manual page into a scratch root.
set -euo pipefail
build=$(cd "$1" && pwd)

echo "== desktop-file-validate"
desktop-file-validate "$build/org.example.Tarvel.desktop"
if command -v xmllint >/dev/null; then
    echo "== xmllint (the notebook's file type)"
    xmllint --noout "$(dirname "$0")/../../resources/org.example.Tarvel.mime.xml"
fi
echo "== appstreamcli validate"
appstreamcli validate --no-net "$build/org.example.Tarvel.metainfo.xml"

echo "== cpack"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/tarvel_*.deb)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "== lintian"
lintian --fail-on error,warning "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for file in usr/bin/tarvel \
            usr/share/applications/org.example.Tarvel.desktop \
            usr/share/metainfo/org.example.Tarvel.metainfo.xml \
            usr/share/mime/packages/org.example.Tarvel.mime.xml \
            usr/share/icons/hicolor/32x32/apps/tarvel.png \
            usr/share/icons/hicolor/scalable/apps/tarvel.svg \
            usr/share/doc/tarvel/copyright \
            usr/share/doc/tarvel/changelog.gz \
            usr/share/man/man1/tarvel.1.gz; do
    [ -s "$root/$file" ] || { echo "the package lacks /$file"; exit 1; }
done
[ -x "$root/usr/bin/tarvel" ] || { echo "/usr/bin/tarvel is not executable"; exit 1; }

# The notebook's file type as shared-mime-info reads it: "*.tarvel" is a Tarvel notebook.
if command -v update-mime-database >/dev/null; then
    update-mime-database "$root/usr/share/mime"
    grep -q 'application/x-tarvel-notebook:\*\.tarvel' "$root/usr/share/mime/globs" \
        || { echo "shared-mime-info does not read the notebook's type"; exit 1; }
fi
grep -q '^Exec=tarvel %f$' "$root/usr/share/applications/org.example.Tarvel.desktop" \
    || { echo "the desktop entry does not pass the file"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation2; do
    grep -q "$dep" <<<"$depends" || { echo "the package does not depend on $dep"; exit 1; }
done
# Built on Qt's private interfaces (for Wayland), the program asks for the Qt it was built with.
if nm -D "$build/tarvel" | grep -q ' U wl_proxy_marshal_flags'; then
    grep -q 'qt6-base-abi (= ' <<<"$depends" || { echo "the package does not depend on the Qt it was built with"; exit 1; }
fi
grep -q 'License: GPL-3.0-or-later' "$root/usr/share/doc/tarvel/copyright" || { echo "the copyright file does not name the license"; exit 1; }

# The same files through cmake --install into a second scratch prefix.
prefix="$root/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/tarvel" ] && [ -s "$prefix/share/applications/org.example.Tarvel.desktop" ]
echo "package checks passed"
