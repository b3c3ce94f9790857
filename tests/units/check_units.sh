#!/usr/bin/env bash
# The companions' answers do not depend on the time unit: the replicates example (reads every
# minute) written in seconds, minutes and hours, imported, reported and compared. Whatever
# unit the import picks for velkor, and with the unit forced to seconds or minutes (both keep
# every read), the free fit's Km and Vmax (scaled to per minute), their intervals and the
# comparison's ranking agree to 1e-8.
#
#   check_units.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-units.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The same table with its times in seconds and in hours.
python3 "$root/examples/replicates/make_replicates.py" >min.csv
python3 - <<'PY'
import csv
rows = list(csv.reader(open("min.csv")))
for unit, scale in (("s", 60.0), ("h", 1 / 60.0)):
    with open(unit + ".csv", "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow([c.replace("time (min)", "time (%s)" % unit) for c in rows[0]])
        for r in rows[1:]:
            w.writerow(r[:3] + [repr(float(r[3]) * scale)] + r[4:])
PY

run() {  # run NAME SOURCE [IMPORT OPTIONS...]: import, report and compare in folder NAME
    local name=$1 source=$2
    shift 2
    "$bin/velkor-import" "$source" -o "$name" "$@" >"$name.import" 2>&1 || { fail "$name: import: $(tail -n 1 "$name.import")"; return; }
    (cd "$name" && "$bin/velkor-report" -f params.txt >report.out 2>&1 &&
        "$bin/velkor-compare" -f params.txt >compare.out 2>&1) || fail "$name: report or compare failed"
}
run min min.csv
run s s.csv
run h h.csv
run forced-s min.csv --time-unit s
run forced-min s.csv --time-unit min

python3 - min s h forced-s forced-min <<'PY' || fail "the answers differ between time units"
import json, math, sys

def per_minute(folder):
    """Km, Vmax per minute, their intervals, and the ranking, from a folder's outputs."""
    record = json.load(open(folder + "/experiment.json"))
    minutes = record["time"]["seconds"] / 60.0
    free = json.load(open(folder + "/report.json"))["free_fit"]
    ranking = [m["program"] for m in json.load(open(folder + "/compare.json"))["models"]]
    vmax = [v / minutes for v in [free["vmax"]] + free["vmax_ci95"]]
    return [free["km"]] + free["km_ci95"] + vmax, ranking

reference, ranked = per_minute(sys.argv[1])
ok = True
for folder in sys.argv[2:]:
    values, ranking = per_minute(folder)
    for a, b in zip(values, reference):
        if not math.isclose(a, b, rel_tol=1e-8):
            print("%s: %r against %r" % (folder, a, b)); ok = False
    if ranking != ranked:
        print("%s ranks %r, minutes %r" % (folder, ranking, ranked)); ok = False
sys.exit(0 if ok else 1)
PY

if [ $failed = 0 ]; then echo "the same answers in every time unit"; fi
exit $failed
