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
skip() { echo "SKIP: $*"; exit 77; }
command -v xvfb-run >/dev/null || skip "xvfb-run missing (package xvfb)"
command -v xdotool >/dev/null || skip "xdotool missing (package xdotool)"
command -v xwininfo >/dev/null || skip "xwininfo missing (package x11-utils)"
[ "$kind" = bare ] || command -v openbox >/dev/null || skip "openbox missing (package openbox)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
kind=$1 app=$2 wm_delete=$3 work=$4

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
    "$app" 2>>"$work/app.log" &
    pid=$!
    main=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^Quorvane$' | head -n 1) ||
        fail "the window did not appear"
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
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            local status=0
            wait "$pid" || status=$?
            [ "$status" -eq 0 ] || fail "the program ended with status $status"
            return 0
        fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    fail "the program did not end"
}

# Waits for a second window of the program (a dialog or a message box).
wait_for_box() {
    local windows
    for _ in $(seq 100); do
        windows=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -cv "^$main$" || true)
        [ "$windows" -gt 0 ] && return 0
        sleep 0.1
    done
    return 1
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
wait_for_box || fail "Esc did not stop the run"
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
wait_for_box || fail "the save dialog did not open"
sleep 0.5
xdotool type --delay 20 "$work/saved.txt"
xdotool key Return
for _ in $(seq 50); do
    [ -f "$work/saved.txt" ] && break
    sleep 0.1
done
[ -f "$work/saved.txt" ] || fail "nothing was saved"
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
wait_for_box || fail "the run did not end on Stop"
sleep 0.3
xdotool key Return
ends_with_zero

echo "all cases passed ($kind)"
SESSION

xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$kind" "$app" "$wm_delete" "$work"
