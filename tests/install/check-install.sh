#!/usr/bin/env bash
# Installs the build into a DESTDIR and checks where every file lands, that the desktop
# entries, the AppStream metainfo and the file types are valid, and that the installed
# programs run and find their installed help pages.
#
# Usage: tests/install/check-install.sh BUILD_DIR PREFIX
set -euo pipefail
BUILD=$1
PREFIX=$2
DEST=$(mktemp -d)
trap 'rm -rf "$DEST"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$DEST" cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
ROOT="$DEST$PREFIX"
# (GNUInstallDirs may name lib64 and the like, but nothing here goes to a library folder.)
expected=(
  bin/ravelstow
  bin/quenmark
  share/ravelstow/Help/index.html
  share/ravelstow/Help/help.css
  share/ravelstow/Help/images/main_getting_started.png
  share/ravelstow/Help/csdgm-schema.xsd
  share/quenmark/Help/index.html
  share/quenmark/Help/help.css
  share/quenmark/Help/images/frmMetaData.png
  share/applications/net.ravelstow.Ravelstow.desktop
  share/applications/net.ravelstow.Quenmark.desktop
  share/metainfo/net.ravelstow.Ravelstow.metainfo.xml
  share/metainfo/net.ravelstow.Quenmark.metainfo.xml
  share/mime/packages/net.ravelstow.Ravelstow.xml
  share/icons/hicolor/scalable/apps/net.ravelstow.Ravelstow.svg
  share/icons/hicolor/scalable/apps/net.ravelstow.Quenmark.svg
  share/man/man1/ravelstow.1.gz
  share/man/man1/quenmark.1.gz
  share/bash-completion/completions/ravelstow
  share/bash-completion/completions/quenmark
  share/doc/ravelstow/copyright
  share/doc/ravelstow/changelog.Debian.gz
  share/lintian/overrides/ravelstow
)
for size in 16 22 24 32 48 64 128 256 512; do
  for id in net.ravelstow.Ravelstow net.ravelstow.Quenmark; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
  done
done
for f in "${expected[@]}"; do
  [ -f "$ROOT/$f" ] || fail "$PREFIX/$f is not installed"
done
[ -x "$ROOT/bin/ravelstow" ] && [ -x "$ROOT/bin/quenmark" ] || fail "the programs are not executable"
# Nothing else: every installed file is one of those or a help page.
while IFS= read -r f; do
  rel=${f#"$ROOT/"}
  case "$rel" in share/ravelstow/Help/* | share/quenmark/Help/*) continue ;; esac
  printf '%s\n' "${expected[@]}" | grep -qxF "$rel" || fail "unexpected file $PREFIX/$rel"
done < <(find "$DEST" -type f)
cmp -s "$ROOT/share/ravelstow/Help/index.html" "$(dirname "$0")/../../help/index.html" || fail "Ravelstow's help differs"

# Each PNG is of the size its folder names.
for png in "$ROOT"/share/icons/hicolor/*x*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w h < <(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$png")
  [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}"
done

desktop-file-validate "$ROOT"/share/applications/*.desktop || fail "desktop-file-validate"
for f in "$ROOT"/share/applications/*.desktop; do
  icon=$(sed -n 's/^Icon=//p' "$f")
  [ -f "$ROOT/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$f names icon $icon, not installed"
  exe=$(sed -n 's/^TryExec=//p' "$f")
  [ -x "$ROOT/bin/$exe" ] || fail "$f runs $exe, not installed"
done
grep -q '^MimeType=application/x-ravelstow-structure+xml;application/x-ravelstow-archive-list+xml;' \
  "$ROOT/share/applications/net.ravelstow.Ravelstow.desktop" || fail "Ravelstow's entry lacks its file types"
grep -q '^MimeType=.*application/xml' "$ROOT/share/applications/net.ravelstow.Quenmark.desktop" || fail "Quenmark's entry is not offered for XML"
appstreamcli validate --no-net "$ROOT"/share/metainfo/*.metainfo.xml >/dev/null || {
  appstreamcli validate --no-net "$ROOT"/share/metainfo/*.metainfo.xml; fail "appstreamcli validate"; }

# The file types: shared-mime-info's database made from the package names both by
# extension and by root element.
cp -r "$ROOT/share/mime" "$DEST/mime"
update-mime-database "$DEST/mime" 2>/dev/null
grep -qx '50:application/x-ravelstow-structure+xml:\*\.asxml' "$DEST/mime/globs2" || fail "no glob for .asxml"
grep -qx '50:application/x-ravelstow-archive-list+xml:\*\.axml' "$DEST/mime/globs2" || fail "no glob for .axml"
grep -q ' Archive_Structure application/x-ravelstow-structure+xml' "$DEST/mime/XMLnamespaces" || fail "no root Archive_Structure"
grep -q ' ArchiveList application/x-ravelstow-archive-list+xml' "$DEST/mime/XMLnamespaces" || fail "no root ArchiveList"

# The installed programs run and find their installed help pages.
"$ROOT/bin/ravelstow" --version | grep -qx 'Ravelstow 1.0' || fail "ravelstow --version"
"$ROOT/bin/quenmark" --version | grep -qx 'Quenmark 1.0' || fail "quenmark --version"
[ "$("$ROOT/bin/ravelstow" --help-folder)" = "$ROOT/share/ravelstow/Help" ] || fail "ravelstow looks for its help elsewhere"
[ "$("$ROOT/bin/quenmark" --help-folder)" = "$ROOT/share/quenmark/Help" ] || fail "quenmark looks for its help elsewhere"
gzip -dc "$ROOT/share/man/man1/ravelstow.1.gz" | grep -qF "$PREFIX/share/ravelstow/Help" || fail "the manual page names another help folder"
bash -n "$ROOT/share/bash-completion/completions/ravelstow" || fail "completion syntax"
echo "installed files in place"
