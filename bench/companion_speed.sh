#!/usr/bin/env bash
# The companions' speed against the fit program, and a whole plate:
#
#   1. examples/mm1913 (Michaelis and Menten's 1913 data, five curves): `velkor -f params.txt`,
#      `velkor-report -f params.txt` and `velkor-compare -f params.txt`, default options,
#      pictures included (gnuplot on PATH). Goals: the report at most 1/2 of velkor's time,
#      the comparison at most 1/4.
#   2. A grouped 384-well plate as bench/plate384.sh makes it (examples/plate384: 96 variants x
#      4 S0, the product read as absorbance, a blank per well, a dead time, [E] per well):
#      imported with its layout, then `velkor-report -f params.txt --fit-s0 --baseline
#      --dead-time --by variant`, intervals and pictures included. Goal: at most 2 s.
#
#   bench/companion_speed.sh [RUNS]      builds in build/ (BUILD_DIR overrides); RUNS default 3
#
# Each time is the best of RUNS wall times (the machine's 2 cores are shared: the best run is
# the one least delayed by others), with that run's processor time (user + system, children
# included: the report's threads and gnuplot); `uptime` is printed before and after each part.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${1:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j2 --target velkor velkor-report velkor-compare velkor-import > /dev/null
bin=$build/bin

# best CMD...: "wall cpu" of the fastest of $runs runs of CMD (output to $work/out, $work/err).
best() {
    local best_wall= best_cpu= line wall cpu
    for _ in $(seq 1 "$runs"); do
        line=$( { TIMEFORMAT='%R %U %S'; time "$@" > "$work/out" 2> "$work/err"; } 2>&1 )
        wall=$(awk '{ print $1 }' <<< "$line")
        cpu=$(awk '{ printf "%.2f", $2 + $3 }' <<< "$line")
        if [ -z "$best_wall" ] || awk "BEGIN { exit !($wall < $best_wall) }"; then
            best_wall=$wall best_cpu=$cpu
        fi
    done
    echo "$best_wall $best_cpu"
}

ratio() { awk "BEGIN { printf \"%.3f\", $1 / $2 }"; }
verdict() { awk "BEGIN { print ($1 <= $2) ? \"met\" : \"MISSED\" }"; }

echo "== examples/mm1913, best of $runs"
echo "uptime: $(uptime)"
cp -r "$root/examples/mm1913" "$work/mm1913"
cd "$work/mm1913"
read -r fit fit_cpu <<< "$(best "$bin/velkor" -f params.txt)"
read -r rep rep_cpu <<< "$(best "$bin/velkor-report" -f params.txt)"
read -r cmp cmp_cpu <<< "$(best "$bin/velkor-compare" -f params.txt)"
echo "uptime: $(uptime)"
printf '%-14s %8s %8s %10s %10s\n' program wall_s cpu_s wall/velkor cpu/velkor
printf '%-14s %8s %8s\n' velkor "$fit" "$fit_cpu"
printf '%-14s %8s %8s %10s %10s   goal wall/velkor <= 0.5: %s\n' velkor-report "$rep" \
    "$rep_cpu" "$(ratio "$rep" "$fit")" "$(ratio "$rep_cpu" "$fit_cpu")" \
    "$(verdict "$(ratio "$rep" "$fit")" 0.5)"
printf '%-14s %8s %8s %10s %10s   goal wall/velkor <= 0.25: %s\n' velkor-compare "$cmp" \
    "$cmp_cpu" "$(ratio "$cmp" "$fit")" "$(ratio "$cmp_cpu" "$fit_cpu")" \
    "$(verdict "$(ratio "$cmp" "$fit")" 0.25)"

echo
echo "== a grouped 384-well plate (examples/plate384), best of $runs"
python3 "$root/examples/plate384/make_plate384.py" "$work/plate"
cd "$work/plate"
"$bin/velkor-import" plate384.csv --layout layout.csv --signal-per-conc 0.0054 --conc-unit uM \
    --time-unit s -o prob > /dev/null
cd prob
echo "uptime: $(uptime)"
read -r plate plate_cpu <<< "$(best "$bin/velkor-report" -f params.txt --fit-s0 --baseline \
    --dead-time --by variant)"
echo "uptime: $(uptime)"
pictures=$(ls report.png report.groups.png 2> /dev/null | tr '\n' ' ')
printf 'velkor-report --fit-s0 --baseline --dead-time --by variant: %s s wall, %s s cpu   goal <= 2 s: %s (pictures: %s)\n' \
    "$plate" "$plate_cpu" "$(verdict "$plate" 2)" "${pictures:-none}"
