#!/usr/bin/env bash
# Builds the Debian package from this build tree and checks it: lintian finds
# no error and no warning; its version is the project's; its dependencies
# resolve and name libcurl4 (which the network module needs); it unpacks the window program,
# quorvane-list and its network module, the manual beside
# the real executable, the compressed manual pages, the copyright file and
# changelog, the icon, the desktop entry and the AppStream metadata (valid as
# an installed tree); the unpacked window comes up, quorvane-list prints
# the default list without libcurl among its libraries, and --check finds its
# module and asks a web server of the test's own on 127.0.0.1
# (tests/cli/check_server.py). Under CI (CI=true, as root) it is also installed on the
# machine with apt-get, checked there (man finds the manual pages), and
# removed again.
# Usage: package_test.sh BUILD_DIR EXPECTED_DEFAULT_LIST VERSION CHECK_SERVER
set -euo pipefail

build_dir=$1
expected=$2
version=$3
check_server=$4
skip() { echo "SKIP: $*"; exit 77; }

command -v dpkg-deb >/dev/null || skip "not a Debian system (no dpkg-deb)"
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps missing (package dpkg-dev)"
command -v lintian >/dev/null || skip "lintian missing"
command -v appstreamcli >/dev/null || skip "appstreamcli missing (package appstream)"
[ "$(id -u)" -eq 0 ] || skip "needs root to check the package with apt-get"

work=$(mktemp -d)
server_pid=
trap 'rm -rf "$work"; [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/quorvane_*.deb)
echo "built $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "package version is not $version"; exit 1; }
# The description's lines begin with text, not with list separators.
if dpkg-deb -f "$deb" Description | grep -nE '^ ?;'; then echo "stray ';' in the description"; exit 1; fi

# Root is told that lintian would rather not run as root; that line is no finding.
status=0
report=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || { echo "lintian: errors or warnings (status $status)"; exit 1; }
echo "lintian: no error, no warning"

# The network module, in the program's private folder for libraries.
module=$(dpkg-deb -c "$deb" | sed -n 's|^.* \./\(.*/quorvane-net\.so\)$|/\1|p')
[ -n "$module" ] || { echo "no network module in the package"; exit 1; }
echo "network module: $module"

echo "dependencies:"; dpkg-deb -f "$deb" Depends
# quorvane-list asks servers through libcurl.
dpkg-deb -f "$deb" Depends | grep -qE '(^|, )libcurl4( |,|$)' || { echo "the package does not depend on libcurl4"; exit 1; }
apt-get install --simulate -qq "$deb" >/dev/null

check_tree() { # ROOT: checks an installed or unpacked tree
    local root=$1
    local exe
    exe=$(readlink -f "$root/usr/bin/quorvane")
    [ -x "$exe" ] || { echo "no window program behind $root/usr/bin/quorvane"; return 1; }
    [ -f "$(dirname "$exe")/readme.txt" ] || { echo "no manual beside $exe"; return 1; }
    [ -f "$root/usr/share/applications/org.example.quorvane.desktop" ] || { echo "no desktop entry"; return 1; }
    [ -f "$root/usr/share/metainfo/org.example.quorvane.metainfo.xml" ] || { echo "no AppStream metadata"; return 1; }
    [ -f "$root/usr/share/doc/quorvane/copyright" ] || { echo "no copyright file"; return 1; }
    zcat "$root/usr/share/doc/quorvane/changelog.gz" | head -n 1 | grep -qF "quorvane ($version)" ||
        { echo "the changelog does not begin with $version"; return 1; }
    local page
    for page in quorvane quorvane-list; do
        zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1 | grep -qF "$version" ||
            { echo "no manual page $page(1) of version $version"; return 1; }
    done
    [ -f "$root/usr/share/bash-completion/completions/quorvane-list" ] || { echo "no bash completion"; return 1; }
    [ -f "$root/usr/share/zsh/vendor-completions/_quorvane-list" ] || { echo "no zsh completion"; return 1; }
    [ -f "$root/usr/share/icons/hicolor/32x32/apps/quorvane.png" ] || { echo "no 32 px icon"; return 1; }
    [ -f "$root/usr/share/icons/hicolor/16x16/apps/quorvane.png" ] || { echo "no 16 px icon"; return 1; }
    cmp <("$root/usr/bin/quorvane-list") "$expected" || { echo "quorvane-list printed another list"; return 1; }
    # The program maps libcurl only through its module, which --check finds.
    if readelf -d "$root/usr/bin/quorvane-list" | grep -F 'libcurl'; then
        echo "quorvane-list itself needs libcurl"
        return 1
    fi
    local series=http://127.0.0.1:$server_port/series/3/2/ checked
    checked=$(env -u http_proxy -u HTTP_PROXY -u all_proxy -u ALL_PROXY \
        "$root/usr/bin/quorvane-list" --check --lf --base="$series" --last=4 2>"$work/said") ||
        { echo "quorvane-list --check failed:"; cat "$work/said"; return 1; }
    [ "$checked" = "${series}img1_qtr.jpg"$'\n'"${series}img3_qtr.jpg" ] ||
        { echo "quorvane-list --check kept another list:"; echo "$checked"; return 1; }

    # The window comes up and keeps running until it is stopped.
    local status=0
    QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/quorvane" 2>/dev/null || status=$?
    [ "$status" -eq 124 ] || { echo "the window program ended early with status $status"; return 1; }
}

# The web server for --check, on free ports of 127.0.0.1; its first line names them
# ("http PORT ftp PORT"). It ends when its standard input closes (with this script), or
# after its lifetime.
mkfifo "$work/commands" "$work/ports"
python3 "$check_server" --lifetime 600 <"$work/commands" >"$work/ports" &
server_pid=$!
# shellcheck disable=SC2034 # held open for the life of the script
exec {server_commands}>"$work/commands"
read -r _ server_port _ <"$work/ports" || { echo "the test server did not start"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root"
appstreamcli validate-tree --no-net "$work/root" >/dev/null || { appstreamcli validate-tree --no-net "$work/root"; exit 1; }
echo "unpacked package: ok"

if [ "${CI:-}" = true ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
    check_tree ""
    for page in quorvane quorvane-list; do
        [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || { echo "man does not find $page(1)"; exit 1; }
    done
    # An interactive bash of a new user (whose .bashrc loads bash-completion)
    # finds the installed completion on first use.
    bash --rcfile /etc/skel/.bashrc -i -c '_completion_loader quorvane-list; complete -p quorvane-list' \
        </dev/null 2>/dev/null | grep -q -- '-F _quorvane_list' || { echo "bash -i does not complete quorvane-list"; exit 1; }
    echo "installed package: ok"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvane >/dev/null
    for path in /usr/bin/quorvane /usr/bin/quorvane-list /usr/lib/quorvane "$(dirname "$module")" \
        /usr/share/applications/org.example.quorvane.desktop /usr/share/man/man1/quorvane.1.gz \
        /usr/share/bash-completion/completions/quorvane-list; do
        [ ! -e "$path" ] || { echo "$path is still there after removal"; exit 1; }
    done
    echo "removed cleanly: ok"
fi
