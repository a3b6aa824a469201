#!/usr/bin/env bash
# End to end on a real X server: start the program, tab into the number
# fields, type a range, press Enter to run, save through the real save dialog
# and compare the file with the list quorvane-list gives for the same range.
# Usage: save_list.sh QUORVANE QUORVANE_LIST
set -euo pipefail

app=$1
list=$2
# shellcheck source=tests/e2e/driving.sh
source "$(dirname "$0")/driving.sh"
need xvfb-run xvfb
need xdotool xdotool

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$list" --first 7 --last 12 > "$work/expected.txt"

cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
source "$1"
app=$2 work=$3
program_log=$work/app.log
start_program "$app"
focus_main
type_range 7 12
sleep 1

# Save (Alt+V) opens the save dialog with the focus in its file-name field.
xdotool key alt+v
await box_shown || fail "the save dialog did not open"
xdotool windowfocus --sync "$box"
type_file_name "$work/saved.txt"
await test -f "$work/saved.txt" || fail "nothing was saved"
sleep 0.5
close_program
SESSION

on_xvfb "$work/session.sh" "$app" "$work"
cmp "$work/saved.txt" "$work/expected.txt"
echo "saved list matches: $(wc -c < "$work/saved.txt") bytes"
