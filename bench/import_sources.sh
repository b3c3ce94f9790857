#!/usr/bin/env bash
# How velkor-import's work grows with the curves: 1, 2, 5 and 10 plates of 384 wells
# (examples/plate384/make_plate384.py --files: the product read as absorbance, 41 reads a
# well), imported from their files with the screen's one layout. Per run: wall and processor
# time, the largest resident memory, and the processor time and memory per curve; linear growth
# keeps the per-curve figures flat. Times are the best of 2 runs; the load average says how busy
# the machine was.
#
#   bench/import_sources.sh      builds velkor-import in build/ (BUILD_DIR overrides)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j2 --target velkor-import > /dev/null
import=$build/bin/velkor-import

python3 "$root/examples/plate384/make_plate384.py" "$work" --plates 10 --files > /dev/null
cd "$work"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %8s %8s %8s %10s %12s %10s\n' plates curves wall_s cpu_s max_MB cpu_ms/curve KB/curve
for n in 1 2 5 10; do
    files=()
    for k in $(seq 1 "$n"); do files+=("plates/p$k.csv"); done
    best=
    for _ in 1 2; do
        /usr/bin/time -f "%e %U %S %M" -o time.txt "$import" "${files[@]}" --layout layout-plates.csv \
            --signal-per-conc 0.0054 --conc-unit uM --time-unit s -o "out$n" --force > "out$n.log"
        line=$(cat time.txt)
        if [ -z "$best" ] || awk "BEGIN { exit !(${line%% *} < ${best%% *}) }"; then best=$line; fi
    done
    curves=$((384 * n))
    echo "$best" | awk -v n="$n" -v c="$curves" '{ cpu = $2 + $3;
        printf "%-8s %8d %8.2f %8.2f %10.1f %12.3f %10.1f\n", n, c, $1, cpu, $4 / 1024,
               1000 * cpu / c, $4 / c }'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
