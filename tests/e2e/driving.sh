# shellcheck shell=bash
# The steps that drive the real program on an X server with xdotool, shared
# by the end-to-end tests and the window's memory benchmark. They act on the
# program started by start_program (or launch_program), whose process id is
# in `pid` and whose main window is `main`, and report a failure through
# `fail`, which a script may define anew after sourcing this file.
#
# When a script that started the program ends in a failure, however it got
# there (fail, or a command that failed under set -e), it then says how the
# program ended (its exit status, or the signal that ended it, or that it
# still runs), after how long, and the last lines it printed: enough to tell
# a fault of the program from one of the test or of the machine. The script
# sets program_log to the file that is to take the program's output.

# shellcheck source=tests/support/ending.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/ending.sh"

# shellcheck disable=SC2034 # pid, main, box and status are for the script that sources this one

fail() { echo "$*"; exit 1; }

# skip REASON: ends the test as skipped (status 77, as ctest is told).
skip() { echo "SKIP: $*"; exit 77; }

# need COMMAND PACKAGE: skips the test when COMMAND is missing.
need() { command -v "$1" >/dev/null || skip "$1 missing (package $2)"; }

# The X server of the tests: Xvfb with a 1024x768 screen. Left to itself it
# resets whenever its last client leaves, and a program that connects during
# the reset cannot: "could not connect to display" at the start of the next
# case, after one that ended the program with no window manager running.
# A desktop never resets while it runs; -noreset keeps Xvfb the same.
XVFB_ARGUMENTS="-screen 0 1024x768x24 -noreset"

# on_xvfb SESSION ARGUMENTS...: runs the script SESSION with bash on an X
# server of its own, giving it first the path of this file, for it to
# source.
on_xvfb() {
    local session=$1
    shift
    xvfb-run -a -s "$XVFB_ARGUMENTS" bash "$session" "$(realpath "${BASH_SOURCE[0]}")" "$@"
}

# await COMMAND...: waits up to 20 s for COMMAND to succeed. When the
# program has ended meanwhile, it tries COMMAND once more and gives up, so
# that a failure says at once how the program ended.
await() {
    local _
    for _ in $(seq 100); do
        "$@" && return 0
        if [ -n "${pid:-}" ] && program_ended; then
            "$@" && return 0
            return 1
        fi
        sleep 0.2
    done
    return 1
}

# launch_program COMMAND...: starts the program in the background, its
# output (both streams) into program_log when that is set, and sets pid.
# Its start is timed, and a watch (tail, looking every tenth of a second)
# notes the time of its end for whenever the script comes to look.
launch_program() {
    if [ -n "${program_log:-}" ]; then
        "$@" >"$program_log" 2>&1 &
    else
        "$@" &
    fi
    pid=$!
    started=$EPOCHREALTIME
    status=
    if [ -n "${end_watch:-}" ]; then exec {end_watch}<&-; fi
    exec {end_watch}< <(tail --pid="$pid" -s 0.1 -f /dev/null 2>/dev/null; echo "$EPOCHREALTIME")
}

# program_ended: whether the program has ended. The first time it finds so,
# it reaps the program and sets status (its exit status, 128+N when signal N
# ended it) and lived (how long it ran: "2.1 s"). Not for a subshell, which
# cannot reap it.
program_ended() {
    [ -z "$status" ] || return 0
    ! kill -0 "$pid" 2>/dev/null || return 1
    status=0
    wait "$pid" 2>/dev/null || status=$?
    local end
    read -r -t 2 -u "$end_watch" end || end=$EPOCHREALTIME
    lived=$(seconds_since "$started" "$end")
}

# program_report: how the program ended, or that it still runs, after how
# long, and the last lines it printed.
program_report() {
    [ -n "${pid:-}" ] || return 0
    if program_ended; then
        echo "the program: $(ending "$status") after $lived"
    else
        echo "the program: still running after $(seconds_since "$started")"
    fi
    [ -n "${program_log:-}" ] || return 0
    if [ -s "$program_log" ]; then
        echo "--- its last output:"
        tail -n 20 "$program_log"
    else
        echo "--- it printed nothing"
    fi
}

# stop_program: sends the program SIGTERM unless it has ended.
stop_program() {
    [ -n "${pid:-}" ] || return 0
    program_ended || kill "$pid" 2>/dev/null || true
}

# end_of_script STATUS: for the EXIT trap of a script that starts the
# program, given the script's exit status: after a failure (neither 0 nor
# 77, a skip) it reports on the program; it ends the program if it still
# runs.
end_of_script() {
    if [ "$1" -ne 0 ] && [ "$1" -ne 77 ]; then program_report; fi
    stop_program
}

# start_program COMMAND...: launches the program, to be ended (and reported
# on after a failure) when the script ends, and waits up to 20 s for its
# main window. Sets pid and main.
start_program() {
    launch_program "$@"
    trap 'end_of_script $?' EXIT
    await main_window_shown || fail "the window did not appear"
}

# main_window_shown: whether the program's main window is shown; sets main.
main_window_shown() {
    main=$(xdotool search --onlyvisible --pid "$pid" --name '^Quorvane$' 2>/dev/null | head -n 1 || true)
    [ -n "$main" ]
}

# centred_on_screen WINDOW: whether the X window WINDOW stands centred on
# the tests' 1024x768 screen, its frame included (a window manager says how
# wide its frame is; a bare display draws none). Sets frame to where it
# stands and how large it is, frame included ("LEFT,TOP WIDTHxHEIGHT").
centred_on_screen() {
    local info extents x y w h l=0 r=0 t=0 b=0
    info=$(xwininfo -id "$1")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' ')
    [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
    local left=$((x - l)) top=$((y - t)) width=$((w + l + r)) height=$((h + t + b))
    # shellcheck disable=SC2034 # for the script's message
    frame="$left,$top ${width}x$height"
    [ "$left" -eq $(((1024 - width) / 2)) ] && [ "$top" -eq $(((768 - height) / 2)) ]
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
        program_ended && return 0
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
