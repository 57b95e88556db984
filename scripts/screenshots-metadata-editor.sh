#!/usr/bin/env bash
# The pictures of the metadata editor panel and the search window in docs/screenshots,
# rendered offscreen: a sample record of ../shared/samples/metadata with its used rows
# expanded, scrolled to rows with a red, a blue and a yellow tint. The G-polygon of the
# spatial domain is switched on, as one starts to fill it in (that gives the blue row), and
# the rows with nothing tinted below them are folded away so that the three fit on one
# screen.
#
# Usage: scripts/screenshots-metadata-editor.sh [BUILD_DIR] [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
OUTDIR=${2:-docs/screenshots}
SAMPLES=../shared/samples/metadata
[ -d "$SAMPLES" ] || { echo "error: $SAMPLES is absent" >&2; exit 2; }
cmake --build "$BUILD_DIR" --target metadata_editor_screenshots --parallel "${JOBS:-4}" >&2
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/metadata_editor/metadata_editor_screenshots" "$OUTDIR" \
  --record "$SAMPLES/nyu_2451_3_49_19.xml" --use idinfo/spdom/dsgpoly
