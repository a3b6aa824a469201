#!/usr/bin/env bash
# The memory a run of the real window takes, on a real X server (Xvfb):
# starts the program, types a range into the number fields, presses Enter,
# samples the resident memory while the run goes on, stops it with Alt+T
# after SECONDS (when it has not ended by then), waits for the list to be
# placed and prints the peak resident memory (VmHWM) of the whole process.
#
# Usage: run_memory.sh QUORVANE FIRST LAST [SECONDS]     (SECONDS defaults to 60)
#   run_memory.sh build/app/quorvane 0 2147483647 60
#   run_memory.sh build/app/quorvane 1 3000000 120
set -euo pipefail

app=$(realpath "$1")
first=$2
last=$3
seconds=${4:-60}
command -v xvfb-run >/dev/null || { echo "xvfb-run missing (package xvfb)"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool missing (package xdotool)"; exit 1; }
# shellcheck source=tests/e2e/driving.sh
source "$(dirname "$0")/../../tests/e2e/driving.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
source "$1"
app=$2 first=$3 last=$4 seconds=$5
start_program "$app" 2>/dev/null
kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$pid/status"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Whether the program used more than a fifth of a second of CPU in a second.
busy() {
    local before
    before=$(ticks)
    sleep 1
    [ $(($(ticks) - before)) -gt $(($(getconf CLK_TCK) / 5)) ]
}

focus_main
echo "at start: $(kib VmRSS) KiB resident"
type_range "$first" "$last"
start=$(date +%s)

outcome=ended
while :; do
    sleep 5
    elapsed=$(($(date +%s) - start))
    echo "after ${elapsed} s: $(kib VmRSS) KiB resident"
    box_shown && break # the list was placed and refused in part
    busy || break # idle again: the run ended with a list that fitted
    if [ "$elapsed" -ge "$seconds" ] && [ $outcome = ended ]; then
        xdotool key alt+t
        outcome=stopped
        echo "Stop pressed"
    fi
done
sleep 1
echo "peak: $(kib VmHWM) KiB resident (VmHWM); the run $outcome"
if box_shown; then
    echo "an error box was shown (the list outgrew the pane)"
    xdotool key Return
    sleep 0.5
fi
close_program
SESSION

on_xvfb "$work/session.sh" "$app" "$first" "$last" "$seconds"
