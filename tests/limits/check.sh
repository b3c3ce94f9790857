#!/usr/bin/env bash
# The companions at the limits they promise: 384 curves of 1,024 points each, imported from one
# wide table and reported (tests/limits/make_full_plate.py; Km 50, Vmax 1, noise of sd 0.5).
# Under the sanitizers this is the run that reads every array at its last element. Checked:
# both fits find the truth within three standard errors, the import's estimate is the report's
# free fit, every curve and point is in the JSON and the picture's script, and the report says
# that velkor would fit less of it. gnuplot is kept off the path: its rendering is not the case.
#
#   check.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-limits.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# shellcheck source=../support/whole_runs.sh
source "$here/../support/whole_runs.sh"

fresh plate
python3 "$here/make_full_plate.py" . || exit 2
mkdir -p no-gnuplot
run env PATH="$work/plate/no-gnuplot" "$bin/velkor-import" plate.csv -o imported
expect_status 0
grep -q "wrote imported: params.txt, 384 curve files, experiment.json" stdout ||
    fail "the import did not write 384 curves: $(tail -n 2 stdout)"
cd imported || exit 2
[ "$(grep -c . a1_20_uM.txt)" = 1027 ] || fail "a1_20_uM.txt does not hold 1,024 points"
run env PATH="$work/plate/no-gnuplot" "$bin/velkor-report" -f params.txt
expect_status 0
grep -q "^the two fits  *held fit  *free fit" stdout ||
    fail "the two-fits row names the fit program's fit on a problem beyond it"
python3 - <<'PY' || fail "the report at the limits: $(tail -n 3 stdout)"
import json, re, sys
r = json.load(open("report.json"))
free = r["free_fit"]
km, se = free["km"], free["km_standard_error"]
faults = []
if len(r["curves"]) != 384 or any((c["points"], c["points_compared"]) != (1024, 1023)
                                  for c in r["curves"]):
    faults.append("not 384 curves of 1,024 points, 1,023 compared, in the JSON")
if not abs(km - 50.0) < 3 * se or not abs(r["km"] - 50.0) < 3 * r["km_standard_error"]:
    faults.append("Km %g +- %g (free), %g (held): not within 3 SE of 50" % (km, se, r["km"]))
params = open("params.txt").read()
estimate = float(re.search(r"#   Km ([0-9.e+-]+)", params).group(1))
if abs(estimate - km) > 1e-6 * km:
    faults.append("the import's Km %r is not the report's free fit %r" % (estimate, km))
if not any(w["kind"] == "beyond_fit_program" for w in r["warnings"]):
    faults.append("no beyond_fit_program warning")
script = open("report.gp").read()
blocks = re.findall(r"^\$measured(\d+) << EOD\n(.*?)^EOD$", script, re.M | re.S)
if [int(b) for b, _ in blocks] != list(range(1, 385)) or any(
        len([l for l in rows.splitlines() if l and l[0] != "#"]) != 1024 for _, rows in blocks):
    faults.append("the picture's script does not draw 384 curves of 1,024 points")
print("\n".join(faults))
sys.exit(1 if faults else 0)
PY

# Twenty curves more than a plate: the companions have no limit of curves, so all 404 are read
# and reported, and no reader's line about slots comes.
{ cat params.txt; for i in $(seq 1 20); do echo "plot a$i""_$((16 + 4 * i))_uM.txt"; done; } >more.txt
run env PATH="$work/plate/no-gnuplot" "$bin/velkor-report" -f more.txt -o more --free-only
expect_status 0
grep -q "exceed" stderr && fail "a reader's line about slots: $(head -n 2 stderr)"
python3 - <<'PY' || fail "the report of more.txt does not hold its 404 curves"
import json, sys
r = json.load(open("more.json"))
sys.exit(0 if len(r["curves"]) == 404 and
         not any("only the first" in w["message"] for w in r["warnings"]) else 1)
PY
exit $failed
