#!/usr/bin/env bash
# Runs every subcommand of both programs on a copy of examples/ and prints what they did: each
# command's exit code, standard output and standard error, then every file it made or changed
# with its checksum (zips by their entries' names, sizes, checksums and times). Two builds that
# print the same report behave the same on the example.
#   bash scripts/subcommand-outputs.sh [BUILD_DIR] > report.txt
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
RAVELSTOW="$BUILD/archiver/ravelstow"
QUENMARK="$BUILD/standalone_editor/quenmark"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/subcommand-outputs.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cp -a examples "$WORK/examples"
export RAVELSTOW_CONFIG_DIR="$WORK/config"
mkdir -p "$RAVELSTOW_CONFIG_DIR"
export TZ=UTC LC_ALL=C.UTF-8
cd "$WORK"
URL=https://data.example.org/valley-model-release/

run() {
  echo "== $*" | sed "s|$WORK|\$WORK|g; s|$BUILD|\$BUILD|g"
  set +e
  "$@" >"$WORK/out" 2>"$WORK/err"
  local rc=$?
  set -e
  echo "exit $rc"
  sed "s|$WORK|\$WORK|g" "$WORK/out" | sed 's/^/  out: /'
  sed "s|$WORK|\$WORK|g" "$WORK/err" | sed 's/^/  err: /'
}

files() {
  echo "== files below $1"
  (cd "$WORK" && find "$1" -type f | LC_ALL=C sort | while read -r f; do
    case "$f" in
      *.zip) echo "  $f:"
             python3 - "$f" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print(f"    {i.filename} {i.file_size} {i.CRC:08x} {i.date_time}")
PY
             ;;
      *) echo "  $f $(sha256sum "$f" | cut -c1-16)";;
    esac
  done)
}

R=examples/example.asxml
run "$RAVELSTOW" --help
run "$QUENMARK" --help
run "$RAVELSTOW" extensions
run "$RAVELSTOW" extensions --defaults
run "$RAVELSTOW" describe examples/models --defaults
run "$RAVELSTOW" tree "$R"
run "$RAVELSTOW" tree "$R" --names
run "$RAVELSTOW" check "$R"
run "$RAVELSTOW" check "$R" --archive-dir "$WORK/archive"
run "$RAVELSTOW" size "$R"
run "$RAVELSTOW" export-descriptions "$R" --all all.txt
run "$RAVELSTOW" export-descriptions "$R" --models models.txt
run "$RAVELSTOW" import-lists imported.asxml examples/models/Steady/Steady.axml examples/models/Transient/Transient.axml
run "$RAVELSTOW" tree imported.asxml
mkdir archive moved
run "$RAVELSTOW" create "$R" --archive-dir "$WORK/archive" --url-root "$URL" --yes
run "$RAVELSTOW" move "$R" --archive-dir "$WORK/moved" --yes
run "$RAVELSTOW" update "$R" --archive-dir "$WORK/archive" --url-root "$URL" --dry-run
touch -d '2001-02-03 04:05:06' examples/models/Steady/Steady.wel
run "$RAVELSTOW" update "$R" --archive-dir "$WORK/archive" --url-root "$URL" --dry-run
run "$RAVELSTOW" update "$R" --archive-dir "$WORK/archive" --url-root "$URL"
run "$RAVELSTOW" update-readme "$R" --archive-dir "$WORK/archive"
run "$RAVELSTOW" update-metadata "$R" --archive-dir "$WORK/archive" --url-root "$URL"
cp -a examples moved-examples
run "$RAVELSTOW" update-paths moved-examples/example.asxml "$WORK/examples" "$WORK/moved-examples"
run "$RAVELSTOW" tree moved-examples/example.asxml
M=examples/metadata.xml
run "$QUENMARK" tree
run "$QUENMARK" tree "$M" --used --details
run "$QUENMARK" check "$M"
run "$QUENMARK" check archive/webrelease/metadata.xml
run "$QUENMARK" search "$M" model
run "$QUENMARK" search "$M" Varnholt --parts value,description --case --backward
run "$QUENMARK" format "$M" -o formatted.xml
run "$QUENMARK" format formatted.xml
files archive
files moved
for f in all.txt models.txt imported.asxml formatted.xml moved-examples/example.asxml; do files "$f"; done
