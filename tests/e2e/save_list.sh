#!/usr/bin/env bash
# End to end on a real X server: start the program, tab into the number
# fields, type a range, press Enter to run, save through the real save dialog
# and compare the file with the list quorvane-list gives for the same range.
# Usage: save_list.sh QUORVANE QUORVANE_LIST
set -euo pipefail

app=$1
list=$2
skip() { echo "SKIP: $*"; exit 77; }
command -v xvfb-run >/dev/null || skip "xvfb-run missing (package xvfb)"
command -v xdotool >/dev/null || skip "xdotool missing (package xdotool)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$list" --first 7 --last 12 > "$work/expected.txt"

cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
app=$1 work=$2
"$app" 2>"$work/app.log" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

main=$(xdotool search --sync --onlyvisible --name '^Quorvane$' | head -n 1)
xdotool windowfocus --sync "$main"
sleep 0.5

# The focus starts in the results pane: Tab, Tab, Tab reaches the first
# number, whose text is selected on the way in; Tab, Tab the last number.
xdotool key --delay 50 Tab Tab Tab
xdotool type --delay 50 7
xdotool key --delay 50 Tab Tab
xdotool type --delay 50 12
xdotool key Return
sleep 1

# Save (Alt+V) opens the save dialog with the focus in its file-name field.
xdotool key alt+v
for _ in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -v "^$main$" | head -n 1 || true)
    [ -n "$dialog" ] && break
    sleep 0.2
done
[ -n "$dialog" ] || { echo "the save dialog did not open"; exit 1; }
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --delay 20 "$work/saved.txt"
xdotool key Return

for _ in $(seq 50); do
    [ -f "$work/saved.txt" ] && break
    sleep 0.2
done
sleep 0.5
xdotool windowfocus --sync "$main"
xdotool key alt+c
for _ in $(seq 50); do
    kill -0 $pid 2>/dev/null || exit 0
    sleep 0.2
done
echo "the program did not end after Close"
exit 1
SESSION

xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$app" "$work"
[ -f "$work/saved.txt" ] || { echo "nothing was saved"; exit 1; }
cmp "$work/saved.txt" "$work/expected.txt"
echo "saved list matches: $(wc -c < "$work/saved.txt") bytes"
