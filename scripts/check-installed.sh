#!/usr/bin/env bash
# Runs the programs as the package installed them: their version and help, and, offscreen,
# where they find their help pages (the installed ones) and the manual pages.
#
#   bash scripts/check-installed.sh          # after apt-get install: /usr/bin from the PATH
#   bash scripts/check-installed.sh ROOT     # a package unpacked with dpkg-deb -x into ROOT
set -euo pipefail
ROOT=${1:-}
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ -z "$ROOT" ]; then
  [ "$(command -v ravelstow)" = /usr/bin/ravelstow ] || fail "ravelstow is not /usr/bin/ravelstow"
  [ "$(command -v quenmark)" = /usr/bin/quenmark ] || fail "quenmark is not /usr/bin/quenmark"
  man -w ravelstow >/dev/null && man -w quenmark >/dev/null || fail "no manual pages"
fi
RAVELSTOW="$ROOT/usr/bin/ravelstow"
QUENMARK="$ROOT/usr/bin/quenmark"
[ "$("$RAVELSTOW" --version)" = "Ravelstow 1.0" ] || fail "ravelstow --version"
[ "$("$QUENMARK" --version)" = "Quenmark 1.0" ] || fail "quenmark --version"
"$RAVELSTOW" --help | grep -q '^Subcommands:' || fail "ravelstow --help"
[ "$("$RAVELSTOW" --help-folder)" = "$ROOT/usr/share/ravelstow/Help" ] || fail "ravelstow's help pages: $("$RAVELSTOW" --help-folder 2>&1)"
[ "$("$QUENMARK" --help-folder)" = "$ROOT/usr/share/quenmark/Help" ] || fail "quenmark's help pages: $("$QUENMARK" --help-folder 2>&1)"
for page in ravelstow quenmark; do
  [ -f "$ROOT/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page(1)"
done
echo "the installed programs run and find their help pages"
