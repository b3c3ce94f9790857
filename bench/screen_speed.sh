#!/usr/bin/env bash
# What a screen costs (velkor-report --by well) and how it grows with the wells:
#   (a) ten simulated 384-well plates (examples/plate384/make_plate384.py --plates 10 --files:
#       3,840 wells of 41 absorbance reads) imported into one folder, then reported by well and
#       by variant;
#   (b) 10,000, 30,000 and 100,000 simulated wells of 40 reads (bench/make_screen.py), each
#       well's Michaelis-Menten fit with its profile intervals;
#   (c) SciPy's fit of a sample of the same wells (bench/scipy_screen.py), per well;
#   (d) the time per well at each size, from which larger screens are extrapolated.
# Per run: wall and processor time and the largest resident memory (/usr/bin/time); the load
# average says how busy the machine was. Folders go to /dev/shm where there is one.
#
#   bench/screen_speed.sh [SIZES...]   builds in build/ (BUILD_DIR overrides); default sizes
#                                      10000 30000 100000; SCIPY_SAMPLE (300) wells for SciPy
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
base=/tmp
[ -d /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/velkor-screen.XXXXXX")
trap 'rm -rf "$work"' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 30000 100000)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j2 --target velkor-import velkor-report > /dev/null
bin=$build/bin
# gnuplot off the path: the pictures are not what is measured.
nogp=$work/no-gnuplot
mkdir -p "$nogp"

measure() {  # label, then the command: one line of figures
    local label=$1
    shift
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" > "$work/out.log" 2> "$work/err.log" ||
        { echo "$label: failed: $(tail -n 2 "$work/err.log")"; return 1; }
    awk -v l="$label" -v load="$load" '{ printf "%-34s wall %7.2f s  cpu %7.2f s  max %7.1f MB  load %s\n",
        l, $1, $2 + $3, $4 / 1024, load }' "$work/time.txt"
}

echo "== (a) ten 384-well plates"
python3 "$root/examples/plate384/make_plate384.py" "$work/plates" --plates 10 --files > /dev/null
cd "$work/plates"
files=()
for k in $(seq 1 10); do files+=("plates/p$k.csv"); done
measure "import 3840 wells" env PATH="$nogp" "$bin/velkor-import" "${files[@]}" \
    --layout layout-plates.csv --signal-per-conc 0.0054 --conc-unit uM --time-unit s -o screen
cd screen
measure "report --by well, 3840 wells" env PATH="$nogp" "$bin/velkor-report" -f params.txt --by well
grep -E "^  (fits|Km|kcat)" "$work/out.log" || true
measure "report --by well --pictures" "$bin/velkor-report" -f params.txt --by well --pictures -o pictured
measure "report --by variant, 960 groups" env PATH="$nogp" "$bin/velkor-report" -f params.txt --by variant

echo "== (b) simulated wells, one fit each"
for n in "${sizes[@]}"; do
    python3 "$root/bench/make_screen.py" "$work/s$n" "$n"
    cd "$work/s$n"
    measure "report --by well, $n wells" env PATH="$nogp" "$bin/velkor-report" -f params.txt --by well
    awk -v n="$n" '{ printf "  per well: %.3f ms of processor time, %.1f KB\n", 1000 * ($2 + $3) / n, $4 / n }' \
        "$work/time.txt"
    python3 - "$work/s$n" <<'PY'
import csv, sys, os
folder = sys.argv[1]
truth = {r["file"]: float(r["km"]) for r in csv.DictReader(open(os.path.join(folder, "truth.csv")))}
rows = list(csv.DictReader(open(os.path.join(folder, "report.groups.tsv")), delimiter="\t"))
held = sum(1 for r in rows if (r["km_low"] == "NaN" or float(r["km_low"]) <= truth[r["group"]])
           and (r["km_high"] == "NaN" or truth[r["group"]] <= float(r["km_high"])))
values = sum(1 for r in rows if r["km_estimate"] == "value")
print("  Km's 95 %% interval or bound holds the truth in %.3f of %d wells (%d values)"
      % (held / len(rows), len(rows), values))
PY
    cd "$work"
done

echo "== (c) SciPy on a sample of the last size"
/usr/bin/python3 "$root/bench/scipy_screen.py" "$work/s${sizes[-1]}" --sample "${SCIPY_SAMPLE:-300}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
