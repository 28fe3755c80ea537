#!/usr/bin/env bash
# Starts a demo kegui-server on 127.0.0.1:8443 over a fresh demo database
# with a fresh self-signed certificate, and says how to point a client at
# it. Ctrl-C (SIGTERM) stops it. Usage: scripts/serve.sh [DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${KEGUI_BIN:-$root/build/bin}
[ -x "$bin/kegui-server" ] || "$root/scripts/build.sh" "$root/build"
dir=${1:-$(mktemp -d "${TMPDIR:-/tmp}/kegui-serve.XXXXXX")}
mkdir -p "$dir"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
    -subj /CN=localhost -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$dir/server.key" -out "$dir/server.crt" 2>/dev/null
chmod 600 "$dir/server.key"
[ -e "$dir/db/tavo_dbase.db" ] || "$bin/kegui-sql" init "$dir/db" --demo

mkdir -p "$dir/client/Kegui"
cat >"$dir/client/Kegui/kegui.conf" <<CONF
[General]
backend=remote
server_address=127.0.0.1
server_port=8443
server_ca=$dir/server.crt
CONF

cat <<TEXT

Start a client against this server (the accounts and passwords are above):

    XDG_CONFIG_HOME=$dir/client $bin/kegui

or put these lines in ~/.config/Kegui/kegui.conf:

$(sed -n '2,$p' "$dir/client/Kegui/kegui.conf")

The server logs below; Ctrl-C stops it.
TEXT
exec "$bin/kegui-server" --database "$dir/db" --cert "$dir/server.crt" --key "$dir/server.key" \
    --listen 127.0.0.1:8443 --auth local
