#!/usr/bin/env bash
# Renders the programs' icons (desktop/*.svg) to the PNG sizes of the hicolor icon theme,
# desktop/icons/SIZExSIZE/NAME.png, which the package installs and the programs take as
# their window icon. Run it after changing an SVG; needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../desktop"
for svg in *.svg; do
  name=${svg%.svg}
  for size in 16 22 24 32 48 64 128 256 512; do
    mkdir -p "icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "icons/${size}x${size}/$name.png"
  done
done
