#!/usr/bin/env bash
# Builds the Debian packages: kegui (the client with kegui-sql), and
# kegui-server and kegui-report when the build has them. Writes them to
# build/packages (or $1) and lists them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/packages}" && cd "${1:-$root/build/packages}" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
rm -f "$out"/*.deb
cpack --config "$root/build/CPackConfig.cmake" -B "$out" >"$out/cpack.log"
rm -rf "$out/_CPack_Packages"
for deb in "$out"/*.deb; do
    echo "$deb"
    dpkg-deb -f "$deb" Package Version Depends | sed 's/^/    /'
done
