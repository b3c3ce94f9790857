#!/usr/bin/env bash
# The fit program's step named where it sets the answer. The same curves in hours, where
# velkor's step is unstable for the constants (Vmax / Km x 0.01 = 1.2), and in minutes, where
# it is not (0.02): in hours the report warns fit_program_step, its exact held fit gives the
# Km velkor finds in minutes (to 1e-3) while velkor's own in hours is off by more than 1 %,
# and the advice names minutes. The free fits agree between units to 1e-8. The zero-order
# example, in seconds and minutes, gives the same one-sided bound on Km, and no Km at all.
#
#   check_step.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-step.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

python3 "$here/make_step_curves.py" step
(cd step/h && "$bin/velkor-report" -f params.txt --time-unit h -o report >out 2>&1) || fail "report in hours"
(cd step/min && "$bin/velkor-report" -f params.txt --time-unit min -o report >out 2>&1) || fail "report in minutes"
python3 "$root/examples/zero-order/make_zero_order.py" zero >/dev/null
for unit in min s; do
    (cd zero/$unit && "$bin/velkor-report" -f params.txt -o report >out 2>&1) || fail "zero-order report in $unit"
done

python3 - <<'PY' || fail "the step's warning or the answers across units"
import json, math, sys
h = json.load(open("step/h/report.json"))
m = json.load(open("step/min/report.json"))
ok = True
def check(cond, what):
    global ok
    if not cond:
        print(what); ok = False
kinds = lambda r: [w["kind"] for w in r["warnings"]]
check("fit_program_step" in kinds(h), "no fit_program_step warning in hours")
check("fit_program_step" not in kinds(m), "a fit_program_step warning in minutes")
step = [w["message"] for w in h["warnings"] if w["kind"] == "fit_program_step"]
check(step and "min instead of h" in step[0], "the advice does not name minutes: %r" % step)
check(math.isclose(h["exact_held_fit"]["km"], m["km"], rel_tol=1e-3),
      "exact held Km in hours %r, velkor's in minutes %r" % (h["exact_held_fit"]["km"], m["km"]))
check(abs(h["km"] / m["km"] - 1) > 1e-2, "velkor in hours %r is not moved by its step" % h["km"])
for a, b, scale in ((h["free_fit"]["km"], m["free_fit"]["km"], 1.0),
                    (h["free_fit"]["vmax"], m["free_fit"]["vmax"], 60.0)):
    check(math.isclose(a, b * scale, rel_tol=1e-8), "free fits differ: %r against %r" % (a, b * scale))

zs = [json.load(open("zero/%s/report.json" % u))["free_fit"] for u in ("min", "s")]
for z in zs:
    check(z["km_estimate"] == "below", "zero-order Km is %r, not a bound" % z["km_estimate"])
check(math.isclose(zs[0]["km_bound"], zs[1]["km_bound"], rel_tol=1e-8),
      "zero-order bounds differ: %r against %r" % (zs[0]["km_bound"], zs[1]["km_bound"]))
sys.exit(0 if ok else 1)
PY

if [ $failed = 0 ]; then echo "the step named where it sets Km; the same answers in every unit"; fi
exit $failed
