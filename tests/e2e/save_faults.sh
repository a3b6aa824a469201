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
skip() { echo "SKIP: $*"; exit 77; }
command -v xvfb-run >/dev/null || skip "xvfb-run missing (package xvfb)"
command -v xdotool >/dev/null || skip "xdotool missing (package xdotool)"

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
work=$1 list=$2
shift 2
# The X server's key, readable by whichever user runs the program.
install -m 644 "$XAUTHORITY" "$work/xauthority"
export XAUTHORITY="$work/xauthority"
"$@" "$work/quorvane" 2>"$work/app.log" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
known=()
# The id of a new window whose name matches NAME (one not in `known`).
wait_for() {
    local id=
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vxF -f <(printf '%s\n' "${known[@]}") | head -n 1 || true)
        [ -n "$id" ] && break
        kill -0 $pid 2>/dev/null || { echo "the program ended" >&2; exit 1; }
        sleep 0.1
    done
    [ -n "$id" ] || { echo "no window '$1' opened" >&2; exit 1; }
    echo "$id"
}

main=$(xdotool search --sync --onlyvisible --name '^Quorvane$' | head -n 1)
known+=("$main")
xdotool windowfocus --sync "$main"
sleep 0.5
xdotool key --delay 50 Tab Tab Tab
xdotool type --delay 50 1
xdotool key --delay 50 Tab Tab
xdotool type --delay 50 600
xdotool key Return
sleep 1

xdotool key alt+v
dialog=$(wait_for '.')
known+=("$dialog")
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --delay 20 "$list"
xdotool key Return
# The dialog asks before it replaces the existing file.
question=$(wait_for '.')
xdotool windowfocus --sync "$question"
sleep 0.3
xdotool key y

box=$(wait_for '^Quorvane$')
xdotool windowfocus --sync "$box"
sleep 0.3
xdotool key Return
sleep 0.5
kill -0 $pid 2>/dev/null || { echo "the program ended after the error box"; exit 1; }
xdotool windowfocus --sync "$main"
xdotool key alt+c
for _ in $(seq 50); do
    if ! kill -0 $pid 2>/dev/null; then
        trap - EXIT
        status=0
        wait $pid || status=$?
        [ $status -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
        exit 0
    fi
    sleep 0.2
done
echo "the program did not end after Close"
exit 1
SESSION

# CASE FOLDER DRIVER_AS...: saves over FOLDER/list.txt and checks the outcome.
check() {
    local case=$1 folder=$2
    shift 2
    echo "== $case"
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$work" "$folder/list.txt" "$@" ||
        { echo "$case: the program said:"; tail -n 20 "$work/app.log"; exit 1; }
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
