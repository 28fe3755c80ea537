#!/usr/bin/env bash
# Installs what Kegui needs to build, test and run, from Debian packages.
# Does nothing when everything is present.
set -euo pipefail

packages=(g++ make cmake ninja-build qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc
    libsqlite3-dev libsodium-dev unixodbc unixodbc-dev tdsodbc libsqliteodbc xvfb xauth
    fonts-arphic-uming fonts-arphic-ukai fonts-noto-cjk poppler-utils libbenchmark-dev
    clang-format libcurl4-openssl-dev openssl libxlsxwriter-dev unzip dpkg-dev file help2man
    lintian debootstrap appstream desktop-file-utils)
# The IMAP login test runs a private Dovecot. Installing dovecot-imapd also
# sets up a system IMAP service, so it is installed only on CI; elsewhere the
# test says it was skipped.
[ "${CI:-}" = "true" ] && packages+=(dovecot-imapd)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Services that packages bring (Dovecot's) are not started during the install.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
