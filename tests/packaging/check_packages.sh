#!/usr/bin/env bash
# Makes the Debian packages of a build, checks them with dpkg-deb and lintian,
# installs them into a fresh Debian 12 root and runs the installed programs.
#
# The fresh root is a debootstrap chroot (minbase, the host's apt sources).
# Making it costs a download of the base system, so the bare root is kept as
# a tarball in $KEGUI_ROOT_CACHE (default /var/cache/kegui-tests) and reused
# for a week; the packages that apt fetches into it are kept there too.
# Without root or debootstrap (or when the base system cannot be fetched) the
# packages are unpacked with dpkg-deb and run from there, and the output says
# so.
#
# Usage: check_packages.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kegui-packages.XXXXXX")
root="$work/root"
mounted=()
cleanup() {
    local m
    for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
step_started=$SECONDS
timed() {
    echo "== $1 ($((SECONDS - step_started)) s)"
    step_started=$SECONDS
}

# --- make ------------------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
mapfile -t debs < <(find "$work/out" -maxdepth 1 -name '*.deb' | sort)
[ ${#debs[@]} -gt 0 ] || {
    echo "FAIL: cpack made no package"
    exit 1
}
timed "made ${#debs[@]} packages: $(for d in "${debs[@]}"; do basename "$d"; done | tr '\n' ' ')"

deb_of() {
    local d
    for d in "${debs[@]}"; do
        [ "$(dpkg-deb -f "$d" Package)" = "$1" ] && echo "$d" && return
    done
    return 0
}
client=$(deb_of kegui)
server=$(deb_of kegui-server)
report=$(deb_of kegui-report)
[ -n "$client" ] || fail "no kegui package"
[ -n "$server" ] || echo "(no kegui-server package: the build has no kegui-server)"

# --- dpkg-deb --info / --contents ----------------------------------------------------
# Files a package must hold, by package name.
expected_files() {
    case $1 in
    kegui)
        echo ./usr/bin/kegui ./usr/bin/kegui-sql ./usr/share/kegui/schema.sql \
            ./usr/share/applications/org.kegui.Kegui.desktop \
            ./usr/share/metainfo/org.kegui.Kegui.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/kegui.svg \
            ./usr/share/icons/hicolor/48x48/apps/kegui.png \
            ./usr/share/icons/hicolor/256x256/apps/kegui.png \
            ./usr/share/man/man1/kegui.1.gz ./usr/share/man/man1/kegui-sql.1.gz \
            ./usr/share/doc/kegui/copyright ./usr/share/doc/kegui/changelog.gz
        if [ -d "$source/db/sqlserver" ]; then echo ./usr/share/kegui/sqlserver/; fi
        ;;
    kegui-server)
        echo ./usr/bin/kegui-server ./usr/share/man/man1/kegui-server.1.gz \
            ./usr/share/doc/kegui-server/copyright ./lib/systemd/system/kegui-server.service \
            ./usr/share/doc/kegui-server/examples/kegui-server.conf.example
        ;;
    kegui-report)
        echo ./usr/bin/kegui-report ./usr/share/man/man1/kegui-report.1.gz
        ;;
    esac
}

for deb in "${debs[@]}"; do
    package=$(dpkg-deb -f "$deb" Package)
    info=$(dpkg-deb --info "$deb")
    depends=$(dpkg-deb -f "$deb" Depends)
    # Computed by dpkg-shlibdeps: the C library and, for Qt programs, Qt.
    grep -q 'libc6 (>=' <<<"$depends" || fail "$package: Depends has no computed libc6: $depends"
    grep -q 'libqt6core6' <<<"$depends" || fail "$package: Depends has no computed Qt: $depends"
    grep -q '^ Description: ' <<<"$info" || fail "$package: no description"
    contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
    for file in $(expected_files "$package"); do
        grep -qxF "$file" <<<"$contents" || fail "$package lacks $file"
    done
    # Nothing outside Debian's places (no /usr/local, no /opt, no build paths).
    if grep -E '^\./(usr/local|opt|home|root|tmp)/' <<<"$contents"; then
        fail "$package installs outside Debian's places"
    fi
done
if [ -n "$server" ]; then
    dpkg-deb -f "$server" Depends | grep -q adduser || fail "kegui-server does not depend on adduser"
    dpkg-deb -x "$server" "$work/server"
    unit="$work/server/lib/systemd/system/kegui-server.service"
    # The packaged unit is the repository's with the packaged binary's path.
    diff <(sed 's|^ExecStart=/usr/local/bin/|ExecStart=/usr/bin/|' "$source/packaging/kegui-server.service" |
        grep -v '^#') <(grep -v '^#' "$unit") || fail "the packaged unit differs from packaging/kegui-server.service"
    start=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
    [ -x "$work/server$start" ] || fail "the unit starts $start, which the package does not hold"
fi
timed "dpkg-deb --info/--contents"

# --- lintian and metadata validators ---------------------------------------------
if command -v lintian >/dev/null; then
    lintian --fail-on error --allow-root --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1 ||
        fail "lintian reports errors"
    cat "$work/lintian.log"
else
    fail "lintian is not installed (scripts/setup.sh installs it)"
fi
dpkg-deb -x "$client" "$work/client"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$work/client/usr/share/metainfo/org.kegui.Kegui.metainfo.xml" ||
        fail "AppStream metadata does not validate"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work/client/usr/share/applications/org.kegui.Kegui.desktop" ||
        fail "desktop file does not validate"
