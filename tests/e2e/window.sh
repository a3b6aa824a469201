#!/usr/bin/env bash
# The window as people use it, on a real X server (Xvfb): with the mouse,
# with keys sent to whatever X gives them to, and without the test giving
# the window the focus. DISPLAY_KIND is "bare" (no window manager: nothing
# focuses a new window, and nothing gives the focus back when a dialog
# closes) or "openbox" (a real window manager, started here).
# Each case starts the program afresh and checks that it ends with status 0.
# xwininfo and xprop come with the package x11-utils.
# Usage: window.sh bare|openbox QUORVANE WM_DELETE
set -euo pipefail

kind=$1
app=$2
wm_delete=$3
# shellcheck source=tests/e2e/driving.sh
source "$(dirname "$0")/driving.sh"
need xvfb-run xvfb
need xdotool xdotool
need xwininfo x11-utils
[ "$kind" = bare ] || need openbox openbox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
source "$1"
kind=$2 app=$3 wm_delete=$4 work=$5
program_log=$work/app.log

fail() { echo "FAIL ($kind, $case): $*"; exit 1; }

if [ "$kind" = openbox ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi

# The window's place on the screen (xdotool's own figures are off by the
# frame under a window manager): sets left, top, width and height.
window_geometry() {
    local info
    info=$(xwininfo -id "$main")
    left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/^ *Width: *//p' <<<"$info")
    height=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# Starts the program (with a stack of KIB kibibytes when given, as `ulimit
# -s KIB` sets it) and waits for its window; sets pid, main, and x0/y0, the
# screen position of the window's panel (below the menu bar), from which the
# controls are placed as the window lays them out.
start() {
    if [ $# -gt 0 ]; then
        start_program bash -c 'ulimit -s "$1" && exec "$2"' stack "$1" "$app"
    else
        start_program "$app"
    fi
    sleep 0.5
    window_geometry
    x0=$left
    y0=$((top + height - 386)) # the panel and the pane take 386 pixels under the menu bar
}
click_at() { xdotool mousemove --sync "$1" "$2" click 1; }
click_close_button() { click_at $((x0 + 581)) $((y0 + 108)); } # Close, and Stop in its place
click_start_button() { click_at $((x0 + 581)) $((y0 + 28)); }

# Waits until the program has ended and checks its exit status.
ends_with_zero() {
    wait_for_end "the program did not end"
    [ "$status" -eq 0 ] || fail "the program $(ending "$status")"
}

# A run long enough to need Stop: the last number becomes 100000000, typed
# into its field after a click into it.
long_run_fields() {
    click_at $((x0 + 300)) $((y0 + 74))
    xdotool key ctrl+a
    xdotool type --delay 30 100000000
}

# range_fields FIRST LAST: types the two numbers into their fields, each
# after a click into it.
range_fields() {
    click_at $((x0 + 300)) $((y0 + 50))
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
    click_at $((x0 + 300)) $((y0 + 74))
    xdotool key ctrl+a
    xdotool type --delay 30 "$2"
}

# Presses Return on each box that shows, until none has shown for a second;
# fails when none showed at all.
close_boxes() {
    await box_shown || fail "$1"
    local quiet=0
    while [ "$quiet" -lt 5 ]; do
        if box_shown; then
            sleep 0.3
            xdotool key Return
            quiet=0
        else
            quiet=$((quiet + 1))
        fi
        sleep 0.2
    done
}

# Checks that the box shown (box) stands centred on the screen, its frame
# included.
box_centred() {
    centred_on_screen "$box" || fail "$1 at $frame with its frame, not centred on 1024x768"
}

case=close
# The window stands centred on the screen by the frame it has (none on a
# bare display, openbox's). The first thing done is a click on Close, on a
# window nothing focused.
start
centred_on_screen "$main" || fail "the window at $frame with its frame, not centred on 1024x768"
click_close_button
ends_with_zero

case=esc
# A run started with a click stops on Esc. It then places more lines than
# the results pane holds, so the error box shows; Enter closes it and
# Alt+C closes the window.
start
long_run_fields
click_start_button
sleep 1
xdotool key Escape
await box_shown || fail "Esc did not stop the run"
sleep 0.3
xdotool key Return
sleep 0.5
xdotool key alt+c
ends_with_zero

case=save
# After the save dialog closes, Alt+C reaches the window.
start
click_at $((x0 + 300)) $((y0 + 250)) # into the results pane
xdotool key alt+v
await box_shown || fail "the save dialog did not open"
type_file_name "$work/saved.txt"
await test -f "$work/saved.txt" || fail "nothing was saved"
sleep 0.5
xdotool key alt+c
ends_with_zero

case=wm-close
# Closing the window from the window manager during a run: the window stays
# until the run has ended (here by Stop, then the error box), then the
# program ends with 0.
start
long_run_fields
click_start_button
sleep 1
if [ "$kind" = openbox ]; then
    # The close button at the right end of openbox's title bar.
    click_at $((left + width - 10)) $((top - 10))
else
    "$wm_delete" "$main"
fi
sleep 1
! program_ended || fail "the program ended during the run"
xdotool search --onlyvisible --pid "$pid" | grep -q "^$main$" || fail "the window went during the run"
click_close_button # Stop
await box_shown || fail "the run did not end on Stop"
sleep 0.3
xdotool key Return
ends_with_zero

case=menu-keys
# File > Start chosen with the keys during a run started by a click: the
# keys come back to the window, so Esc stops both runs (each then shows that
# its list is beyond the pane), and afterwards Enter starts the next run.
start
long_run_fields
click_start_button
sleep 1
xdotool key alt+f
sleep 0.3
xdotool key Return
sleep 1
xdotool key Escape
close_boxes "Esc did not stop the run started by File > Start with the keys"
xdotool key Return
sleep 1
xdotool key Escape
close_boxes "Enter did not start a run after File > Start with the keys"
xdotool key alt+c
ends_with_zero

case=boxes
# After the error box of a run started by a click, Enter starts the next run
# (shown by the same box again) and puts no line break into the pane: a save
# then writes nothing. The error box and the About box stand centred.
start
range_fields 5 4
click_start_button
await box_shown || fail "the range 5..4 showed no box"
sleep 0.3
xdotool key Return
sleep 0.5
xdotool key Return
await box_shown || fail "Enter after the box started no run"
sleep 0.3
box_centred "the error box"
xdotool key Return
sleep 0.5
xdotool key alt+v
await box_shown || fail "the save dialog did not open"
type_file_name "$work/after-box.txt"
await test -f "$work/after-box.txt" || fail "nothing was saved"
[ ! -s "$work/after-box.txt" ] || fail "the pane held $(od -An -c "$work/after-box.txt")"
sleep 0.5
xdotool key alt+h
sleep 0.3
xdotool key Up Return
await box_shown || fail "Help > About showed no box"
sleep 0.3
box_centred "the About box"
xdotool key Return
sleep 0.5
xdotool key alt+c
ends_with_zero

case=nested-runs
# With a stack of 1,100 KiB, four runs may be in progress at once: File >
# Start chosen a fifth time is refused in a box, and the runs go on until
# Esc stops them all.
start 1100
long_run_fields
click_start_button
sleep 1
for _ in 1 2 3; do
    xdotool key alt+f
    sleep 0.3
    xdotool key Return
    sleep 0.5
done
! box_shown || fail "a Start within the bound was refused"
xdotool key alt+f
sleep 0.3
xdotool key Return
await box_shown || fail "the fifth run was not refused"
sleep 0.3
xdotool key Return
sleep 1
! program_ended || fail "the program ended"
xdotool key Escape
close_boxes "Esc did not stop the runs"
xdotool key alt+c
ends_with_zero

echo "all cases passed ($kind)"
SESSION

on_xvfb "$work/session.sh" "$kind" "$app" "$wm_delete" "$work"
