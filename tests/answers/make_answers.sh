#!/usr/bin/env bash
# The pictures' scripts of every bundled example, as the programs write them today: the report's,
# the comparison's and, for a plate by variant, the group picture's, and velkor-rates' on its
# initial-rate plate. Each is a gnuplot script that holds its data, so the file is what a person
# looks at, line by line.
#
#   make_answers.sh BIN_DIR OUT_DIR     writes OUT_DIR/EXAMPLE/*.gp
#
# `make answers` writes them into tests/answers/expected (look at each picture once, then commit
# them); the test `answers.pictures` writes them again and compares (compare_answers.py).
set -euo pipefail
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-answers.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# keep NAME FILE...: the scripts into OUT_DIR/NAME.
keep() {
    local name=$1
    shift
    mkdir -p "$out/$name"
    cp "$@" "$out/$name/"
}

# The bundled example: three curves, then Michaelis and Menten's own.
mkdir -p "$work/example" && cp "$root"/examples/*.txt "$work/example/"
(cd "$work/example" && "$bin/velkor-report" -f params.txt --time-unit s --conc-unit mM >/dev/null &&
    "$bin/velkor-compare" -f params.txt --time-unit s --conc-unit mM >/dev/null)
keep example "$work/example/report.gp" "$work/example/compare.gp"

mkdir -p "$work/mm1913" && cp "$root"/examples/mm1913/*.txt "$work/mm1913/"
(cd "$work/mm1913" && "$bin/velkor-report" -f params.txt --time-unit min --conc-unit mM >/dev/null &&
    "$bin/velkor-compare" -f params.txt --time-unit min --conc-unit mM >/dev/null)
keep mm1913 "$work/mm1913/report.gp" "$work/mm1913/compare.gp"

# Zero order: Km bounded from above only.
python3 "$root/examples/zero-order/make_zero_order.py" "$work/zero" >/dev/null
(cd "$work/zero/min" && "$bin/velkor-report" -f params.txt --conc-unit mM >/dev/null &&
    "$bin/velkor-compare" -f params.txt --conc-unit mM >/dev/null)
keep zero-order "$work/zero/min/report.gp" "$work/zero/min/compare.gp"

# Imported folders: the EnzymeML document, the plate export, the replicates with S0 fitted
# (its report only: its comparison of 24 curves by eight models is a megabyte of the same).
"$bin/velkor-import" "$root/examples/enzymeml/enzymeml-v2-example.json" --species s1 \
    -o "$work/enzymeml" >/dev/null
(cd "$work/enzymeml" && "$bin/velkor-report" -f params.txt >/dev/null &&
    "$bin/velkor-compare" -f params.txt >/dev/null)
keep enzymeml "$work/enzymeml/report.gp" "$work/enzymeml/compare.gp"

"$bin/velkor-import" "$root/examples/plate/plate.csv" --signal-per-conc 0.00622 --blank Blank \
    -o "$work/plate" >/dev/null
(cd "$work/plate" && "$bin/velkor-report" -f params.txt >/dev/null &&
    "$bin/velkor-compare" -f params.txt >/dev/null)
keep plate "$work/plate/report.gp" "$work/plate/compare.gp"

"$bin/velkor-import" "$root/examples/replicates/replicates.csv" -o "$work/replicates" >/dev/null
(cd "$work/replicates" && "$bin/velkor-report" -f params.txt --fit-s0 >/dev/null)
keep replicates "$work/replicates/report.gp"

# A small plate by variant: the product read as absorbance, S0, baselines and a dead time
# fitted, constants per variant; its group picture.
python3 "$root/examples/plate384/make_plate384.py" "$work/variants" --variants 6 >/dev/null
"$bin/velkor-import" "$work/variants/plate384.csv" --layout "$work/variants/layout.csv" \
    --signal-per-conc 0.0054 -o "$work/variants/folder" >/dev/null
(cd "$work/variants/folder" &&
    "$bin/velkor-report" -f params.txt --fit-s0 --baseline --dead-time --by variant >/dev/null)
keep variants "$work/variants/folder/report.gp" "$work/variants/folder/report.groups.gp"

# Initial rates: velkor-rates on its walk-through plate.
"$bin/velkor-import" "$root/examples/initial-rates/initial-rates.csv" \
    --layout "$root/examples/initial-rates/layout.csv" --signal-per-conc 0.018 --conc-unit uM \
    --time-unit s -o "$work/rates" >/dev/null
(cd "$work/rates" && "$bin/velkor-rates" -f params.txt --by variant >/dev/null)
keep initial-rates "$work/rates/rates.gp"
