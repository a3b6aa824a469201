# shellcheck shell=bash
# The steps that drive the real program on an X server with xdotool, shared
# by the end-to-end tests and the window's memory benchmark. They act on the
# program started by start_program, whose process id is in `pid` and whose
# main window is `main`, and report a failure through `fail`, which a script
# may define anew after sourcing this file.

# shellcheck disable=SC2034 # pid, main, box and status are for the script that sources this one

fail() { echo "$*"; exit 1; }

# skip REASON: ends the test as skipped (status 77, as ctest is told).
skip() { echo "SKIP: $*"; exit 77; }

# need COMMAND PACKAGE: skips the test when COMMAND is missing.
need() { command -v "$1" >/dev/null || skip "$1 missing (package $2)"; }

# on_xvfb SESSION ARGUMENTS...: runs the script SESSION with bash on an X
# server of its own (Xvfb, 1024x768), giving it first the path of this
# file, for it to source.
on_xvfb() {
    local session=$1
    shift
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$session" "$(realpath "${BASH_SOURCE[0]}")" "$@"
}

# await COMMAND...: waits up to 20 s for COMMAND to succeed.
await() {
    local _
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# start_program COMMAND...: starts the program in the background, to be
# killed if the script ends first, and waits up to 20 s for its main window.
# Sets pid and main.
start_program() {
    "$@" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    main=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^Quorvane$' | head -n 1) ||
        fail "the window did not appear"
}

# focus_main: gives the main window the focus and lets it settle.
focus_main() {
    xdotool windowfocus --sync "$main"
    sleep 0.5
}

# type_range FIRST LAST: from the results pane, where the focus starts, Tab
# x3 reaches the first number (its text selected on the way in) and Tab x2
# the last number; Enter starts the run.
type_range() {
    xdotool key --delay 50 Tab Tab Tab
    xdotool type --delay 50 -- "$1"
    xdotool key --delay 50 Tab Tab
    xdotool type --delay 50 -- "$2"
    xdotool key Return
}

# box_shown: whether a second window of the program (a dialog or a message
# box) is shown; sets box to its id.
box_shown() {
    box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vxF "$main" | head -n 1 || true)
    [ -n "$box" ]
}

# type_file_name PATH: types PATH into the focused file-name field of a save
# dialog once it has settled, and presses Enter.
type_file_name() {
    sleep 0.5
    xdotool type --delay 20 "$1"
    xdotool key Return
}

# wait_for_end MESSAGE: waits up to 10 s for the program to end and sets
# status to its exit status; fails with MESSAGE when it does not end.
wait_for_end() {
    local _
    for _ in $(seq 50); do
        if ! kill -0 "$pid" 2>/dev/null; then
            trap - EXIT
            status=0
            wait "$pid" || status=$?
            return 0
        fi
        sleep 0.2
    done
    fail "$1"
}

# close_program: Alt+C on the main window, given the focus; waits for the
# end as wait_for_end does.
close_program() {
    xdotool windowfocus --sync "$main"
    xdotool key alt+c
    wait_for_end "the program did not end after Close"
}
