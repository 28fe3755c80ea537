#!/usr/bin/env bash
# Writes a PNG of the client at work under a virtual X server: the demo
# university in a throw-away folder, logged in, a unit picked and, on
# 科目明細維護, a program chosen, at the window's own size (891 x 783).
# Usage: scripts/screenshot.sh OUT.png [UNIT [PROGRAM]]
#   UNIT is a class's depyr_code (default MAT_115B0001), PROGRAM a program_id
#   of it (default 1150000004).
# Or, for one of the year tools of 課規工具:
#        scripts/screenshot.sh --tool carry|compare|check OUT.png [UNIT]
#   (carry previews MAT_114B0001 into the planning year, compare shows
#   MAT_115B0001 against 114, check lists the findings of SE__115B0001.)
# scripts/screenshot.sh --tools DIR writes all three as DIR/yeartools-*.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app=${KEGUI_SHOT:-$root/build/bin/kegui-shot}
shoot() { xvfb-run -a -s "-screen 0 1280x1024x24" "$app" "$@"; }
if [[ ${1:-} == --tools ]]; then
    dir=${2:-$root/docs}
    for tool in carry compare check; do
        shoot --tool "$tool" "$dir/yeartools-$tool.png"
        echo "wrote $dir/yeartools-$tool.png"
    done
    exit 0
fi
tool=()
if [[ ${1:-} == --tool ]]; then
    tool=(--tool "$2")
    shift 2
fi
out=${1:-kegui.png}
shift || true
shoot "${tool[@]}" "$out" "$@"
echo "wrote $out"
