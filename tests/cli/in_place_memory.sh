#!/usr/bin/env bash
# quorvane-list --check writing a file in place costs no more memory than
# writing it anew: the list is made in a temporary file, never held. As the
# user nobody, on root's 0666 file in a sticky folder (so the file is
# written in place), under `ulimit -v`, against the tests' own web server on
# 127.0.0.1: a list of 3,000 long addresses (16 KB each, 48 MB in all) must
# be written in place under the least address-space limit (to 8 MiB, plus
# 16 MiB of room) with which the same list is written to a new file. A list
# held in memory would need 48 MB more than that.
# The sanitizers' run-time cannot start under such a limit, so this runs in
# the normal build only.
# Usage: in_place_memory.sh QUORVANE_LIST
set -euo pipefail

program=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: running as nobody takes the superuser"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: the test server needs python3"; exit 77; }

# Nothing but 127.0.0.1 is asked: no proxy from the environment.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1

work=$(mktemp -d)
coproc SERVER { exec python3 "$root/tests/cli/check_server.py" --lifetime 600 2>/dev/null; }
# shellcheck disable=SC2153 # SERVER_PID is set by coproc
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3>&"${SERVER[1]}" 4<&"${SERVER[0]}"
read -r -t 30 _ port _ <&4 || { echo "the test server did not start"; exit 1; }

# A copy that nobody may run wherever the build tree lies, with the network
# module where it looks for it (../lib from the program's folder).
chmod 755 "$work"
mkdir -m 1777 "$work/tmp" "$work/sticky"
mkdir -p "$work/build/cli"
cp "$program" "$work/build/cli/"
cp -r "$(dirname "$program")/../lib" "$work/build/lib"
list="$work/build/cli/$(basename "$program")"

# 3,000 addresses of 16 KB that exist (the last part, p1.png, says so).
pattern="http://127.0.0.1:$port/series/1/-/x[1-3000]/$(head -c 16000 /dev/zero | tr '\0' a)/p1.png"
expected_lines=3000

# as_nobody LIMIT_KIB OUTPUT: the checked list into OUTPUT under `ulimit -v`.
# shellcheck disable=SC2016 # expanded by the inner shell
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups env TMPDIR="$work/tmp" \
        bash -c 'ulimit -v "$1" && exec "$2" --check --jobs 4 --lf "$3" -o "$4"' bash "$1" "$list" "$pattern" "$2"
}

# The least address space, to 8 MiB, with which the list is written to a
# new file: the normal way's own need.
low=32768 high=1048576
as_nobody "$high" "$work/tmp/probe.txt" 2>"$work/err.txt" ||
    { echo "FAIL: the list could not be written anew under 1 GiB: $(head -c 300 "$work/err.txt")"; exit 1; }
while [ $((high - low)) -gt 8192 ]; do
    middle=$(((low + high) / 2))
    if as_nobody "$middle" "$work/tmp/probe.txt" 2>/dev/null; then high=$middle; else low=$middle; fi
done
rm -f "$work/tmp/probe.txt"
limit_kib=$((high + 16384))
echo "address-space limit: $limit_kib KiB"

printf 'old list\n' >"$work/sticky/list.txt"
chmod 666 "$work/sticky/list.txt"
inode=$(stat -c %i "$work/sticky/list.txt")
status=0
as_nobody "$limit_kib" "$work/sticky/list.txt" 2>"$work/err.txt" || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: written in place under the same limit, it exited with status $status: $(head -c 500 "$work/err.txt")"
    exit 1
fi
lines=$(wc -l <"$work/sticky/list.txt")
[ "$lines" -eq "$expected_lines" ] || { echo "FAIL: $lines lines, not $expected_lines"; exit 1; }
[ "$(stat -c %i "$work/sticky/list.txt")" = "$inode" ] || { echo "FAIL: the file was replaced, not written in place"; exit 1; }
[ -z "$(ls -A "$work/tmp")" ] || { echo "FAIL: left in the temporary folder: $(ls -A "$work/tmp")"; exit 1; }
echo "written in place under the limit that writing it anew needs"
