#!/usr/bin/env bash
# End to end on a real X server: saves that fail for real, over an existing
# 3,001-byte list. Each time the program must show "Failed to Save Stream."
# in its error box, go on running, close normally (status 0), and leave the
# old list exactly as it was, with nothing else beside it.
#   size-limit: the program runs under `ulimit -f 4`, with the signal for
#       that limit in its default state, as a shell gives it;
#   full-disk:  the list lies in a folder of a small tmpfs that is full, a
#       folder that the program, run as the user nobody, may not write (so
#       the file is written in place). Mounting takes the superuser: skipped
#       elsewhere.
# Usage: save_faults.sh QUORVANE
set -euo pipefail

app=$1
# shellcheck source=tests/e2e/driving.sh
source "$(dirname "$0")/driving.sh"
need xvfb-run xvfb
need xdotool xdotool

work=$(mktemp -d)
cleanup() {
    if mountpoint -q "$work/disk" 2>/dev/null; then umount -l "$work/disk"; fi
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
# A copy that the user nobody can run wherever the build tree lies.
install -m 755 "$app" "$work/quorvane"
head -c 3001 /dev/urandom | base64 -w 0 | head -c 3001 > "$work/old.txt"

# Runs one session: DRIVER_AS (a command prefix) starts the program, which
# makes the list 1..600 (about 30 KB) and saves it over LIST.
cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
source "$1"
work=$2 list=$3
shift 3
# The X server's key, readable by whichever user runs the program.
install -m 644 "$XAUTHORITY" "$work/xauthority"
export XAUTHORITY="$work/xauthority"
program_log=$work/app.log
start_program "$@" "$work/quorvane"
known=("$main")
# wait_for NAME: prints the id of a new window whose name matches NAME (one
# not in `known`) once there is one; fails when none comes within 10 s or
# the program ends first.
wait_for() {
    local id=
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vxF -f <(printf '%s\n' "${known[@]}") | head -n 1 || true)
        [ -n "$id" ] && break
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    [ -n "$id" ] || return 1
    echo "$id"
}

focus_main
type_range 1 600
sleep 1

xdotool key alt+v
dialog=$(wait_for '.') || fail "the save dialog did not open"
known+=("$dialog")
xdotool windowfocus --sync "$dialog"
type_file_name "$list"
# The dialog asks before it replaces the existing file.
question=$(wait_for '.') || fail "no question whether to replace the file"
xdotool windowfocus --sync "$question"
sleep 0.3
xdotool key y

box=$(wait_for '^Quorvane$') || fail "no error box"
xdotool windowfocus --sync "$box"
sleep 0.3
xdotool key Return
sleep 0.5
! program_ended || fail "the program ended after the error box"
close_program
[ "$status" -eq 0 ] || fail "the program $(ending "$status")"
SESSION

# CASE FOLDER DRIVER_AS...: saves over FOLDER/list.txt and checks the outcome.
check() {
    local case=$1 folder=$2
    shift 2
    echo "== $case"
    on_xvfb "$work/session.sh" "$work" "$folder/list.txt" "$@" || exit 1
    cmp "$folder/list.txt" "$work/old.txt" || { echo "$case: the old list was changed"; exit 1; }
    [ "$(ls -A "$folder")" = list.txt ] || { echo "$case: left behind: $(ls -A "$folder")"; exit 1; }
    echo "$case: error shown, the old list kept"
}

mkdir -m 755 "$work/lists"
cp "$work/old.txt" "$work/lists/list.txt"
# shellcheck disable=SC2016 # expanded by the inner shell
check size-limit "$work/lists" bash -c 'ulimit -f 4 && exec env --default-signal=XFSZ "$0" "$@"'

[ "$(id -u)" -eq 0 ] || skip "full-disk: mounting a small tmpfs takes the superuser"
mkdir "$work/disk" "$work/home"
chown nobody "$work/home"
mount -t tmpfs -o size=64k,mode=755 tmpfs "$work/disk" || skip "full-disk: the tmpfs mount was refused"
mkdir "$work/disk/lists"
cp "$work/old.txt" "$work/disk/lists/list.txt"
chmod 666 "$work/disk/lists/list.txt"
chmod 555 "$work/disk/lists"
dd if=/dev/zero of="$work/disk/filler" bs=4k 2>/dev/null || true # until the disk is full
check full-disk "$work/disk/lists" setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/home"
