#!/usr/bin/env bash
# Runs a command as a client of its own headless weston, with nothing else
# to display on: no X server. When the command fails, says how it ended and
# after how long (its own output stands above), and how weston fares.
# Usage: on_weston.sh COMMAND [ARGUMENTS...]
set -euo pipefail
# shellcheck source=tests/e2e/weston.sh
source "$(dirname "$0")/weston.sh"

work=$(mktemp -d)
trap 'stop_weston; rm -rf "$work"' EXIT
if ! start_weston "$work/runtime"; then
    echo "SKIP: $WESTON_UNAVAILABLE"
    exit 77
fi
started=$EPOCHREALTIME
status=0
env -u DISPLAY XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$WESTON_SOCKET" "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "$(basename "$1"): $(ending "$status") after $(seconds_since "$started")"
    weston_report
fi
exit "$status"
