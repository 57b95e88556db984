#!/usr/bin/env bash
# Installs what the project needs on a Debian machine (scripts/install-packages.sh), then
# configures and builds into build/ (or $BUILD_DIR).
# Extra arguments go to cmake's configure step, e.g. -DRAVELSTOW_SANITIZE=ON; JOBS limits the
# parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >&2
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" >&2
