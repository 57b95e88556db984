#!/usr/bin/env bash
# Installs what the project needs on a Debian machine (through sudo when not root, skipping
# packages already there), then configures and builds into build/ (or $BUILD_DIR).
# Extra arguments go to cmake's configure step, e.g. -DRAVELSTOW_SANITIZE=ON; JOBS limits the
# parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libpugixml-dev
          libzip-dev libgtest-dev libgmock-dev libxml2-utils zip unzip)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >&2
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" >&2
