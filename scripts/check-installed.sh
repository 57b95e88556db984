#!/usr/bin/env bash
# Runs the programs as the package installed them (from the PATH, /usr/bin): their version
# and help, and, offscreen, where they find their help pages: the installed ones.
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(command -v ravelstow)" = /usr/bin/ravelstow ] || fail "ravelstow is not /usr/bin/ravelstow"
[ "$(command -v quenmark)" = /usr/bin/quenmark ] || fail "quenmark is not /usr/bin/quenmark"
[ "$(ravelstow --version)" = "Ravelstow 1.0" ] || fail "ravelstow --version"
[ "$(quenmark --version)" = "Quenmark 1.0" ] || fail "quenmark --version"
ravelstow --help | grep -q '^Subcommands:' || fail "ravelstow --help"
[ "$(ravelstow --help-folder)" = /usr/share/ravelstow/Help ] || fail "ravelstow's help pages: $(ravelstow --help-folder 2>&1)"
[ "$(quenmark --help-folder)" = /usr/share/quenmark/Help ] || fail "quenmark's help pages: $(quenmark --help-folder 2>&1)"
man -w ravelstow >/dev/null && man -w quenmark >/dev/null || fail "no manual pages"
echo "the installed programs run and find their help pages"
