#!/usr/bin/env bash
# The start-up of quorvane-list, where a short list spends its time: the
# default list (200 lines) and --version beside the reference writer
# (bench/ReferenceWriter.cpp) writing the same 200 lines, all measured by
# hyperfine in one run of this script; with earlier builds given, their
# quorvane-list in the same run, for a figure before and after a change.
# hyperfine runs the commands one after the other, so the runs are made in
# rounds (each command in turn, a share of its runs in each round), which
# spreads a changing load on a shared machine over all of them alike. Then
# the peak memory (GNU time) of every kind of run that asks no server, and
# the shared libraries each program loads. The load average is printed
# before and after.
#
#   bench/cli_startup.sh [build folder] [earlier build folder...]
#
# The build folder defaults to build/. QUORVANE_BENCH_RUNS sets the runs of
# each command (default 300, in 5 rounds, each after 10 runs to warm up).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
earlier=("${@:2}")
runs=${QUORVANE_BENCH_RUNS:-300}
rounds=5
list=$build/cli/quorvane-list
reference=$build/bench/reference_writer

for exe in "$list" "$reference" "${earlier[@]/%//cli/quorvane-list}"; do
    if [ ! -x "$exe" ]; then
        echo "no executable at $exe (build first, or pass the build folder)" >&2
        exit 1
    fi
done
for tool in hyperfine python3 /usr/bin/time; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is needed (apt-get install hyperfine python3 time)" >&2
        exit 1
    fi
done
if ! cmp -s <("$reference" 200) <("$list"); then
    echo "the reference writer and quorvane-list differ on the default list" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load) ($(nproc) cores)"

names=("reference writer, 200 lines" "quorvane-list (the default list, 200 lines)" "quorvane-list --version")
commands=("$reference 200" "$list" "$list --version")
for folder in "${earlier[@]}"; do
    names+=("$(basename "$folder"): quorvane-list" "$(basename "$folder"): quorvane-list --version")
    commands+=("$folder/cli/quorvane-list" "$folder/cli/quorvane-list --version")
done
# -N: no shell between hyperfine and the program, whose own start-up is what
# counts. Its warnings (outliers on a busy machine) go to standard error.
for round in $(seq "$rounds"); do
    hyperfine -N --style none --warmup 10 --runs $((runs / rounds)) --export-json "$work/round$round.json" \
        "${commands[@]}" >/dev/null
done
echo "load average after hyperfine: $(load)"

printf '%s\n' "${names[@]}" >"$work/names"
python3 - "$work/names" "$work"/round*.json <<'EOF'
import json, statistics, sys
names = open(sys.argv[1]).read().splitlines()
rounds = [json.load(open(f))["results"] for f in sys.argv[2:]]
rows = []
for i, name in enumerate(names):
    times = [t for r in rounds for t in r[i]["times"]]
    cpu = statistics.mean(r[i]["user"] + r[i]["system"] for r in rounds)
    rows.append((name, statistics.median(times), statistics.mean(times), min(times), cpu, len(times)))
ms = lambda s: f"{s * 1000:.2f}"
print(f"wall time of {rows[0][5]} runs each, in {len(rounds)} rounds (ms):")
print(f"{'':52} {'median':>8} {'mean':>8} {'least':>8} {'user+sys':>9}  median / reference's")
for row in rows:
    ratio = "" if row is rows[0] else f"{row[1] / rows[0][1]:.2f}x"
    print(f"{row[0]:52} {ms(row[1]):>8} {ms(row[2]):>8} {ms(row[3]):>8} {ms(row[4]):>9}  {ratio}")
EOF

# Peak resident memory of runs that ask no server (KiB, the highest of three).
echo "peak memory (KiB, the highest of 3 runs):"
base=http://www.example.com/pic/gallery1/img
peak_runs=(
    "default list|$list"
    "--version|$list --version"
    "--help|$list --help"
    "--last 10000000|$list --last 10000000"
    "--last 10000000 --pad --like|$list --last 10000000 --pad --like https://h.example/scans/page007.png"
    "pattern, 10,000,000 lines|$list ${base}[1-10000000]_qtr.jpg"
    "pattern, dates and a list|$list http://h.example/[0001-01-01..9999-12-31|%Y/%m]/[#1|%Y%m%d]_{a,b,c}.jpg"
    "--count of 2^62 addresses|$list --count http://h/[0-2147483647]/[0-2147483647].jpg"
    "--format=curl --name|$list --format=curl --name=d#1/#2.jpg http://h.example/[1-1000]/p[1-1000].jpg"
    "-o FILE, 1,000,000 lines|$list --last 1000000 -o $work/list.txt"
    "reference writer, 10,000,000 lines|$reference 10000000"
)
set -f # the patterns are not file names
for entry in "${peak_runs[@]}"; do
    name=${entry%%|*}
    command=${entry#*|}
    most=0
    for _ in 1 2 3; do
        # shellcheck disable=SC2086 # the command is split on purpose
        kib=$(/usr/bin/time -f %M $command 2>&1 >/dev/null | tail -n 1)
        [ "$kib" -gt "$most" ] && most=$kib
    done
    printf '  %-48s %8s\n' "$name" "$most"
done
set +f

# What each program loads at start-up besides itself and the dynamic loader.
echo "shared libraries loaded:"
for command in "$reference 1" "$list --version" "${earlier[@]/%//cli/quorvane-list --version}"; do
    # shellcheck disable=SC2086 # the command is split on purpose
    count=$(LD_DEBUG=files $command 2>&1 >/dev/null | grep -c 'file=.*\[0\];  needed by' || true)
    printf '  %-70s %3s\n' "${command% *}" "$count"
done
echo "load average after: $(load)"