fi
timed "lintian and validators"

# --- a fresh Debian 12 root --------------------------------------------------------
cache=${KEGUI_ROOT_CACHE:-/var/cache/kegui-tests}
base="$cache/bookworm-minbase.tar.gz"

host_sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && grep -qw bookworm "$f" && echo "$f"
    done
    return 0
}

make_base() {
    [ -f "$base" ] && [ -z "$(find "$base" -mtime +7)" ] && return 0
    mkdir -p "$cache"
    local fresh="$work/base"
    debootstrap --variant=minbase bookworm "$fresh" >"$work/debootstrap.log" 2>&1 || {
        tail -20 "$work/debootstrap.log"
        return 1
    }
    tar -C "$fresh" -czf "$base.new" . && mv "$base.new" "$base"
    rm -rf "$fresh"
}

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

fresh_root=false
if [ "$(id -u)" -eq 0 ] && command -v debootstrap >/dev/null; then
    if make_base; then
        fresh_root=true
    else
        echo "(could not make a Debian 12 root with debootstrap: running the unpacked packages)"
    fi
else
    echo "(no root or no debootstrap: running the unpacked packages)"
fi

if $fresh_root; then
    mkdir -p "$root"
    tar -C "$root" -xzf "$base"
    timed "fresh root unpacked from $base"
    rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*
    while read -r f; do cp "$f" "$root/etc/apt/sources.list.d/"; done < <(host_sources)
    [ -e "$root/etc/apt/sources.list" ] || cp "$root/etc/apt/sources.list.d/"* "$root/etc/apt/" 2>/dev/null || true
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -p "$cache/archives" "$root/packages"
    cp "$cache/archives/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
    cp "${debs[@]}" "$root/packages/"
    mount -t proc proc "$root/proc" 2>/dev/null && mounted+=("$root/proc")
    in_root apt-get update -qq >"$work/apt.log" 2>&1 || {
        cat "$work/apt.log"
        fail "apt-get update in the fresh root"
    }
    packages=()
    for deb in "${debs[@]}"; do packages+=("/packages/$(basename "$deb")"); done
    in_root apt-get install -y -qq --no-install-recommends -o Dpkg::Options::=--force-unsafe-io "${packages[@]}" >>"$work/apt.log" 2>&1 || {
        tail -30 "$work/apt.log"
        fail "apt-get install of the packages into the fresh root"
    }
    cp "$root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null || true
    timed "installed into the fresh root with apt-get"
    run() { in_root "$@"; }
    prefix=""
else
    for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work/unpacked"; done
    run() { env QT_QPA_PLATFORM=offscreen "$@"; }
    prefix="$work/unpacked"
fi

# --- the installed programs -------------------------------------------------------
version=$(run "$prefix/usr/bin/kegui" --version) || fail "kegui --version"
grep -q "^kegui $(dpkg-deb -f "$client" Version)\$" <<<"$version" ||
    fail "kegui --version says: $version"
echo "kegui --version: $version"

run "$prefix/usr/bin/kegui-sql" init /tmp/kegui-demo --demo --password 'Package-Pass-42' \
    >"$work/init.log" 2>&1 || {
    cat "$work/init.log"
    fail "kegui-sql init"
}
grep -q meiling "$work/init.log" || fail "kegui-sql init listed no demo account"
rows=$(run "$prefix/usr/bin/kegui-sql" /tmp/kegui-demo -e \
    "select ITEM_VALUE from TAVO_DBASE..SUBJSELE_CONFIG where ITEM_NAME='學程課規規劃學年'") ||
    fail "kegui-sql query"
grep -qx '115' <<<"$rows" || fail "the new database's planning year: $rows"
echo "kegui-sql init and a query: ok"

if [ -n "$server" ]; then
    run "$prefix/usr/bin/kegui-server" --help >"$work/server-help.log" 2>&1 || {
        cat "$work/server-help.log"
        fail "kegui-server --help"
    }
    grep -q -- '--database' "$work/server-help.log" || fail "kegui-server --help names no --database"
    echo "kegui-server --help: ok"
    if $fresh_root; then
        # The unit's user (its own name unless it names one), its group and
        # its state folder, made by the package for the dynamic user to take.
        unit="$root/lib/systemd/system/kegui-server.service"
        user=$(sed -n 's/^User=[ ]*//p' "$unit")
        user=${user:-kegui-server}
        group=$(sed -n 's/^Group=[ ]*//p' "$unit")
        group=${group:-$user}
        state=/var/lib/$(sed -n 's/^StateDirectory=[ ]*\([^ ]*\).*/\1/p' "$unit")
        in_root getent passwd "$user" >/dev/null || fail "the system user $user was not made"
        [ "$(in_root id -gn "$user" 2>/dev/null)" = "$group" ] ||
            fail "the system user $user is not in the group $group"
        [ "$(in_root stat -c %U:%G "$state" 2>/dev/null)" = "$user:$group" ] ||
            fail "$state does not belong to $user:$group"
        if find "$root/etc/systemd/system" -name 'kegui*' 2>/dev/null | grep -q .; then
            fail "kegui-server was enabled without the administrator"
        fi
        echo "kegui-server's user $user:$group and $state: ok, not enabled"
    fi
fi
if [ -n "$report" ]; then
    run "$prefix/usr/bin/kegui-report" --help >/dev/null || fail "kegui-report --help"
fi
timed "ran the installed programs ($($fresh_root && echo 'fresh debootstrap root' || echo 'unpacked'))"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "packages ok"
