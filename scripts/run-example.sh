#!/usr/bin/env bash
# Sets everything up, builds, and creates the bundled example's archive in a new folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
ARCHIVE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/ravelstow-example.XXXXXX")
# The example's metadata gets download entries: they need the address the archive would be
# published under (an example one here; a real release gives its own or sets FileUrlRoot).
"$BUILD_DIR/archiver/ravelstow" create examples/example.asxml --archive-dir "$ARCHIVE_DIR" \
  --url-root https://data.example.org/valley-model-release/
echo "The example's archive is in $ARCHIVE_DIR:"
ls -l "$ARCHIVE_DIR"
