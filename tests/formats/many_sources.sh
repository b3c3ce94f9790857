#!/usr/bin/env bash
# Several plates into one folder: three plates of examples/plate384/make_plate384.py (two
# variants each, the product read as absorbance), each plate a file of its own. Imported from
# their folder with one layout whose plate column names each well's plate, and with one layout
# per plate, the folders are the same; both hold the very curves that the one table of all three
# plates (wells p1-A1, ...) gives, under their plate's names. The plate is a label: velkor-rates
# groups by variant across plates, and by plate. Two sources of one name are refused.
#
#   many_sources.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-sources.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$root/examples/plate384/make_plate384.py" . --plates 3 --variants 2 --files || exit 2
OPTIONS=(--signal-per-conc 0.0054 --conc-unit uM --time-unit s)

import() {  # import DIR ARGS...: status 0 or a failure named after DIR
    local dir=$1
    shift
    "$bin/velkor-import" "$@" "${OPTIONS[@]}" -o "$dir" >"$dir.out" 2>"$dir.err" ||
        fail "$dir: import status $?: $(head -n 3 "$dir.err")"
}

import by-column plates --layout layout-plates.csv
import by-plate plates/p1.csv plates/p2.csv plates/p3.csv --layout layouts/p1.csv \
    --layout layouts/p2.csv --layout layouts/p3.csv
import one-table plate384.csv --layout layout.csv
grep -qF "sources (3), each a plate:" by-column.out || fail "the summary does not list the sources"
grep -qF "wrote by-column: params.txt, 24 curve files, experiment.json" by-column.out ||
    fail "by-column: $(tail -n 1 by-column.out)"
grep -qF "velkor reads the first 16 plot lines: it fits 16 of these 24 curves" by-column.out ||
    fail "the summary does not say velkor's own limit"

python3 - <<'PY' || fail "the folders of one layout, three layouts and one table disagree"
import json, os
def load(folder):
    d = json.load(open(os.path.join(folder, "experiment.json")))
    curves = {}
    for c in d["curves"]:
        lines = [l for l in open(os.path.join(folder, c["file"])) if not l.startswith("#")]
        curves[c["file"]] = (c, lines)
    return d, curves
a, ca = load("by-column")
b, cb = load("by-plate")
t, ct = load("one-table")
assert [s["plate"] for s in a["sources"]] == ["p1", "p2", "p3"], a["sources"]
assert [s["layout"] for s in a["sources"]] == ["layout-plates.csv"] * 3
assert [s["layout"] for s in b["sources"]] == ["layouts/p%d.csv" % k for k in (1, 2, 3)]
assert a["curves"] == b["curves"], "one layout and three give other curves"
for name, (c, lines) in ca.items():
    plate, _, well = name[:-4].partition("_")
    assert c["plate"] == plate and c["groups"]["plate"] == plate and c["well"] == well, c
    assert c["groups"]["variant"].startswith(plate + "-v"), c["groups"]
    assert a["sources"][c["source"]]["plate"] == plate
    # The same reads in the one table of every plate: wells named p1-A1 there.
    other, other_lines = ct[plate + "-" + well + ".txt"]
    assert lines == other_lines, name
    assert c["s0"] == other["s0"] and c["enzyme"] == other["enzyme"], name
assert len(ca) == len(ct) == 24
PY

cd by-column || exit 2
for by in variant plate; do
    "$bin/velkor-rates" -f params.txt --by "$by" -o "rates-$by" >"rates-$by.out" 2>&1 ||
        fail "velkor-rates --by $by: status $?: $(tail -n 2 "rates-$by.out")"
done
python3 - <<'PY' || fail "velkor-rates does not group the plates' curves by their labels"
import json
variants = json.load(open("rates-variant.json"))["answer"]["groups"]
plates = json.load(open("rates-plate.json"))["answer"]["groups"]
assert sorted(g["name"] for g in plates) == ["p1", "p2", "p3"], plates
assert len(variants) == 6 and all(g["name"][:2] in ("p1", "p2", "p3") for g in variants)
PY
cd "$work" || exit 2

mkdir -p copy && cp plates/p1.csv copy/p1.csv
"$bin/velkor-import" plates/p1.csv copy/p1.csv "${OPTIONS[@]}" -o twice >twice.out 2>twice.err
[ $? -eq 2 ] && [ ! -e twice ] &&
    grep -qF "velkor-import: sources 'plates/p1.csv' and 'copy/p1.csv' are both plate 'p1'" twice.err ||
    fail "two sources of one name: $(head -n 1 twice.err)"

if [ $failures -eq 0 ]; then echo "many sources: all passed"; fi
exit $((failures > 0))
