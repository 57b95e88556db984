#!/usr/bin/env bash
# The pictures of the twelve value panels in docs/screenshots, rendered offscreen over
# elements of the sample records in ../shared/samples/metadata: NAME_designed.png at the
# panel's designed size, NAME_editor.png as the editor panel at its designed size shows it,
# NAME_maximised.png as in a maximised window.
#
# Usage: scripts/screenshots-value-panels.sh [BUILD_DIR] [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
OUTDIR=${2:-docs/screenshots}
SAMPLES=../shared/samples/metadata
[ -d "$SAMPLES" ] || { echo "error: $SAMPLES is absent" >&2; exit 2; }
cmake --build "$BUILD_DIR" --target value_panel_screenshots --parallel "${JOBS:-4}" >&2
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/metadata_editor/value_panel_screenshots" "$SAMPLES" "$OUTDIR"
