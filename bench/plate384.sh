#!/usr/bin/env bash
# The simulated truth of a whole plate, and its speed: a 384-well plate of 96 variants x 4 S0
# with the product read as absorbance (examples/plate384/make_plate384.py), imported with its
# layout, then one report with each curve's S0, its baseline and a dead time fitted and the
# constants per variant, intervals included; the checker says how many variants' Km and kcat
# lie within 2 standard errors of the truth. Then the same for ten plates, 3,840 wells.
#
#   bench/plate384.sh           builds the companions in build/ (BUILD_DIR overrides)
#
# Times are the best of 3 runs, wall and processor (user + system, the report's threads and
# gnuplot included); the load average before and after says how busy the 2 cores were. Goals: one plate's report at most 2 s, ten plates at
# most 20 s; at least 90 % of the variants within 2 standard errors.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j2 --target velkor-import velkor-report > /dev/null
import=$build/bin/velkor-import
report=$build/bin/velkor-report
examples=$root/examples/plate384

# The product's absorbance per uM (p-nitrophenolate at 405 nm on a 0.3 cm path). No --blank:
# each well's own blank is its baseline, fitted by the report. Times in s: kcat per second.
IMPORT_OPTIONS=(--signal-per-conc 0.0054 --conc-unit uM --time-unit s)
REPORT_OPTIONS=(--fit-s0 --baseline --dead-time --by variant)

# timed CMD...: runs CMD, a program or a function of this script (output to $work/out and
# $work/err); prints "wall cpu", cpu the user and system time of CMD and its children.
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

# import_and_report SOURCE LAYOUT DIR: one import, then the report in DIR.
import_and_report() {
    "$import" "$1" --layout "$2" "${IMPORT_OPTIONS[@]}" -o "$3" --force > "$3.import.log"
    (cd "$3" && "$report" -f params.txt "${REPORT_OPTIONS[@]}" > report.log 2> report.err)
}

# plates_one_by_one FOLDER N: each plate of FOLDER's table imported with its own layout and
# reported on its own, one after another.
plates_one_by_one() {
    local k
    for k in $(seq 1 "$2"); do
        import_and_report "$1/plate384.csv" "$1/layout-p$k.csv" "$1/prob-p$k"
    done
}

# A PATH like the machine's, but without gnuplot: the report's computation alone.
nogp=$work/no-gnuplot
mkdir -p "$nogp"
for tool in /usr/bin/* /bin/*; do
    case $(basename "$tool") in gnuplot*) ;; *) ln -sf "$tool" "$nogp/" ;; esac
done

within() {  # within TIME GOAL: "yes" when TIME <= GOAL
    awk "BEGIN { print ($1 <= $2) ? \"yes\" : \"NO\" }"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== one plate: 384 wells, 96 variants"
python3 "$examples/make_plate384.py" "$work/one"
cd "$work/one"
imp=$(best_of_3 "$import" plate384.csv --layout layout.csv "${IMPORT_OPTIONS[@]}" -o prob --force)
cd prob
bare=$(PATH=$nogp best_of_3 "$report" -f params.txt "${REPORT_OPTIONS[@]}")
rep=$(best_of_3 "$report" -f params.txt "${REPORT_OPTIONS[@]}")
cp "$work/out" report.log
cd ..
printf '%-28s %8s %8s\n' step wall_s cpu_s
printf '%-28s %8s %8s\n' "import" $imp
printf '%-28s %8s %8s   goal 2 s: %s\n' "report (intervals included)" $rep \
    "$(within "${rep%% *}" 2)"
printf '%-28s %8s %8s\n' "  the same without picture" $bare
grep -E "^the experiment's fit|points in .* curves, .* constants|^  t0 |^warnings" prob/report.log || true
grep -E "^  params.txt: (the experiment's fit|[0-9]+ curves' fitted S0)" prob/report.log |
    cut -c1-160 || true
one_ok=0
python3 "$examples/check_truth.py" truth.csv prob/report.json || one_ok=$?

echo
echo "== ten plates: 3,840 wells, 960 variants"
python3 "$examples/make_plate384.py" "$work/ten" --plates 10
cd "$work/ten"
ten_ok=0
if "$import" plate384.csv --layout layout.csv "${IMPORT_OPTIONS[@]}" -o prob > import.log \
    2> import.err; then
    echo "one import and one report of all 3,840 wells"
    cd prob
    rep=$(best_of_3 "$report" -f params.txt "${REPORT_OPTIONS[@]}")
    cd ..
    printf '%-28s %8s %8s   goal 20 s: %s\n' "report (intervals included)" $rep \
        "$(within "${rep%% *}" 20)"
    python3 "$examples/check_truth.py" truth.csv prob/report.json || ten_ok=$?
else
    echo "one import of all 3,840 wells refused: $(head -n 1 import.err)"
    echo "instead each plate imported with its own layout and reported alone, one after another"
    all=$(best_of_3 plates_one_by_one "$work/ten" 10)
    printf '%-28s %8s %8s   goal 20 s: %s\n' "10 x (import + report)" $all \
        "$(within "${all%% *}" 20)"
    reports=()
    for k in $(seq 1 10); do reports+=("prob-p$k/report.json"); done
    python3 "$examples/check_truth.py" truth.csv "${reports[@]}" || ten_ok=$?
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $((one_ok || ten_ok))
