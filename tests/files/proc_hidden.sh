#!/usr/bin/env bash
# With /proc hidden (an empty tmpfs over it, in a mount namespace of its
# own), an unnamed file cannot be given a name through /proc/self/fd: the
# new file is made under a hidden temporary name beside the target instead,
# and the target is replaced all the same, with nothing left beside it.
# It runs replace_file of the normal build: the sanitizers' run-time cannot
# start with /proc hidden. Needs the superuser, to mount; skipped (77)
# elsewhere, with the reason on its last line.
# Usage: proc_hidden.sh REPLACE_FILE
set -euo pipefail

tool=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "needs the superuser, to mount a file system"
    exit 77
fi
work=$(mktemp -d)
why=$(mktemp)
trap 'rm -rf "$work" "$why"' EXIT

# hidden COMMAND...: COMMAND with /proc hidden.
hidden() {
    unshare --mount --propagation private bash -c 'mount -t tmpfs -o size=4k tmpfs /proc && exec "$@"' bash "$@"
}
if ! hidden test ! -e /proc/self 2>"$why"; then
    echo "cannot hide /proc here: $(head -c 200 "$why")"
    exit 77
fi

printf 'old' >"$work/list.txt"
status=0
printf 'new' | hidden "$tool" "$work/list.txt" || status=$?
failures=0
if [ "$status" -ne 0 ]; then
    echo "FAIL: replace_file ended with status $status"
    failures=$((failures + 1))
fi
if [ "$(cat "$work/list.txt")" != new ]; then
    echo "FAIL: the file holds: $(cat -A "$work/list.txt")"
    failures=$((failures + 1))
fi
left=$(find "$work" -mindepth 1 -printf '%f ')
if [ "$left" != "list.txt " ]; then
    echo "FAIL: the folder holds: $left"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "replaced with /proc hidden, nothing left beside it"
