#!/usr/bin/env bash
# Whole runs of the fit reports, each in a fresh folder: the Km they report is the one the
# fit program prints, digit for digit; what they write, value by value against the input files
# and against calculations of check_values.py (its warnings, of check_warnings.py); their exit
# status in the cases that a careful user meets.
#
#   check.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-report-runs.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failed=0

# shellcheck source=../support/whole_runs.sh
source "$here/../support/whole_runs.sh"

# same_km PROGRAM PARAMS LINES [OPTIONS...]: the report's Km against the fit program's
# Km line, LINES from the end of its output.
same_km() {
    local fit_km report_km
    fit_km=$("$bin/$1" -f "$2" 2>/dev/null | tail -n "$3" | head -n 1)
    rm -f out.dat
    run "$bin/$1-report" -f "$2" "${@:4}"
    expect_status 0
    report_km=$(python3 -c 'import json,sys; print("%10.5e" % json.load(open("report.json"))["km"])')
    [ "$fit_km" = "$report_km" ] || fail "report Km $report_km, $1 prints $fit_km"
    grep -q "^Km  *$fit_km " stdout || fail "the summary does not show Km as $fit_km"
    [ -e out.dat ] && fail "the report wrote out.dat"
}

# json_check EXPRESSION: a Python expression on the report's JSON `r` that must be true.
json_check() {
    python3 - "$1" <<'PY' || fail "JSON check failed: $1"
import json, sys
r = json.load(open("report.json"))
sys.exit(0 if eval(sys.argv[1]) else 1)
PY
}

# values CHECK ARGS...: check_values.py on the report in this folder, one line per fault.
values() {
    local faults
    faults=$(python3 "$here/check_values.py" "$@" 2>&1) || fail "$(printf '%s' "$faults" | head -n 5)"
}

# warnings CHECK ARGS...: check_warnings.py on the report in this folder.
warnings() {
    local faults
    faults=$(python3 "$here/check_warnings.py" "$@" 2>&1) || fail "$(printf '%s' "$faults" | head -n 5)"
}

# The example: every value the report writes, and its statistics recomputed independently.
fresh example "$root"/examples/*.txt
same_km velkor params.txt 2 --time-unit s --conc-unit mM
grep -q "^the two fits  *held fit (the fit program's)" stdout ||
    fail "the two-fits row does not name the fit program's held fit"
values outputs velkor params.txt s mM
values statistics params.txt

# The choice of points: a window and an exclusion, the answer fitted to exactly those points.
fresh window "$root"/examples/*.txt
run "$bin/velkor-report" -f params.txt --window 0,30 --exclude "s0_1mM:2"
expect_status 0
values window params.txt 0 30 s0_1mM.txt 2
json_check 'r["held"] == {"vmax": 0.05} and r["warnings"] == []'
if command -v gnuplot >/dev/null; then
    [ -s report.png ] && [ -s report.svg ] || fail "no picture although gnuplot is installed"
fi

fresh example-b "$root"/examples/*.txt
same_km velkor-b params-b.txt 3 --time-unit=min --conc-unit=uM
values outputs velkor-b params-b.txt min uM
json_check 'r["km_standard_error"] is None and r["km_ci95"] == [None, None]'
json_check 'any("never leave their initial" in w["message"] for w in r["warnings"])'
json_check 'r["held"] == {"vmax": 0.05, "k2": 1.0}'
# Each constant the free fit cannot determine is said so once.
json_check 'sorted(w["message"].split()[5] for w in r["warnings"] if w["message"].startswith("the free fit")) == ["K2", "Km", "Vmax"]'

# Noise-free data: Km comes out at its true value, with a tiny standard error.
fresh synthetic "$root"/tests/runs/cases/velkor-synthetic-exact/input/*
same_km velkor params.txt 2
values outputs velkor params.txt
json_check 'abs(r["km"] - 0.5) < 1e-6 and r["km_standard_error"] < 1e-6'

# A curve of one point, at a time other than 0: it compares nothing, yet its fitted curve
# (where the simulation starts: that time, the initial concentration) is still drawn.
fresh one-point "$root"/examples/*.txt
printf '# a single point\n0.7\n3 0.7\n' > one.txt
echo "plot one.txt" >> params.txt
run "$bin/velkor-report" -f params.txt
expect_status 0
values outputs velkor params.txt

# Two points compared, one constant fitted: one degree of freedom, so Km has a standard error,
# sd = sqrt(RSS / 1) times the column of the Jacobian, and an interval.
fresh two-points
printf 'const 0 0.2 1 2\nconst 1 0.03 0.05 0.07\nplot c.txt\n' > params.txt
printf '1.0\n0 1.0\n5 0.79\n10 0.61\n' > c.txt
same_km velkor params.txt 2
json_check 'r["points_compared"] == 2 and abs(r["residual_sd"] - r["sum_of_squares"] ** 0.5) < 1e-12 * r["residual_sd"] and r["km_standard_error"] > 0 and None not in r["km_ci95"]'

# Michaelis and Menten's invertase with Vmax held at 0.76: the data call for 0.684 (the free
# fit), and the curves bend away from the held law in long stretches. The warning's figures
# against fits made by check_warnings.py. Held at 0.684 instead, the held constant no longer
# disagrees with the data.
if [ -d "$root/examples/mm1913" ]; then
    fresh mm1913 "$root"/examples/mm1913/*
    run "$bin/velkor-report" -f params.txt
    expect_status 0
    json_check '{"held_constant", "residual_pattern"} <= {w["kind"] for w in r["warnings"]}'
    warnings held params.txt yes
    sed -i 's/^const 1 .*/const 1 0.652 0.684 0.716/' params.txt
    run "$bin/velkor-report" -f params.txt
    expect_status 0
    json_check 'abs(r["held"]["vmax"] - 0.684) < 1e-12'
    warnings held params.txt no
