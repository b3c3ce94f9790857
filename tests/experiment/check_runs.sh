#!/usr/bin/env bash
# The experiment as it was run, whole: a small plate of three variants x 4 S0 made by
# examples/plate384/make_plate384.py (the product read as absorbance, S0 off by up to 5 %, a
# blank per well, a dead time, [E] per well), imported with its layout and reported by variant;
# check_experiment.py recomputes what the report says.
#
#   check_runs.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-experiment.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# shellcheck source=../support/whole_runs.sh
source "$here/../support/whole_runs.sh"

fresh plate
python3 "$root/examples/plate384/make_plate384.py" . --variants 3 || exit 2
run "$bin/velkor-import" plate384.csv --layout layout.csv --signal-per-conc 0.0054 -o plate
expect_status 0
cd plate || exit 2
run "$bin/velkor-report" -f params.txt --fit-s0 --baseline --dead-time --by variant
expect_status 0
grep -q "^  t0 held at 0: with each S0 fitted it is no more than a lower S0" stdout ||
    fail "the summary does not say that t0 is held at 0"
faults=$(python3 "$here/check_experiment.py" ../truth.csv 2>&1) ||
    fail "$(printf '%s' "$faults" | head -n 5)"
if command -v gnuplot >/dev/null; then
    [ -s report.groups.png ] || fail "no report.groups.png although gnuplot is installed"
fi
exit $failed
