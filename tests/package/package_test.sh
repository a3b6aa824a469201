#!/usr/bin/env bash
# Builds the Debian package from this build tree and checks it: its
# dependencies resolve, it unpacks the window program, quorvane-list, the
# manual beside the real executable, the icon and the desktop entry; the
# unpacked window comes up and quorvane-list prints the default list. Under CI
# (CI=true, as root) it is also installed on the machine with apt-get,
# checked there, and removed again.
# Usage: package_test.sh BUILD_DIR EXPECTED_DEFAULT_LIST
set -euo pipefail

build_dir=$1
expected=$2
skip() { echo "SKIP: $*"; exit 77; }

command -v dpkg-deb >/dev/null || skip "not a Debian system (no dpkg-deb)"
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps missing (package dpkg-dev)"
[ "$(id -u)" -eq 0 ] || skip "needs root to check the package with apt-get"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/quorvane_*.deb)
echo "built $(basename "$deb")"

echo "dependencies:"; dpkg-deb -f "$deb" Depends
apt-get install --simulate -qq "$deb" >/dev/null

check_tree() { # ROOT: checks an installed or unpacked tree
    local root=$1
    local exe
    exe=$(readlink -f "$root/usr/bin/quorvane")
    [ -x "$exe" ] || { echo "no window program behind $root/usr/bin/quorvane"; return 1; }
    [ -f "$(dirname "$exe")/readme.txt" ] || { echo "no manual beside $exe"; return 1; }
    [ -f "$root/usr/share/applications/quorvane.desktop" ] || { echo "no desktop entry"; return 1; }
    [ -f "$root/usr/share/icons/hicolor/32x32/apps/quorvane.png" ] || { echo "no 32 px icon"; return 1; }
    [ -f "$root/usr/share/icons/hicolor/16x16/apps/quorvane.png" ] || { echo "no 16 px icon"; return 1; }
    cmp <("$root/usr/bin/quorvane-list") "$expected" || { echo "quorvane-list printed another list"; return 1; }

    # The window comes up and keeps running until it is stopped.
    local status=0
    QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/quorvane" 2>/dev/null || status=$?
    [ "$status" -eq 124 ] || { echo "the window program ended early with status $status"; return 1; }
}

dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root"
echo "unpacked package: ok"

if [ "${CI:-}" = true ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
    check_tree ""
    echo "installed package: ok"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvane >/dev/null
    for path in /usr/bin/quorvane /usr/bin/quorvane-list /usr/lib/quorvane /usr/share/applications/quorvane.desktop; do
        [ ! -e "$path" ] || { echo "$path is still there after removal"; exit 1; }
    done
    echo "removed cleanly: ok"
fi