else
    case=mm1913
    fail "examples/mm1913 is missing"
fi

# A tail of baseline noise whose points at or below 0 are left out while those above are kept:
# the warning's place and cut against the closed form at the held fit. A reading of 0 in the
# middle of a curve, and a tail written as 0 alone, keep the advice about values not measured.
fresh censored-tail
python3 "$here/check_warnings.py" tail-data
run "$bin/velkor-report" -f params.txt
expect_status 0
warnings tail params.txt

fresh file-formats "$root"/tests/runs/cases/velkor-file-formats/input/*
same_km velkor params.txt 2

# Without gnuplot the report says how to render its script and still succeeds.
fresh no-gnuplot "$root"/examples/*.txt
mkdir nogp && for tool in dirname python3; do ln -s "$(command -v $tool)" nogp/; done
PATH="$work/no-gnuplot/nogp" run "$bin/velkor-report" -f params.txt -o fit
expect_status 0
grep -q "gnuplot fit.gp" stdout || fail "no word on rendering the script by hand"
[ -s fit.gp ] && [ -s fit.json ] && [ -s fit.tsv ] || fail "files missing with -o fit"

# Nothing to fit: no parameter file, one that cannot be opened, a curve that compares
# nothing (a header line after the initial concentration).
fresh no-file
run "$bin/velkor-report"
expect_status 2
run "$bin/velkor-report" -f missing.txt
expect_status 2
grep -q "missing.txt" stderr || fail "the reason does not name the file"
# The fit program reaches none of its reads (the header counts as point 0 at time 0, and
# the first read is at time 0 too): its fit compares nothing, and the report says so, but the
# exact curves reach every read, so the answer is fitted on all three.
fresh header-line
printf 'const 0 0.2 1 2\nconst 1 0.03 0.05 0.07\nplot c.txt\n' > params.txt
printf '1.0\ntime conc\n0 1.0\n5 0.8\n10 0.6\n' > c.txt
run "$bin/velkor-report" -f params.txt
expect_status 0
grep -q "^points compared  *0 of 4 in 1 curves" stdout || fail "the held section does not say it compares nothing"
json_check 'r["points_compared"] == 0 and r["answer"]["made"] and r["free_fit"]["points_compared"] == 3'
grep -q "line 2 is not a number\|Line 2 is not a number" stdout || fail "the header line is not named"

# A misspelt option stops the report before anything is read or written.
fresh bad-option "$root"/examples/*.txt
run "$bin/velkor-report" -f params.txt --ouput=mine --time-units=min
expect_status 2
[ "$(grep -c -e '--ouput' stderr)" = 1 ] || fail "not one line naming --ouput: $(head -n 3 stderr)"
# The free fit alone takes the curves as written: the experiment's options are refused, named.
run "$bin/velkor-report" -f params.txt --free-only --fit-s0 --by variant
expect_status 2
grep -q "^velkor-report: option --free-only .*: --fit-s0 and --by belong to the full report" stderr ||
    fail "--free-only with the experiment's options: $(head -n 2 stderr)"
written=$(ls -A | grep -v -x -e stdout -e stderr -e '.*\.txt')
[ -z "$written" ] || fail "files written: $written"

# Outputs that cannot be written: a folder that is not there; a table whose name is taken
# by a folder, after which no other output of the run is left behind either.
fresh unwritable "$root"/examples/*.txt
run "$bin/velkor-report" -f params.txt -o no/such/folder/fit
expect_status 1
grep -q "cannot write" stderr || fail "no message about the output"
mkdir report.tsv
run "$bin/velkor-report" -f params.txt
expect_status 1
grep -q "report\.tsv" stderr || fail "the message does not name report.tsv: $(head -n 3 stderr)"
written=$(ls -A | grep -v -x -e stdout -e stderr -e report.tsv -e '.*\.txt')
[ -z "$written" ] || fail "left behind: $written"

if [ $failed = 0 ]; then echo "all report runs passed"; fi
exit $failed
