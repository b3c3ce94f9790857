#!/usr/bin/env bash
# Whole runs of velkor-import: the three examples import into folders that velkor fits to the
# constants their curves were made with; bad input and usage stop with status 2 and one line,
# a failed write with status 1, and neither leaves anything behind.
#
#   import_runs.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# import ARGS... then fit: Km (velkor's last-but-one line) within TOLERANCE of TRUE.
fits() {
    local true_km=$1 tolerance=$2 dir=$3
    shift 3
    "$bin/velkor-import" "$@" -o "$dir" >"$dir.out" 2>"$dir.err" || { fail "$dir: import status $?"; cat "$dir.err"; return; }
    [ -s "$dir.err" ] && fail "$dir: import wrote to standard error: $(cat "$dir.err")"
    (cd "$dir" && "$bin/velkor" -f params.txt >velkor.log 2>velkor.err) || fail "$dir: velkor status $?"
    [ -s "$dir/velkor.err" ] && fail "$dir: velkor complained: $(head -n 3 "$dir/velkor.err")"
    local km
    km=$(tail -n 2 "$dir/velkor.log" | head -n 1)
    python3 -c "import sys; sys.exit(abs($km - $true_km) > $tolerance * $true_km)" ||
        fail "$dir: Km $km, made with $true_km"
}

# The curves were made with Km 60 uM, 40 uM and 0.8 mM, with noise.
fits 60 0.02 plate "$root/examples/plate/plate.csv" --signal-per-conc 0.00622 --blank Blank
fits 40 0.03 enzymeml "$root/examples/enzymeml/enzymeml-v2-example.json" --species s1
fits 0.8 0.03 long "$root/examples/long/progress.csv"

# Read in hours, a fast enzyme (Km 0.1 mM, Vmax 10 mM/h: Vmax / Km x 0.01 = 1) is beyond the
# stability of velkor's step: the import goes to minutes, says why, and velkor finds Km there.
python3 - "$root/tests/support" >fast.csv <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from closed_form import substrate
print("Time (h),0.5 mM,1 mM,2 mM")
for t in [0.0] + [0.01 * i for i in range(4, 31, 2)]:
    print("%.2f,%s" % (t, ",".join("%.6f" % substrate(s0, 0.1, 10.0, t) for s0 in (0.5, 1.0, 2.0))))
PY
fits 0.1 0.01 fast fast.csv
grep -qF "time unit h too coarse for velkor: Vmax / Km x 0.01 = 1 for the estimate, where its step is stable only below 0.85, so min" fast.out ||
    fail "fast: the import does not say why it left hours: $(grep 'time unit' fast.out)"

# The document's reactions come as a mechanism file beside the curves, which the report fits:
# one mass-action constant, second order (a concentration's reciprocal per time).
[ -f enzymeml/mechanism.txt ] || fail "enzymeml: no mechanism.txt beside the curves"
(cd enzymeml && "$bin/velkor-report" -f params.txt --mechanism mechanism.txt -o mechanism \
    >mechanism.out 2>&1) || fail "enzymeml: the document's mechanism is not fitted: $(cat enzymeml/mechanism.out)"
grep -qE '^  k_r1 [0-9.]+ ± [0-9.]+ /uM/min' enzymeml/mechanism.out ||
    fail "enzymeml: the mechanism's answer: $(head -3 enzymeml/mechanism.out)"

# The report writes the fit back into the imported document; imported again, that document
# gives the same curve files and the same constants' ranges.
(cd enzymeml && "$bin/velkor-report" -f params.txt --enzymeml \
    "$root/examples/enzymeml/enzymeml-v2-example.json" >report.out 2>report.err) ||
    fail "enzymeml: report with --enzymeml, status $?: $(cat enzymeml/report.err)"
"$bin/velkor-import" enzymeml/report.enzymeml.json --species s1 -o again >again.out 2>&1 ||
    fail "enzymeml: the written document does not import: $(cat again.out)"
