#!/usr/bin/env bash
# The window as people use it, on a real X server (Xvfb): with the mouse,
# with keys sent to whatever X gives them to, and without the test giving
# the window the focus. DISPLAY_KIND is "bare" (no window manager: nothing
# focuses a new window, and nothing gives the focus back when a dialog
# closes) or "openbox" (a real window manager, started here).
# Each case starts the program afresh and checks that it ends with status 0.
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

# Starts the program and waits for its window; sets pid, main, and x0/y0,
# the screen position of the window's panel (below the menu bar), from
# which the controls are placed as the window lays them out.
start() {
    start_program "$app" 2>>"$work/app.log"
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
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# A run long enough to need Stop: the last number becomes 100000000, typed
# into its field after a click into it.
long_run_fields() {
    click_at $((x0 + 300)) $((y0 + 74))
    xdotool key ctrl+a
    xdotool type --delay 30 100000000
}

case=close
# The first thing done is a click on Close, on a window nothing focused.
start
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
kill -0 "$pid" 2>/dev/null || fail "the program ended during the run"
xdotool search --onlyvisible --pid "$pid" | grep -q "^$main$" || fail "the window went during the run"
click_close_button # Stop
await box_shown || fail "the run did not end on Stop"
sleep 0.3
xdotool key Return
ends_with_zero

echo "all cases passed ($kind)"
SESSION

on_xvfb "$work/session.sh" "$kind" "$app" "$wm_delete" "$work"
