#!/usr/bin/env bash
# velkor-rates on a whole 384-well plate: 96 variants x 4 S0 (examples/plate384/make_plate384.py,
# the product read as absorbance), imported with its layout, then velkor-rates --by variant:
# each well's rate by the three methods, the three laws per variant with every interval, the
# triage, the JSON, the table and both pictures.
#
#   bench/rates_plate384.sh     builds velkor-import and velkor-rates in build/ (BUILD_DIR overrides)
#
# Times are the best of 3 runs, wall and processor (user + system, the threads and gnuplot
# included), with the pictures and with a PATH without gnuplot (the computation and the files
# alone); the load average before and after says how busy the 2 cores were. Goal: at most 1 s.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j2 --target velkor-import velkor-rates > /dev/null
import=$build/bin/velkor-import
rates=$build/bin/velkor-rates

# timed CMD...: "wall cpu" of one run (output to $work/out and $work/err).
timed() {
    local TIMEFORMAT='%R %U %S'
    { time "$@" > "$work/out" 2> "$work/err"; } 2> "$work/time"
    awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time"
}

# best_of_3 CMD...: the lowest wall time of three runs, with that run's processor time.
best_of_3() {
    local best= line wall
    for _ in 1 2 3; do
        line=$(timed "$@")
        wall=${line%% *}
        if [ -z "$best" ] || awk "BEGIN { exit !($wall < ${best%% *}) }"; then best=$line; fi
    done
    echo "$best"
}

# A PATH like the machine's, but without gnuplot.
nogp=$work/no-gnuplot
mkdir -p "$nogp"
for tool in /usr/bin/* /bin/*; do
    case $(basename "$tool") in gnuplot*) ;; *) ln -sf "$tool" "$nogp/" ;; esac
done

within() {  # within TIME GOAL: "yes" when TIME <= GOAL
    awk "BEGIN { print ($1 <= $2) ? \"yes\" : \"NO\" }"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$root/examples/plate384/make_plate384.py" "$work/plate"
cd "$work/plate"
"$import" plate384.csv --layout layout.csv --signal-per-conc 0.0054 --conc-unit uM \
    --time-unit s -o prob > import.log
cd prob
bare=$(PATH=$nogp best_of_3 "$rates" -f params.txt --by variant)
full=$(best_of_3 "$rates" -f params.txt --by variant)
printf '%-40s %8s %8s\n' step wall_s cpu_s
printf '%-40s %8s %8s   goal 1 s: %s\n' "velkor-rates --by variant, pictures" $full \
    "$(within "${full%% *}" 1)"
printf '%-40s %8s %8s   goal 1 s: %s\n' "  the same without gnuplot" $bare "$(within "${bare%% *}" 1)"
grep -E "^  curves:|^  (km|kcat|kcat_km):|^picture" "$work/out" || true
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
