#!/usr/bin/env bash
# quorvane-list -o with the targets a shell hands it, under the shell's own
# redirections: standard output by its names (-, /dev/stdout, /dev/fd/N,
# /proc/self/fd/N) appended to, written after what the shell wrote before,
# cut, or piped; a descriptor open for reading only; a descriptor whose file
# was removed, behind a link of the test's own and, as root in a private
# mount namespace, behind /dev/stdout itself; a pipe (FIFO) that a program
# reads, one whose reader comes late, which is waited for as the shell waits,
# and one that nothing reads, whose wait a signal ends.
# Usage: redirections.sh QUORVANE_LIST
set -euo pipefail

list=$(realpath "$1")
# shellcheck source=tests/support/ending.sh
source "$(dirname "$0")/../support/ending.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# The test's own output, where run says what went wrong whatever the
# streams of the run it speaks of.
exec 9>&1
# run STATUS ARGUMENTS...: runs quorvane-list with ARGUMENTS, its streams as
# the caller redirects them, for at most 120 s. Unless it exits with STATUS,
# it fails the test, saying how the run ended and after how long, and
# returns 1 (a run that must succeed then ends the test, under set -e).
run() {
    local want=$1 start=$EPOCHREALTIME status=0 how
    shift
    timeout 120 "$list" "$@" 9>&- || status=$?
    [ "$status" -ne "$want" ] || return 0
    how=$(ending "$status")
    [ "$status" -ne 124 ] || how="was stopped by timeout"
    fail "quorvane-list $*: $how after $(seconds_since "$start"), not with status $want" >&9
    return 1
}
# same FILE EXPECTED WHAT: FILE holds exactly what EXPECTED holds.
same() {
    if ! cmp -s "$1" "$2"; then
        fail "$3"
        diff <(cat -A "$2") <(cat -A "$1") | head -n 10 || true
    fi
}
# only NAME...: the test folder holds these names and nothing else.
only() {
    local want have
    want=$(printf '%s\n' "$@" | sort)
    have=$(find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
    [ "$have" = "$want" ] || fail "the folder holds: $(echo "$have" | tr '\n' ' ')"
}

run 0 --last 2 --lf >two.txt
{
    printf 'earlier\n'
    cat two.txt
} >appended.txt

echo "== -o - is standard output"
run 0 --last 2 --lf -o - >out.txt
same out.txt two.txt "-o - did not write to standard output"
[ ! -e ./- ] || fail "-o - made a file named '-'"
rm -f ./- out.txt

echo "== appended to with >>: the earlier lines stay"
for name in /dev/stdout /dev/fd/1 /proc/self/fd/1; do
    printf 'earlier\n' >log.txt
    run 0 --last 2 --lf -o "$name" >>log.txt
    same log.txt appended.txt "-o $name >> log.txt"
done
printf 'earlier\n' >log.txt
run 0 --last 2 --lf -o /dev/fd/3 3>>log.txt
same log.txt appended.txt "-o /dev/fd/3 3>> log.txt"

echo "== after what the shell wrote before, and before what it writes after"
{
    printf 'first\n'
    run 0 --last 2 --lf -o /dev/stdout
    printf 'last\n'
} >log.txt
{
    printf 'first\n'
    cat two.txt
    printf 'last\n'
} >expected.txt
same log.txt expected.txt "-o /dev/stdout inside { ...; } > log.txt"

echo "== cut by > and piped"
for _ in $(seq 50); do printf 'an older and longer list\n'; done >log.txt
run 0 --last 2 --lf -o /dev/stdout >log.txt
same log.txt two.txt "-o /dev/stdout > log.txt"
run 0 --last 2 --lf -o /dev/stdout | cat >piped.txt
same piped.txt two.txt "-o /dev/stdout | cat"
only appended.txt expected.txt log.txt piped.txt two.txt
rm -f expected.txt log.txt piped.txt

echo "== a descriptor open for reading only: refused before anything is written"
cp two.txt input.txt
run 1 --last 2 -o /dev/stdin <input.txt 2>err.txt || true # what it said is checked all the same
grep -qxF "quorvane-list: cannot create /dev/stdin: Bad file descriptor" err.txt ||
    fail "-o /dev/stdin said: $(cat err.txt)"
same input.txt two.txt "-o /dev/stdin changed the file it reads"
rm -f input.txt err.txt

echo "== a closed descriptor: refused, and nothing made in its place"
run 1 --last 2 -o /dev/stdout >&- 2>err.txt || true
grep -qxF "quorvane-list: cannot create /dev/stdout: Bad file descriptor" err.txt ||
    fail "-o /dev/stdout >&- said: $(cat err.txt)"
rm -f err.txt

echo "== a removed file behind the descriptor, through a link to it"
ln -s /proc/self/fd/1 out
exec 7>removed.txt
rm removed.txt
run 0 --last 2 --lf -o out >&7
[ -L out ] || fail "the link 'out' to the descriptor was replaced"
same /dev/fd/7 two.txt "the removed file did not get the list"
exec 7>&-
only appended.txt out two.txt
rm out

echo "== a pipe (FIFO) that a program reads"
mkfifo fifo
cat fifo >got.txt &
reader=$!
run 0 --last 2 --lf -o fifo
wait "$reader"
same got.txt two.txt "the FIFO's reader did not get the list"
[ -p fifo ] || fail "the FIFO was replaced"

# waiting PID: prints the program that `timeout` started as PID once it
# waits in the open of a FIFO for its reader; fails after 10 s.
waiting() {
    local program
    for _ in $(seq 1000); do
        program=$(cat "/proc/$1/task/$1/children" 2>/dev/null) || true
        program=${program%% *}
        if [ -n "$program" ] && [ "$(cat "/proc/$program/wchan" 2>/dev/null)" = wait_for_partner ]; then
            echo "$program"
            return 0
        fi
        sleep 0.01
    done
    return 1
}

echo "== a pipe (FIFO) whose reader comes late: waited for, as > fifo waits"
rm -f got.txt
timeout 120 "$list" --last 2 --lf -o fifo 9>&- &
writer=$!
# No reader can wait for a writer that is gone.
if waiting "$writer" >/dev/null; then cat fifo >got.txt; else fail "-o FIFO did not wait for its reader"; fi
status=0
wait "$writer" || status=$?
[ "$status" -eq 0 ] || fail "-o FIFO with a late reader $(ending "$status")"
same got.txt two.txt "the late reader did not get the list"

echo "== a pipe (FIFO) that nothing reads: a signal ends the wait, and leaves nothing"
timeout 120 "$list" --last 2 -o fifo 2>err.txt 9>&- &
writer=$!
if program=$(waiting "$writer"); then
    kill -TERM "$program"
else
    fail "-o FIFO did not wait for its reader"
    kill -TERM "$writer" 2>/dev/null || true
fi
status=0
wait "$writer" || status=$?
[ "$status" -eq 143 ] || fail "-o FIFO waiting, then SIGTERM: it $(ending "$status"), not ended by SIGTERM"
[ ! -s err.txt ] || fail "-o FIFO waiting, then SIGTERM, said: $(cat err.txt)"
[ -p fifo ] || fail "the FIFO was replaced"
rm -f fifo got.txt err.txt

echo "== /dev/stdout itself, a removed file behind it, in a private mount namespace"
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
    echo "skipped: a private mount namespace takes the superuser"
else
    # A /dev of its own in the namespace, with its /dev/stdout, so that the
    # system's own is never at stake.
    status=0
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount --propagation private bash -c '
        set -eu
        mount -t tmpfs -o size=1m tmpfs /dev
        ln -s /proc/self/fd/1 /dev/stdout
        exec 7>"$2/removed.txt"
        rm "$2/removed.txt"
        "$1" --last 2 --lf -o /dev/stdout >&7
        cat /proc/self/fd/7 >"$2/through.txt"
        [ -L /dev/stdout ] && [ "$(readlink /dev/stdout)" = /proc/self/fd/1 ]
    ' bash "$list" "$work" || status=$?
    [ "$status" -eq 0 ] || fail "/dev/stdout was replaced, or the run failed: the namespace's shell $(ending "$status")"
    same through.txt two.txt "the removed file behind /dev/stdout did not get the list"
    rm -f through.txt
fi
only appended.txt two.txt

[ "$failures" -eq 0 ] || exit 1
echo "every target written as it should be"
