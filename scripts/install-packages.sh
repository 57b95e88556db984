#!/usr/bin/env bash
# Installs the Debian packages the project builds with, and any named as arguments, through
# sudo when not root, skipping packages already there.
set -euo pipefail

PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-private-dev libgl-dev libpugixml-dev
          libzip-dev zlib1g-dev libxml2-dev libgtest-dev libgmock-dev libxml2-utils libgdal-dev gdal-bin zip unzip
          desktop-file-utils appstream shared-mime-info lintian dpkg-dev fakeroot "$@")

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
