#!/usr/bin/env bash
# Starts kegui under a virtual X server and writes a PNG of its window.
# Usage: scripts/screenshot.sh OUT.png [kegui options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-kegui.png}
shift || true
app=${KEGUI_APP:-$root/build/bin/kegui}
KEGUI_SCREENSHOT="$out" KEGUI_SCREENSHOT_DELAY_MS=${KEGUI_SCREENSHOT_DELAY_MS:-1500} \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$app" "$@"
echo "wrote $out"
