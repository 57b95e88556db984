#!/usr/bin/env bash
# Sets everything up, builds, and runs the program's main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
# Until the archive builder exists: describe every file of the example models.
"$BUILD_DIR/archiver/ravelstow" describe examples/models
