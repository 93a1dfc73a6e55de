#!/bin/sh
# Draws the program's PNG icons of the hicolor theme from its SVG icon.
# Run after changing desktop/icons/com.brenmoor.Kalvora.svg and commit the
# result (needs rsvg-convert, Debian's librsvg2-bin).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
icons=$here/desktop/icons
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$icons/com.brenmoor.Kalvora.svg" \
    -o "$icons/hicolor/${size}x${size}/apps/com.brenmoor.Kalvora.png"
done
