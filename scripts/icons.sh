#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG (rsvg-convert,
# Debian package librsvg2-bin). Run after changing packaging/icons/kegui.svg;
# the PNGs are kept in the repository so that builds need no SVG renderer.
set -euo pipefail
icons=$(cd "$(dirname "$0")/../packaging/icons" && pwd)
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/kegui.svg" -o "$icons/kegui-$size.png"
done
