#!/usr/bin/env bash
# quorvane-list writing 10 million lines to /dev/null, beside the reference
# writer (bench/ReferenceWriter.cpp: the least a program can do to write the
# same lines) and seq -f; the default list also made from a pattern, and
# patterns of other shapes (two ranges, a linked counter, dates). For each:
# CPU time (user + system, the best of $runs runs, taken in turns so that a
# load on the machine hits all alike), wall time of that run and peak
# memory; then the ratios.
#
#   bench/cli_throughput.sh [build folder] [count] [earlier build folder...]
#
# The build folder defaults to build/; count to 10000000. With earlier builds
# given, their quorvane-list writes the default list in the same turns, for
# a figure before and after a change. First checks, on a smaller range, that
# each pair writes the same lines. The load average is printed before and
# after, since the machine may be shared.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
count=${2:-10000000}
earlier=("${@:3}")
list=$build/cli/quorvane-list
reference=$build/bench/reference_writer
base=http://www.example.com/pic/gallery1/img
sample=https://h.example/scans/page007.png
runs=9

for exe in "$list" "$reference" "${earlier[@]/%//cli/quorvane-list}"; do
    if [ ! -x "$exe" ]; then
        echo "no executable at $exe (build first, or pass the build folder)" >&2
        exit 1
    fi
done
if [ ! -x /usr/bin/time ]; then
    echo "GNU time (/usr/bin/time) is needed: apt-get install time" >&2
    exit 1
fi

# The pairs: a name, the reference command, the quorvane-list options
# (default: no option; pad: --pad; like: --like with a sample address).
names=(default pad like)
refs=("$reference $count" "$reference $count $base _qtr.jpg 6" "$reference $count https://h.example/scans/page .png 3")
opts=("" "--pad" "--like $sample")

check=100000
for i in "${!names[@]}"; do
    # shellcheck disable=SC2086 # the commands are split on purpose
    if ! cmp -s <(${refs[$i]/$count/$check}) <("$list" --last "$check" ${opts[$i]}); then
        echo "reference and quorvane-list differ on 1..$check (${names[$i]})" >&2
        exit 1
    fi
done
if ! cmp -s <("$list" --last "$check") <("$list" "${base}[1-$check]_qtr.jpg"); then
    echo "the options and the pattern differ on 1..$check" >&2
    exit 1
fi
if ! cmp -s <("$list" --last "$check" --lf) <(seq -f "${base}%.0f_qtr.jpg" 1 "$check"); then
    echo "quorvane-list --lf and seq -f differ on 1..$check" >&2
    exit 1
fi
for folder in "${earlier[@]}"; do
    if ! cmp -s <("$list" --last "$check") <("$folder/cli/quorvane-list" --last "$check"); then
        echo "quorvane-list of $folder writes other lines for 1..$check" >&2
        exit 1
    fi
done
echo "same lines for 1..$check: yes"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"

# measure NAME COMMAND...: one run; keeps the best CPU time per name (bash's
# time, to the millisecond). The first run of a name also takes its peak
# memory (GNU time), which does not vary.
declare -A cpu wall peak
measure() {
    local name=$1 user sys elapsed total
    shift
    read -r user sys elapsed < <({ TIMEFORMAT='%3U %3S %3R'; time "$@" >/dev/null; } 2>&1 | tail -n 1)
    total=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    if [ -z "${cpu[$name]:-}" ] || awk -v a="$total" -v b="${cpu[$name]}" 'BEGIN { exit !(a < b) }'; then
        cpu[$name]=$total
        wall[$name]=$elapsed
    fi
    if [ -z "${peak[$name]:-}" ]; then peak[$name]=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1); fi
}

# Patterns of other shapes, each of $count lines (or about as many).
thousandth=$((count / 1000))
shapes=(two-ranges linked dates)
patterns=("http://h.example/g[1-1000]/img[001-$thousandth].jpg"
    "http://h.example/c[1-1000]/p[1-$thousandth]_[#2+1]_c[#1].jpg"
    "http://h.example/[0001-01-01..9999-12-31|%Y/%m]/[#1|%Y%m%d]_{a,b,c}.jpg")

for _ in $(seq "$runs"); do
    for i in "${!names[@]}"; do
        # shellcheck disable=SC2086
        measure "ref-${names[$i]}" ${refs[$i]}
        # shellcheck disable=SC2086
        measure "list-${names[$i]}" "$list" --last "$count" ${opts[$i]}
    done
    measure pattern "$list" "${base}[1-$count]_qtr.jpg"
    for i in "${!earlier[@]}"; do measure "earlier-$i" "${earlier[$i]}/cli/quorvane-list" --last "$count"; done
done
for _ in 1 2 3; do
    for i in "${!shapes[@]}"; do measure "shape-${shapes[$i]}" "$list" "${patterns[$i]}"; done
done
# seq is slow and far behind; three runs are enough.
for _ in 1 2 3; do measure seq seq -f "${base}%.0f_qtr.jpg" 1 "$count"; done

echo "lines: $count; CPU time is the best of $runs runs, wall time that run's"
printf '%-34s %9s %9s %10s\n' "" "CPU s" "wall s" "peak KiB"
row() { printf '%-34s %9s %9s %10s\n' "$1" "${cpu[$2]}" "${wall[$2]}" "${peak[$2]}"; }
for i in "${!names[@]}"; do
    row "reference (${names[$i]})" "ref-${names[$i]}"
    row "quorvane-list (${names[$i]})" "list-${names[$i]}"
done
row "quorvane-list PATTERN (default)" pattern
for i in "${!earlier[@]}"; do row "$(basename "${earlier[$i]}"): quorvane-list" "earlier-$i"; done
for i in "${!shapes[@]}"; do row "PATTERN ${shapes[$i]} (best of 3)" "shape-${shapes[$i]}"; done
row "seq -f (LF)" seq
for i in "${!names[@]}"; do
    awk -v l="${cpu[list-${names[$i]}]}" -v r="${cpu[ref-${names[$i]}]}" -v n="${names[$i]}" \
        'BEGIN { printf "quorvane-list / reference (%s): %.2fx CPU\n", n, l / r }'
done
awk -v p="${cpu[pattern]}" -v l="${cpu[list-default]}" -v r="${cpu[ref-default]}" \
    'BEGIN { printf "pattern / options (default list): %.2fx CPU; pattern / reference: %.2fx CPU\n", p / l, p / r }'
awk -v l="${cpu[list-default]}" -v s="${cpu[seq]}" 'BEGIN { printf "seq -f / quorvane-list: %.1fx CPU\n", s / l }'
for i in "${!earlier[@]}"; do
    awk -v l="${cpu[list-default]}" -v e="${cpu[earlier-$i]}" -v n="$(basename "${earlier[$i]}")" \
        'BEGIN { printf "quorvane-list / %s: %.2fx CPU\n", n, l / e }'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
