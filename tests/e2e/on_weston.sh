#!/usr/bin/env bash
# Runs a command as a client of its own headless weston, with nothing else
# to display on: no X server.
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
env -u DISPLAY XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$WESTON_SOCKET" "$@"
