#!/usr/bin/env bash
# quorvane-list --check against the tools people use to check a list of
# addresses, all against the same local web server (tests/cli/check_server.py
# on 127.0.0.1) in one run:
#   quorvane-list --check --jobs 8      (HEAD requests, 8 at once, kept connections)
#   wget --spider -i LIST               (one at a time over a kept connection)
#   xargs -P 8 -n 1 curl -sI < LIST     (8 processes at once, one per address)
# For each: the wall time (the figure that counts for a network tool), the
# tool's CPU time, the server's CPU time in the same run (so that one sees
# whether the server kept up) and the requests the server saw. quorvane-list
# and wget run $runs times in turns, the best wall time kept; curl, a process
# per address and far behind, runs once.
#
#   bench/check_throughput.sh [build folder] [addresses] [runs]
#
# The build folder defaults to build/, addresses to 10000, runs to 3. Every
# tenth address is missing (404). No proxy is used.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
count=${2:-10000}
runs=${3:-3}
list_program=$build/cli/quorvane-list
jobs=8

[ -x "$list_program" ] || { echo "no executable at $list_program (build first, or pass the build folder)" >&2; exit 1; }
for tool in python3 wget curl xargs; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

# Nothing but 127.0.0.1 is asked: no proxy from the environment.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1

work=$(mktemp -d)
coproc SERVER { exec python3 "$root/tests/cli/check_server.py" --lifetime 7200; }
# shellcheck disable=SC2153 # SERVER_PID is set by coproc
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# Ordinary descriptors: those of coproc are not passed to subshells.
exec 3>&"${SERVER[1]}" 4<&"${SERVER[0]}"
read -r -t 30 _ port _ <&4 || { echo "the test server did not start" >&2; exit 1; }

# ask COMMAND: one command to the server, its one-line answer on standard output.
ask() {
    echo "$1" >&3
    local reply
    read -r -t 30 reply <&4
    printf '%s\n' "$reply"
}
requests_seen() { ask stats | grep -oE '(^| )requests=[0-9]+' | grep -oE '[0-9]+'; }
server_cpu() { # seconds of CPU the server has used so far
    awk -v tick="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / tick }' "/proc/$server_pid/stat"
}

base="http://127.0.0.1:$port/series/$count/every-10/"
"$list_program" --base "$base" --last "$count" --lf >"$work/list"
expected_found=$((count - count / 10))

# measure NAME COMMAND...: one run; keeps the best wall time per name, with
# that run's CPU time and the server's CPU time.
declare -A wall cpu served seen
measure() {
    local name=$1 user sys elapsed before after
    shift
    ask reset >/dev/null
    before=$(server_cpu)
    read -r user sys elapsed < <({ TIMEFORMAT='%3U %3S %3R'; time "$@" >"$work/out" 2>/dev/null; } 2>&1 | tail -n 1)
    after=$(server_cpu)
    seen[$name]=$(requests_seen)
    if [ -z "${wall[$name]:-}" ] || awk -v a="$elapsed" -v b="${wall[$name]}" 'BEGIN { exit !(a < b) }'; then
        wall[$name]=$elapsed
        cpu[$name]=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
        served[$name]=$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.2f", a - b }')
    fi
}

check_list() { "$list_program" --base "$base" --last "$count" --check --jobs "$jobs" --lf; }
spider() { wget --spider -q -i "$work/list" || true; } # wget ends with 8 when an address is missing
heads() { xargs -P "$jobs" -n 1 curl -sI <"$work/list"; }

for _ in $(seq "$runs"); do
    measure quorvane-list check_list
    found=$(wc -l <"$work/out")
    [ "$found" -eq "$expected_found" ] || { echo "quorvane-list found $found addresses, not $expected_found" >&2; exit 1; }
    measure wget spider
done
measure curl heads

echo "addresses: $count ($expected_found exist), $jobs at once where the tool can; wall time: the best of $runs runs (curl: 1)"
printf '%-40s %8s %8s %10s %9s\n' "" "wall s" "CPU s" "server s" "requests"
row() { printf '%-40s %8s %8s %10s %9s\n' "$1" "${wall[$2]}" "${cpu[$2]}" "${served[$2]}" "${seen[$2]}"; }
row "quorvane-list --check --jobs $jobs" quorvane-list
row "wget --spider -i LIST" wget
row "xargs -P $jobs -n 1 curl -sI < LIST" curl
awk -v q="${wall[quorvane-list]}" -v w="${wall[wget]}" -v c="${wall[curl]}" 'BEGIN {
    f = w < c ? w : c
    printf "quorvane-list against the faster of the two: %.1fx as fast (wget %.1fx, curl %.1fx)\n", f / q, w / q, c / q
}'