for f in enzymeml/*.txt; do
    name=$(basename "$f")
    # The document's mechanism names its source and, once fitted, the law written back.
    case $name in report* | velkor* | mechanism.txt) continue ;; esac
    if [ "$name" = params.txt ]; then
        cmp -s <(grep -v '^#' "$f") <(grep -v '^#' "again/$name") || fail "round trip: $name differs"
    else
        cmp -s "$f" "again/$name" || fail "round trip: $name differs"
    fi
done
python3 - enzymeml/report.enzymeml.json enzymeml/report.json <<'PY' || fail "round trip: the fit in the document"
import json, sys
doc, report = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
# The document names its enzyme at every measurement: the fit written back is the experiment's,
# kcat = Vmax / [E], with kcat / Km beside it.
fit = report["experiment_fit"]["groups"][0]["constants"]
params = {p["id"]: p for p in doc["parameters"]}
ok = abs(params["Km"]["value"] - fit["km"]["value"]) <= 1e-12 * fit["km"]["value"]
ok &= abs(params["kcat"]["stderr"] - fit["kcat"]["standard_error"]) <= 1e-9 * fit["kcat"]["standard_error"]
ok &= abs(params["kcat_Km"]["value"] - fit["kcat_km"]["value"]) <= 1e-12 * fit["kcat_km"]["value"]
# What is written back is the answer; kcat carries no bounds from Vmax's range, and each
# constant its own unit: kcat per time, kcat / Km per concentration and time.
ok &= report["answer"]["fit"] == "experiment"
ok &= "lower_bound" not in params["kcat"] and "upper_bound" not in params["kcat"]
exponents = lambda p: {u["kind"]: u["exponent"] for u in p["unit"]["base_units"]}
ok &= exponents(params["Km"]) == {"mole": 1, "litre": -1}
ok &= exponents(params["kcat"]) == {"second": -1}
ok &= exponents(params["kcat_Km"]) == {"mole": -1, "litre": 1, "second": -1}
ok &= params["kcat"]["unit"]["name"] == "1 / " + report["units"]["time"]
simulated = [d for m in doc["measurements"] for d in m["species_data"] if d.get("is_simulated")]
ok &= len(simulated) == len(report["curves"]) and all(d["species_id"] == "s1" for d in simulated)
enzyme = doc["proteins"][0]["id"]
ok &= [e["equation"] for e in doc["equations"] if e["species_id"] == "s1"] == [
    "-kcat * %s * s1 / (Km + s1)" % enzyme]
sys.exit(0 if ok else 1)
PY

# Product data written back: the law in the substrate, the product measured as n (S0 - S).
"$bin/velkor-import" "$root/examples/lab/product-only.json" -o product >product.out 2>&1 &&
    (cd product && "$bin/velkor-report" -f params.txt --enzymeml \
        "$root/examples/lab/product-only.json" >>../product.out 2>&1) ||
    fail "product: $(tail -n 2 product.out)"
python3 - product/report.enzymeml.json <<'PY' || fail "product: the equations written back"
import json, sys
doc = json.load(open(sys.argv[1]))
equations = {(e["equation_type"], e["species_id"]): e["equation"] for e in doc["equations"]}
simulated = {d["species_id"] for m in doc["measurements"] for d in m["species_data"]
             if d.get("is_simulated")}
sys.exit(0 if equations.get(("assignment", "p1")) == "2 * (S0 - s1)" and
         "s1" in equations.get(("ode", "s1"), "") and simulated == {"p1"} else 1)
PY

# Without the enzyme's concentration the maximal rate is Vmax, per concentration and time,
# and Vmax / Km per time.
python3 - "$root/examples/enzymeml/enzymeml-v2-example.json" >no-enzyme.json <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
for m in doc["measurements"]:
    m["species_data"] = [d for d in m["species_data"] if d["species_id"] != "e1"]
json.dump(doc, sys.stdout)
PY
"$bin/velkor-import" no-enzyme.json --species s1 -o no-enzyme >no-enzyme.out 2>&1 &&
    (cd no-enzyme && "$bin/velkor-report" -f params.txt --enzymeml ../no-enzyme.json \
        >>../no-enzyme.out 2>&1) ||
    fail "no enzyme: $(tail -n 2 no-enzyme.out)"
python3 - no-enzyme/report.enzymeml.json <<'PY' || fail "no enzyme: the units of Vmax and Vmax / Km"
import json, sys
params = {p["id"]: p for p in json.load(open(sys.argv[1]))["parameters"]}
exponents = lambda p: {u["kind"]: u["exponent"] for u in p["unit"]["base_units"]}
sys.exit(0 if exponents(params["Vmax"]) == {"mole": 1, "litre": -1, "second": -1} and
         exponents(params["Vmax_Km"]) == {"second": -1} else 1)
PY

# Each measurement's samples moved by a time of its own (0.5, 2, 3.5 ... min), S0 from the
# first: each curve is shifted by its own first time, and the courses written back start and
# end where each measurement's samples do.
python3 - "$root/examples/enzymeml/enzymeml-v2-example.json" >shifted.json <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
for k, m in enumerate(doc["measurements"]):
    for d in m["species_data"]:
        if d.get("time"):
            d["time"] = [t + 0.5 + 1.5 * k for t in d["time"]]
json.dump(doc, sys.stdout)
PY
"$bin/velkor-import" shifted.json --species s1 --s0-from first -o shifted >shifted.out 2>&1 &&
    (cd shifted && "$bin/velkor-report" -f params.txt --enzymeml ../shifted.json \
        >>../shifted.out 2>&1) ||
    fail "shifted: $(tail -n 2 shifted.out)"
python3 - shifted/report.enzymeml.json shifted/experiment.json <<'PY' || fail "shifted: each curve's own time shift"
import json, sys
doc, record = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
sampled = {m["id"]: [d for d in m["species_data"] if d["species_id"] == "s1" and
                     not d.get("is_simulated")] for m in doc["measurements"]}
drawn = {m["id"]: [d for d in m["species_data"] if d.get("is_simulated")]
         for m in doc["measurements"]}
shifts = [c["time_shift"] for c in record["curves"]]
ok = len(set(shifts)) == len(shifts) == len(doc["measurements"])
for c in record["curves"]:
    s, d = sampled[c["measurement_id"]], drawn[c["measurement_id"]]
    ok &= len(s) == 1 and len(d) == 1 and c["time_shift"] == s[0]["time"][0]
    ok &= abs(d[0]["time"][0] - s[0]["time"][0]) < 1e-9
    ok &= abs(d[0]["time"][-1] - s[0]["time"][-1]) < 1e-9
sys.exit(0 if ok else 1)
PY

# Another document than the one imported is refused: one line, status 2, nothing written.
sed 's/"S0 10 uM"/"S0 10 µM"/' "$root/examples/enzymeml/enzymeml-v2-example.json" >other.json
(cd enzymeml && "$bin/velkor-report" -f params.txt -o other --enzymeml ../other.json >other.out 2>other.err)
status=$?
[ $status -eq 2 ] || fail "a document other than the one imported: status $status"
grep -q "other.json is not the document this problem was imported from" enzymeml/other.err ||
    fail "a document other than the one imported: $(cat enzymeml/other.err)"
[ -e enzymeml/other.json ] && fail "a document other than the one imported: other.json written"

# refused STATUS WHAT ARGS...: status, one line on standard error (plus the usage text for
# usage errors), nothing written.
refused() {
    local status=$1 what=$2
    shift 2
    mkdir -p "$work/refused" && cd "$work/refused" || exit 1
    "$bin/velkor-import" "$@" >out.txt 2>err.txt
    local got=$?
    [ $got -eq "$status" ] || fail "$what: status $got, expected $status"
    [ -s out.txt ] && fail "$what: wrote to standard output"
    local lines
    lines=$(grep -vc '^ \|^usage:' err.txt)
    [ "$lines" -eq 1 ] || fail "$what: $lines message lines: $(cat err.txt)"
    [ -e new ] && fail "$what: left a folder"
    ls -A | grep -q '^\.new' && fail "$what: left a temporary folder"
    cd "$work" && rm -rf "$work/refused"
}

printf 'Time (s),1 uM\n0,1\n5,abc\n' >"$work/bad.csv"
printf 'x\n' >"$work/file"
refused 2 "no -o" "$root/examples/long/progress.csv"
refused 2 "unknown option" "$root/examples/long/progress.csv" -o new --frobnicate
refused 2 "no species" "$root/examples/enzymeml/enzymeml-v2-example.json" -o new
refused 2 "table option on EnzymeML" "$root/examples/enzymeml/enzymeml-v2-example.json" -o new --blank B
refused 2 "bad cell" "$work/bad.csv" -o new
refused 2 "missing source" "$work/none.csv" -o new
refused 1 "unwritable folder" "$root/examples/long/progress.csv" -o "$work/file/new"
grep -q "^velkor-import: $work/bad.csv:3: column '1 uM': 'abc' is not a number$" <("$bin/velkor-import" "$work/bad.csv" -o new 2>&1) ||
    fail "bad cell: message"

# A folder holding other files is kept as it was without --force.
mkdir kept && echo trace >kept/out.dat
"$bin/velkor-import" "$root/examples/long/progress.csv" -o kept >/dev/null 2>&1
[ $? -eq 2 ] && [ "$(ls kept)" = out.dat ] || fail "a folder with other files was not kept"
"$bin/velkor-import" "$root/examples/long/progress.csv" -o kept --force >/dev/null 2>&1 &&
    [ ! -e kept/out.dat ] && [ -e kept/params.txt ] || fail "--force did not replace the folder"

# A plate of 24 curves is fitted whole: the report compares every point of every curve file
# (counted here from the files), and names the 16 that velkor alone would read.
cd "$work"
python3 - <<'PY'
import csv
rows = [["Time (min)"] + ["%g uM" % s0 for s0 in (5, 10, 20, 40, 80, 160, 320, 640) for _ in range(3)]]
for k in range(11):
    rows.append([str(3 * k)] + ["%.4f" % (s0 * 0.99 ** (k * (1 + r))) for s0 in (5, 10, 20, 40, 80, 160, 320, 640) for r in range(3)])
csv.writer(open("plate24.csv", "w", newline="")).writerows(rows)
PY
"$bin/velkor-import" plate24.csv -o plate24 >plate24.out 2>&1 || fail "plate24: import: $(cat plate24.out)"
(cd plate24 && "$bin/velkor-report" -f params.txt >report.out 2>report.err) || fail "plate24: report status $?"
python3 - plate24 <<'PY' || fail "plate24: the report did not fit the whole plate"
import json, os, sys
folder = sys.argv[1]
plots = [l.split()[1] for l in open(os.path.join(folder, "params.txt")) if l.startswith("plot ")]
compared = 0
for name in plots:
    lines = [l.split() for l in open(os.path.join(folder, name)) if l.strip() and not l.startswith("#")]
    compared += sum(1 for words in lines[2:] if float(words[1]) > 0)
r = json.load(open(os.path.join(folder, "report.json")))
beyond = [w for w in r["warnings"] if w["kind"] == "beyond_fit_program"]
ok = len(plots) == 24 and len(r["curves"]) == 24 and r["points_compared"] == compared
ok &= len(beyond) == 1 and plots[0] in beyond[0]["message"] and plots[15] in beyond[0]["message"]
sys.exit(0 if ok else 1)
PY

if [ $failures -eq 0 ]; then echo "velkor-import runs: all passed"; fi
exit $((failures > 0))
