#!/usr/bin/env bash
# Compares quorvane-list with seq -f writing the same 10 million default
# lines to /dev/null: wall time (best of 3 runs each) and peak memory.
#
#   bench/cli_vs_seq.sh [path/to/quorvane-list] [count]
#
# The executable defaults to build/cli/quorvane-list; count to 10000000.
# First checks, on a smaller range, that both write the same lines.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
list=${1:-$root/build/cli/quorvane-list}
count=${2:-10000000}
format='http://www.example.com/pic/gallery1/img%.0f_qtr.jpg'
runs=3

if [ ! -x "$list" ]; then
    echo "no executable at $list (build first, or pass its path)" >&2
    exit 1
fi

# Same lines: seq ends them with LF, so compare against --lf.
check=100000
if ! cmp -s <("$list" --first 1 --last "$check" --lf) <(seq -f "$format" 1 "$check"); then
    echo "quorvane-list --lf and seq -f differ on 1..$check" >&2
    exit 1
fi
echo "same lines for 1..$check: yes"

# best_of COMMAND...: the shortest wall time of $runs runs, in seconds.
best_of() {
    local best="" t
    local TIMEFORMAT=%R
    for _ in $(seq "$runs"); do
        t=$({ time "$@" >/dev/null; } 2>&1)
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    echo "$best"
}

# peak_kib COMMAND...: the largest resident set in KiB, or "n/a" without GNU time.
peak_kib() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
    else
        echo "n/a"
    fi
}

cli=("$list" --first 1 --last "$count")
ref=(seq -f "$format" 1 "$count")

cli_time=$(best_of "${cli[@]}")
seq_time=$(best_of "${ref[@]}")
cli_peak=$(peak_kib "$list" --first 1 --last "$count")
seq_peak=$(peak_kib "${ref[@]}")

echo "lines:                 $count"
echo "quorvane-list (CR LF): ${cli_time} s, peak ${cli_peak} KiB"
echo "seq -f (LF):           ${seq_time} s, peak ${seq_peak} KiB"
awk -v c="$cli_time" -v s="$seq_time" 'BEGIN { printf "seq -f / quorvane-list: %.1fx\n", s / c }'
