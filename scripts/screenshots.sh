#!/usr/bin/env bash
# Renders every window and dialog of ravelstow, offscreen, with the example layout open, to
# docs/screenshots/NAME.png, and copies the pictures the help pages show into help/images/.
# The list of pictures is tools/screenshots/ScreenshotListUnit.cpp (`--list` prints it).
#
#   bash scripts/screenshots.sh                 # the pictures of the README and the help
#   bash scripts/screenshots.sh --review        # also each on a 1280x800 and a 1920x1080 screen,
#                                               # into build/screenshots-review/, to look at
#   bash scripts/screenshots.sh --only frmReadme  # one picture (several --only may be given)
#
# Builds into build/ (or $BUILD_DIR) first; configure it with scripts/setup.sh once.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT=docs/screenshots
ARGS=()
ONLY=0
while [ $# -gt 0 ]; do
  case "$1" in
    --review) OUT="$BUILD_DIR/screenshots-review"; ARGS+=(--screen 1280x800 --screen 1920x1080) ;;
    --only) ARGS+=(--only "$2"); ONLY=1; shift ;;
    *) echo "usage: $0 [--review] [--only NAME]..." >&2; exit 2 ;;
  esac
  shift
done
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  bash scripts/setup.sh
fi
cmake --build "$BUILD_DIR" --target ravelstow_screenshots --parallel "${JOBS:-4}" >&2
RENDERER="$BUILD_DIR/tools/screenshots/ravelstow_screenshots"
# A screen larger than the windows' designed sizes (they shrink to fit a smaller one).
export QT_QPA_PLATFORM="offscreen:configfile=$PWD/tools/screenshots/offscreen-screen.json"
if [ "$OUT" = docs/screenshots ]; then
  # The pictures a help page shows go beside the pages too.
  ARGS+=(--help-images help/images)
fi
"$RENDERER" --out "$OUT" --examples examples "${ARGS[@]}"
# The metadata editor panel and the search window, and the twelve value panels, with sample
# records of the shared data (metadata_editor/screenshots; skipped without the samples or
# when --only names pictures).
if [ "$ONLY" -eq 0 ] && [ -d ../shared/samples/metadata ]; then
  bash scripts/screenshots-metadata-editor.sh "$BUILD_DIR" "$OUT"
  bash scripts/screenshots-value-panels.sh "$BUILD_DIR" "$OUT"
fi
# Quenmark's help shows its window, the search window, the validity marks, a value panel and
# the review of a fill.
if [ "$OUT" = docs/screenshots ]; then
  for pair in frmMetaData:frmMetaData frmSearch:frmSearch frameMetaDataEditor_search:frameMetaDataEditor_marks \
              TframeDate_editor:TframeDate_editor frmFillFromDataSet:frmFillFromDataSet; do
    if [ -f "$OUT/${pair%%:*}.png" ]; then
      "$RENDERER" --help-picture "$OUT/${pair%%:*}.png" "standalone_editor/help/images/${pair#*:}.png"
    fi
  done
fi
