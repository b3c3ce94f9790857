#!/usr/bin/env bash
# Whole runs of velkor-rates, each in a fresh folder: its fit of simulated initial-rate plates
# against check_rates.py's independent weighted fit (estimates, standard errors and interval
# ends to 1e-6), the windows asked for, the answer's form, the pictures' scripts; bad input
# refused with status 2, one line naming it and nothing written.
#
#   check.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-rates-runs.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# shellcheck source=../support/whole_runs.sh
source "$here/../support/whole_runs.sh"

# plate FOLDER SEED VARIANTS [no-enzyme]: a simulated initial-rate plate in a new folder.
plate() {
    python3 - "$@" <<PY || exit 2
import random, sys
sys.path.insert(0, "$root/tests/support")
import rate_plates
folder, seed, variants = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
wells, truth = rate_plates.initial_rate_plate(random.Random(seed), variants=variants)
if len(sys.argv) > 4:
    for w in wells:
        w["enzyme"] = None
rate_plates.write_problem(folder, wells)
PY
}

agrees() {
    local faults
    faults=$(python3 "$here/check_rates.py" "$1" 2>&1) || fail "$(printf '%s' "$faults" | head -n 5)"
}

nothing_written() {
    local written
    written=$(ls -A | grep -v -x -e stdout -e stderr -e '.*\.txt' -e experiment.json)
    [ -z "$written" ] || fail "files written: $written"
}

# Two variants, [E] per well: kcat per variant, against the independent fit.
fresh grouped
plate . 7 2
run "$bin/velkor-rates" -f params.txt -o rates --by variant
expect_status 0
agrees rates
# The answer in the companions' form, and scripts that plot only the data they define.
python3 - <<'PY' || fail "the answer's form, or a script plotting data it does not define"
import json, re, sys
j = json.load(open("rates.json"))
a = j["answer"]
assert a["fit"] == "free" and a["constants"] == {} and len(a["groups"]) == 2
for g in a["groups"]:
    assert set(g["constants"]) == {"km", "kcat", "kcat_km"}
    for c in g["constants"].values():
        assert set(c) == {"value", "standard_error", "ci95", "estimate", "bound", "unit"}
assert a["groups"][0]["constants"]["kcat"]["unit"] == "1/s"
assert len(j["curves"]) == 16 and all(c["in_fit"] for c in j["curves"])
assert [l["law"] for l in j["laws"]][0] in ("michaelis_menten", "substrate_inhibition", "hill")
for name in ("rates.gp", "rates.curves.gp"):
    text = open(name).read()
    defined = set(re.findall(r"^\$(\w+) << EOD$", text, re.M))
    used = set(re.findall(r"\$(\w+) using", text))
    assert used and used <= defined, name
PY
if command -v gnuplot >/dev/null; then
    [ -s rates.png ] && [ -s rates.curves.png ] || fail "no pictures although gnuplot is installed"
fi

# No enzyme: Vmax of all the curves together.
fresh vmax
plate . 11 1 no-enzyme
run "$bin/velkor-rates" -f params.txt -o rates
expect_status 0
agrees rates
grep -q '"vmax"' rates.json || fail "no vmax in the answer"

# The windows asked for: --first 5 and --window give every curve those points; --exclude leaves
# out the points named; the log and spline rates feed the fit when asked.
fresh windows
plate . 3 1
run "$bin/velkor-rates" -f params.txt -o first --first 5 --exclude "v01-2:1;v01-3.txt:0-1"
expect_status 0
run "$bin/velkor-rates" -f params.txt -o log --method log --window 0,1e9
expect_status 0
agrees log
python3 - <<'PY' || fail "the windows are not those asked for"
import json
j = json.load(open("first.json"))
points = [c["rates"]["line"]["points"] for c in j["curves"]]
assert points == [5] * 8, points
left = {c["name"]: [p["point"] for p in c["left_out"] if "--exclude" in p["reason"]] for c in j["curves"]}
assert left["v01-2"] == [1] and left["v01-3"] == [0, 1], left
assert json.load(open("log.json"))["method"] == "log"
PY

# Bad input: each refused with status 2 and one line on standard error naming it, nothing
# written: a parameter file that is not there, a window the wrong way round, an exclusion of a
# curve that is not there, --first with --window, an unknown method.
fresh bad-input
plate . 5 1
for args in "-f missing.txt|missing.txt" "-f params.txt --window 5,1|5,1" \
    "-f params.txt --exclude C9:1|C9" "-f params.txt --first 4 --window 0,5|--first" \
    "-f params.txt --method fast|fast" "-f params.txt --exclude v01-1:99|99"; do
    run "$bin/velkor-rates" ${args%|*}
    expect_status 2
    named=${args#*|}
    grep -q -F -e "$named" <(head -n 1 stderr) || fail "${args%|*}: the first line does not name $named: $(head -n 3 stderr)"
    [ -s stdout ] && fail "${args%|*}: standard output: $(head -n 3 stdout)"
    nothing_written
done
# --by without the experiment's description.
rm experiment.json
run "$bin/velkor-rates" -f params.txt --by variant
expect_status 2
grep -q experiment.json stderr || fail "--by without experiment.json: $(head -n 2 stderr)"
nothing_written
# An output that cannot be written: status 1, nothing half-written.
run "$bin/velkor-rates" -f params.txt -o no-such-folder/rates
expect_status 1

if [ $failed = 0 ]; then echo "all rates runs passed"; fi
exit $failed
