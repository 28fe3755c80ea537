#!/usr/bin/env bash
# Writes a PNG of the client at work under a virtual X server: the demo
# university in a throw-away folder, logged in, a unit picked and, on
# 科目明細維護, a program chosen, at the window's own size (891 x 783).
# Usage: scripts/screenshot.sh OUT.png [UNIT [PROGRAM]]
#   UNIT is a class's depyr_code (default MAT_115B0001), PROGRAM a program_id
#   of it (default 1150000004).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-kegui.png}
shift || true
app=${KEGUI_SHOT:-$root/build/bin/kegui-shot}
xvfb-run -a -s "-screen 0 1280x1024x24" "$app" "$out" "$@"
echo "wrote $out"
