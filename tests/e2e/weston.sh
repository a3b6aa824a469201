# shellcheck shell=bash
# A headless weston, the Wayland compositor of the end-to-end tests.
#
# start_weston DIR starts it with DIR as its runtime folder, where its socket
# goes: DIR is made here with mode 0700, as Wayland requires, since a test
# run as root outside a desktop session has no runtime folder of its own.
# It waits for the socket, then sets WESTON_PID and WESTON_SOCKET (the
# name for WAYLAND_DISPLAY, with XDG_RUNTIME_DIR=DIR). When weston cannot
# run here it returns 1 with the reason in WESTON_UNAVAILABLE; when weston
# runs but never makes its socket, it fails the test.
#
# weston_report says, for a test that failed, whether weston still runs or
# how it ended, with the last lines of its log: a compositor that went away
# takes its clients with it.

# shellcheck source=tests/support/ending.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/ending.sh"

# shellcheck disable=SC2034 # WESTON_* are for the script that sources this one
start_weston() {
    local dir=$1
    if ! command -v weston >/dev/null; then
        WESTON_UNAVAILABLE="weston missing (package weston)"
        return 1
    fi
    mkdir -p "$dir"
    chmod 700 "$dir"
    WESTON_SOCKET=wayland-quorvane
    WESTON_LOG=$dir/weston.log
    XDG_RUNTIME_DIR=$dir weston --backend=headless-backend.so --no-config --idle-time=0 \
        --width=1024 --height=768 --socket="$WESTON_SOCKET" --log="$WESTON_LOG" >"$dir/weston.out" 2>&1 &
    WESTON_PID=$!
    local _
    for _ in $(seq 100); do
        [ -S "$dir/$WESTON_SOCKET" ] && return 0
        if ! kill -0 "$WESTON_PID" 2>/dev/null; then
            WESTON_UNAVAILABLE="weston cannot run here: $(tail -n 3 "$dir/weston.log" | tr '\n' ' ')"
            return 1
        fi
        sleep 0.1
    done
    echo "weston runs but made no socket in 10 s:" >&2
    tail -n 20 "$dir/weston.log" >&2
    exit 1
}

weston_report() {
    [ -n "${WESTON_PID:-}" ] || return 0
    local status=0
    if kill -0 "$WESTON_PID" 2>/dev/null; then
        echo "weston: still running"
    else
        wait "$WESTON_PID" 2>/dev/null || status=$?
        WESTON_PID=
        echo "weston: $(ending "$status")"
    fi
    echo "--- the last lines of its log:"
    tail -n 5 "$WESTON_LOG"
}

stop_weston() {
    [ -n "${WESTON_PID:-}" ] || return 0
    kill "$WESTON_PID" 2>/dev/null || true
    wait "$WESTON_PID" 2>/dev/null || true
    WESTON_PID=
}
