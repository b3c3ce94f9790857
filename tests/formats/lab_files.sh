#!/usr/bin/env bash
# Lab files as they come (made by make_lab_files.py from curves of Km 50 uM, Vmax 5 uM/min):
# each either imports into a folder that velkor fits to that Km, or is refused with status 2,
# one line naming the trap, and nothing written.
#
#   lab_files.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_lab_files.py" "$work/files" || exit 1
cd "$work/files" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# fits KM FILE ARGS...: imported with status 0, velkor's Km within 0.1 % of KM (in the unit the
# folder is written in; TOLERANCE=0.003 fits ... for another share); the summary must hold every
# line given after --says.
fits() {
    local km=$1 file=$2
    shift 2
    local args=() says=()
    while [ $# -gt 0 ] && [ "$1" != --says ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift && says=("$@")
    local dir="$work/out-$file-$RANDOM"
    "$bin/velkor-import" "$file" "${args[@]}" -o "$dir" >"$dir.out" 2>"$dir.err" ||
        { fail "$file ${args[*]}: status $?: $(cat "$dir.err")"; return; }
    for line in "${says[@]}"; do
        grep -qF -- "$line" "$dir.out" || fail "$file: the summary does not say: $line"
    done
    (cd "$dir" && "$bin/velkor" -f params.txt >velkor.log 2>&1) || fail "$file: velkor status $?"
    # One interpreter for both checks: the layout recognised, and velkor's Km against KM.
    local verdict
    verdict=$(python3 - "$dir" "${FORMAT[$file]:-wide table}" "$km" "${TOLERANCE:-1e-3}" <<'PY'
import json, sys
folder, expected, km, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
format = json.load(open(folder + "/experiment.json"))["source"]["format"]
if format != expected:
    print("experiment.json names the format '%s', not '%s'" % (format, expected))
got = float(open(folder + "/velkor.log").read().split("\n")[-3])
if abs(got - km) > tolerance * km:
    print("Km %g, made with %g" % (got, km))
PY
)
    [ -z "$verdict" ] || fail "$file ${args[*]}: $verdict"
    LAST="$dir"
}

# says FILE ARGS... --says LINES...: imported with status 0, the summary holding every line.
says() {
    local file=$1
    shift
    local args=() lines=()
    while [ $# -gt 0 ] && [ "$1" != --says ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift && lines=("$@")
    local dir="$work/says-$RANDOM"
    "$bin/velkor-import" "$file" "${args[@]}" -o "$dir" >"$dir.out" 2>"$dir.err" ||
        { fail "$file ${args[*]}: status $?: $(cat "$dir.err")"; return; }
    for line in "${lines[@]}"; do
        grep -qF -- "$line" "$dir.out" || fail "$file: the summary does not say: $line"
    done
    LAST="$dir"
}

# unreached_as_velkor FOLDER: the reads the import says velkor will not reach are, curve by
# curve, as many as the report finds velkor's own simulation leaves out.
unreached_as_velkor() {
    local dir=$1
    (cd "$dir" && "$bin/velkor-report" -f params.txt >report.out 2>&1)
    python3 - "$dir.out" "$dir/report.out" <<'PY' || fail "$dir: the reads velkor will not reach differ from the report's"
import re, sys
said = {}
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r"  (\S+\.txt): lines (\d+)\u2013(\d+) \(", line)
    if m:
        said[m.group(1)] = int(m.group(3)) - int(m.group(2)) + 1
found = {m.group(1): int(m.group(2))
         for m in re.finditer(r"(\S+\.txt):\d+: .*?, (\d+) in all", open(sys.argv[2], encoding="utf-8").read())}
sys.exit(not said or said != found)
PY
}

# refused FILE MESSAGE ARGS...: status 2, the one line "velkor-import: MESSAGE", nothing written.
refused() {
    local file=$1 message=$2
    shift 2
    local dir="$work/refused-$RANDOM"
    "$bin/velkor-import" "$file" "$@" -o "$dir" >"$dir.out" 2>"$dir.err"
    local status=$?
    [ $status -eq 2 ] || fail "$file $*: status $status, expected 2"
    [ -s "$dir.out" ] && fail "$file $*: wrote to standard output"
    [ -e "$dir" ] && fail "$file $*: left a folder"
    [ "$(grep -vc '^ \|^usage:' "$dir.err")" -eq 1 ] || fail "$file $*: not one line: $(cat "$dir.err")"
    [ "$(head -n 1 "$dir.err")" = "velkor-import: $message" ] ||
        fail "$file $*: said '$(head -n 1 "$dir.err")', expected '$message'"
}

# The layout each file is recognised as (experiment.json's source.format); others: a wide table.
declare -A FORMAT=(
    [slip.json]="EnzymeML v2 document" [pato.json]="EnzymeML v2 document"
    [absorbance.json]="EnzymeML v2 document" [product-only.json]="EnzymeML v2 document"
    [hcahas.omex]="EnzymeML v1 archive"
    [softmax-time-utf16le.txt]="SoftMax Pro text export"
    [softmax-time-utf16be.txt]="SoftMax Pro text export"
    [softmax-plate-latin1.txt]="SoftMax Pro text export" [gen5.txt]="Gen5 text export"
    [skanit.xlsx]="SkanIt report sheet" [spark.xlsx]="Tecan Spark result sheet"
    [gen5.xlsx]="Gen5 workbook" [magellan.xlsx]="Magellan kinetic sheet"
    [two-sheets.xlsx]="workbook" [magellan-assigned.xlsx]="Magellan kinetic sheet"
    [softmax-reduced.txt]="SoftMax Pro text export" [initconcid.omex]="EnzymeML v1 archive"
    [cephalexin.omex]="EnzymeML v1 archive" [gen5-resaved.xlsx]="Gen5 workbook")

FACTOR=(--signal-per-conc 0.00622)
S0S=(--s0 25uM,50uM,100uM,200uM)

# 1. EnzymeML units whose name and base units disagree.
refused slip.json "slip.json: measurements[0].species_data[0].time_unit: unit 'min': its name says 60 s, its base units 600 s (scale 1 on second): a factor of 10 between them; give --units-from names or --units-from base"
fits 0.05 slip.json --units-from names --says "unit 'mmole / l': 1 mM from its name (--units-from), not 0.1 mM"
# 2. EnzymeML v1 archives; files of other kinds named as such.
refused hcahas.omex "hcahas.omex: experiment.xml: unitDefinition 'u3': unit 'min': its name says 60 s, its base units 600 s (scale 1 on second): a factor of 10 between them; give --units-from names or --units-from base"
fits 50 hcahas.omex --units-from names --says "EnzymeML v1 archive: experiment.xml, 4 measurements" \
    "S0 200 uM (initConc), 21 points, measurement m3, 'S0 200 uM (s0_m3_1)'"
refused unknown.bin "unknown.bin: not text (it holds NUL bytes): a file of an unknown kind; expected an EnzymeML document (JSON), an EnzymeML v1 archive (.omex), a workbook (.xlsx) or a table"
refused notes.pdf "notes.pdf: a PDF document, not read"
refused archive.zip "archive.zip: a ZIP archive holding neither xl/workbook.xml (a workbook) nor manifest.xml (an EnzymeML v1 archive): expected an EnzymeML document (JSON), an EnzymeML v1 archive (.omex), a workbook (.xlsx) or a table"
# 3. UTF-16 with a byte-order mark (and the plate export it holds, item 4).
for order in le be; do
    fits 50 softmax-time-utf16$order.txt "${FACTOR[@]}" --blank B1 --layout softmax-layout.csv \
        --says "SoftMax Pro text export: plate 'Kinetics' (line 2), TimeFormat, absorbance at 340 nm" \
        "curve 'B2': not in the layout softmax-layout.csv" "A1.txt S0 25 uM (layout), 21 points"
done
# 4. Plate exports and workbooks.
fits 50 softmax-plate-latin1.txt "${FACTOR[@]}" --s0 25uM,50uM,100uM --blank B2 \
    --says "SoftMax Pro text export: plate 'Plate#1' (line 2), PlateFormat, absorbance at 340 nm"
fits 50 gen5.txt "${FACTOR[@]}" "${S0S[@]}" --blank A5 \
    --says "Gen5 text export: the table of read '340' (line 41)" \
    "lines 63-64: reads planned but not taken (0:00:00, no values), not read"
fits 0.05 skanit.xlsx --signal-per-conc 6.22 --blank "Blank1 (B01)" \
    --says "SkanIt report sheet: the table at row 10" "column 'Reading' (a read counter) not read" \
    "Un0001_A01.txt S0 0.025 mM (row 'conc [NADH] (mM)'), 21 points"
fits 50 spark.xlsx "${FACTOR[@]}" "${S0S[@]}" --blank B1 \
    --says "Tecan Spark result sheet: the table at row 21" "wide layout: times in column 'Time [s]', 4 curve columns"
fits 50 gen5.xlsx "${FACTOR[@]}" "${S0S[@]}" --blank A5 --says "Gen5 workbook: the table at row 45"
fits 50 magellan.xlsx "${FACTOR[@]}" "${S0S[@]}" --blank B1 --says "Magellan kinetic sheet: 21 cycles"
refused two-sheets.xlsx "two-sheets.xlsx (sheet 'Notes'): no table: expected a header row and rows of at least two columns"
fits 50 two-sheets.xlsx --sheet Kinetics --says "workbook, sheet 'Kinetics' (--sheet of 2)"
# 5. Headers and columns.
refused headerless.csv "headerless.csv:1: no header: the table's first row holds only numbers ('0.0', '25.0000', '50.0000', ...): name the columns with --columns time,NAME,... or give --layout"
fits 50 headerless.csv --columns "time (min),25 uM,50 uM,100 uM,200 uM"
refused copasi.txt "copasi.txt:1: no header, and 3 blocks of numbers separated by blank lines (the next at 13; experiments, as COPASI writes them): save one experiment as a table with a header row"
refused copasi-headed.txt "copasi-headed.txt:24: the header of line 1 comes again: several experiments in one file (as COPASI writes them): save one experiment per file"
refused copasi-one.txt "copasi-one.txt: columns '[S]' and '[P]' are species (COPASI's [X] notation), not curves of one substrate: choose the substrate's column with --wells" --time-unit min --conc-unit uM
refused reading-counter.csv "reading-counter.csv:1: no time column: column 'Reading' counts the reads (1, 2, 3, ...), and no column is named as a time ('Time (s)')"
refused numbered-rows.csv "numbered-rows.csv:1: no time column: column 'n' counts the reads (1, 2, 3, ...), and no column is named as a time ('Time (s)')"
fits 0.05 units-in-headers.csv --says "rep3_umol_L.txt S0 0.05 mM (first point)"
fits 50 empty-last-column.csv --says "curve '400 uM': an empty column (no value in any row)"
fits 50 cut.csv --says "line 22: the file ends inside this row (4 of 5 fields, no line end): cut off, not read"
# 6. Choosing wells.
fits 50 plate96.csv --wells A1-A12,B3 --says "--wells A1-A12,B3: 12 of 25 curves chosen" \
    "curve 'A10': an empty well (no value in any row)" "curve 'A11 (100 uM)': flat: no change beyond the noise"
fits 50 plate96.csv --exclude H1-H12 --says "--exclude H1-H12: 12 curves left out" \
    "curve 'Blank A9': a blank (named 'Blank A9')"
refused plate96.csv "--wells: 'C1' names no curve of plate96.csv" --wells A1-A4,C1
# 7. A signal under a concentration header.
refused signal.csv "signal.csv: 'A1 (50 µM)': the first sample, 0.96 uM at 0 s, is 52.0833 times below S0 50 uM (header): the values look like a signal (absorbance, fluorescence), not a concentration: give --signal-per-conc F (or --s0-from first, if they are concentrations)"
# 8. Data types as ontology terms; a document holding only the product's course.
fits 50 pato.json --says "data type 'http://purl.obolibrary.org/obo/PATO_0000033' read as concentration"
fits 50 pato.json "${FACTOR[@]}" --says "--signal-per-conc not used: the values are concentrations"
refused absorbance.json "absorbance.json: measurements[0].species_data[0].data_type: values are absorbance readings: give --signal-per-conc F (the signal per unit of concentration) to read them as concentrations"
fits 50 absorbance.json "${FACTOR[@]}" --conc-unit uM
# velkor fits the substrate written as S0 - P / n (n = 2 here); without the substrate's S0
# nothing can be made of the product's course.
fits 50 product-only.json
refused product-no-s0.json "product-no-s0.json: no curve to fit ('S0 25 uM': a product's course, whose S0 must be given (EnzymeML: the substrate's initial concentration; tables: the header, --s0 or the layout))"

# Round two.
# 1. Plate maps as grids: a CSV of 8x12 grids, a plate-map workbook (a sheet per field),
# Magellan's own "Well assignment" sheet, and a 384-well plate's 16x24 grids.
fits 50 softmax-time-utf16le.txt "${FACTOR[@]}" --blank B1 --layout plate-map.csv \
    --says "layout plate-map.csv: 5 wells, grids 'S0 (uM)', 'Enzyme (nM)', 'Group'" \
    "A4.txt S0 200 uM (layout), 21 points"
fits 50 softmax-plate-latin1.txt "${FACTOR[@]}" --blank B2 --layout plate-map.xlsx \
    --says "layout plate-map.xlsx: 4 wells, grids 'S0 (uM)', 'Enzyme (nM)', 'Group'"
fits 50 magellan-assigned.xlsx "${FACTOR[@]}" --blank B1 \
    --says "layout magellan-assigned.xlsx (sheet 'Well assignment'): 5 wells, grids 'Well assignment' (the workbook's own plate map)" \
    "A3.txt S0 100 uM (layout), 21 points"
fits 50 magellan-assigned.xlsx "${FACTOR[@]}" --blank B1 --layout magellan-assigned.xlsx \
    --layout-sheet "Well assignment" --says "A1.txt S0 25 uM (layout), 21 points"
fits 50 plate384.csv --layout plate384-map.csv --says "P24.txt S0 200 uM (layout), 21 points"
refused plate384.csv "--layout-sheet: plate384-map.csv is text, not a workbook" \
    --layout plate384-map.csv --layout-sheet S0
# 2. S0 in free-text headers, an inhibitor's amount a numeric label; without the factor the
# absorbances are no longer read as concentrations silently.
fits 50 free-text-headers.csv "${FACTOR[@]}" --blank Blank \
    --says "Acarbose_0_mg_ml_substrate_0.2_mM.txt S0 200 uM (header), 21 points" \
    "S0_50_uM.txt                          S0 50 uM (header), 21 points"
refused free-text-headers.csv "free-text-headers.csv: 'Acarbose 0 mg/ml substrate 25 µM': the first sample, 0.2055 uM at 0 s, is 121.655 times below S0 25 uM (header): the values look like a signal (absorbance, fluorescence), not a concentration: give --signal-per-conc F (or --s0-from first, if they are concentrations)"
# 3. EnzymeML v1: S0 by initConcID and the enzyme from its species (the oldest form); PGME a
# substrate and PG a product in a mechanism of enzyme complexes.
fits 50 initconcid.omex --says "AnyName_repl2.txt S0 100 uM (initConc c2), 21 points" \
    "enzyme p0: 50 nM from its species' initialConcentration (the measurements give none)"
fits 50 cephalexin.omex --species s0 --says "PGME_200_uM.txt S0 200 uM (initConc), 21 points"
fits 50 cephalexin.omex --species s3 \
    --says "s3: a product of r6 (from s0, stoichiometry 1): its course is product data"
# 4. SoftMax Pro: a reduced grid straight after the last read, and a Group: block.
fits 50 softmax-reduced.txt "${FACTOR[@]}" --blank B2 --layout plate-map.xlsx \
    --says "  lines 66–67: the reduced-data grid of plate 'Plate#1'" \
    "  lines 70–74: Group: 'Rates' (a table of results)"
# 5. A value 1000 times its neighbour (text cells re-saved under another locale), named with
# the cells' formats; a product's rising course refused as a substrate's.
refused gen5-resaved.xlsx "gen5-resaved.xlsx: 'A4': the first sample, 208031 uM at 0 s, is 1040.15 times S0 200 uM (--s0): row 71: 0.9918 after 1004 (row 70), about a thousandth of it (row 70 text, row 71 text): a decimal point read as a thousands separator? check the cells" \
    "${FACTOR[@]}" "${S0S[@]}" --blank A5
says gen5-resaved.xlsx "${FACTOR[@]}" "${S0S[@]}" --blank A5 --s0-from first \
    --says "    row 71: 0.9918 after 1004 (row 70), about a thousandth of it"
refused product-rising.csv "product-rising.csv: '25 uM': its values rise all along, from 0 to 13.0556 uM (slope 0.021734 +- 0.000365755 uM/s), where a substrate's fall: if the wells hold a product's course, give --measured product (S0 from the header, the layout or --s0)" \
    --signal-per-conc 0.018 --blank Blank
fits 50 product-rising.csv --signal-per-conc 0.018 --blank Blank --measured product
# 6. Checks only on the wells chosen: H12's 'Error' cells and its missing unit are never
# looked at; the map's unread row C is said once, as a block.
fits 50 plate-partial.csv --layout plate-partial-map.csv "${FACTOR[@]}" --blank B1 \
    --says "layout plate-partial-map.csv: 12 wells not in plate-partial.csv, no curve for them: C1–C12" \
    "curve 'H12': not in the layout plate-partial-map.csv"
# 7. The time unit by cost: reads every 6 min a second or two late, 17 million steps in s,
# 4800 in h (velkor's Km moves by 0.14 %, the exact fits' not at all).
TOLERANCE=0.003 fits 50 long-run.csv --says "time unit h (chosen: the coarsest in which velkor reaches every read, none moved by over 1 % of its spacing): 4800 steps per evaluation" \
    "  in s: 17280000 steps, on the grid"
# 8. Reads velkor will not reach, as its own simulation finds them.
says reread.csv --time-unit min --says "  25_uM.txt: lines 6–23 (line 6: on the 0.01 step of the read before)"
unreached_as_velkor "$LAST"

# Round three.
# 1. Standards on the plate calibrate the signal: TNB's line (its buffer blank subtracted from
# standards and samples alike) and p-nitrophenolate's bend (a quadratic by AICc, its last reads
# beyond the top standard left out, or converted when asked), each checked against an
# independent fit of the same standards; a calibration is refused with a factor besides.
TOLERANCE=0.05 fits 50 standards-tnb.csv --layout standards-tnb-layout.csv --blank B1 \
    --says "calibration: linear, signal = " "(c in uM), from 14 standards (0 .. 150 uM)" \
    "blank 'B1': mean 0.0504619 +- 0.00041 (standard error; sd 0.0019, 21 reads)"
python3 "$here/check_standards.py" standards-tnb.csv standards-tnb-layout.csv "$LAST" \
    --blank B1 || fail "standards-tnb.csv: the calibration differs from the independent fit"
TOLERANCE=0.05 fits 50 standards-pnp.csv --layout standards-pnp-layout.csv \
    --says "calibration: quadratic, signal = " "3 reads beyond that range left out" \
    "A4.txt: 3 points (signal beyond the standards' range"
python3 "$here/check_standards.py" standards-pnp.csv standards-pnp-layout.csv "$LAST" ||
    fail "standards-pnp.csv: the calibration differs from the independent fit"
TOLERANCE=0.05 fits 50 standards-pnp.csv --layout standards-pnp-layout.csv --extrapolate \
    --says "3 reads beyond that range converted (--extrapolate)"
python3 "$here/check_standards.py" standards-pnp.csv standards-pnp-layout.csv "$LAST" \
    --extrapolate || fail "standards-pnp.csv --extrapolate: the conversion differs"
refused standards-pnp.csv "--signal-per-conc and the layout's standard wells both convert the signal: give one" \
    --layout standards-pnp-layout.csv "${FACTOR[@]}"
# 2. Reads chosen at the import: a window, an exclusion, a detector's ceiling. Point 0 of the
# wells at 200 uM, read at the ceiling, gives way to '0 S0'; every read left out is listed and
# recorded with its number, time and reason.
says plate96.csv --wells A1-A8 --window 0,5min --exclude "A1:3-4" --max-signal 190 \
    --says "A1_25_uM.txt: 2 points (excluded (--exclude)): lines 5–6" \
    "A1_25_uM.txt: 10 points (outside the window (--window)): lines 13–22" \
    "A7_200_uM.txt: 6 points (at or above the detector's ceiling 190 (--max-signal)): lines 2–7" \
    "point 0 (line 2) left out by the selection: point '0 200' written in its place" \
    "detector saturated: A7_200_uM.txt, A8_200_uM.txt (written, not left out)"
python3 - "$LAST" <<'PY' || fail "plate96.csv with a selection: the files or experiment.json disagree"
import json, os, sys
folder = sys.argv[1]
d = json.load(open(os.path.join(folder, "experiment.json")))
s = d["selection"]
assert s["window"]["as_given"] == "0,5min" and s["exclude"] == "A1:3-4" and s["max_signal"] == 190
scale = 60.0 / d["time"]["seconds"]  # minutes in the folder's unit
assert abs(s["window"]["from"]) < 1e-12 and abs(s["window"]["to"] - 5 * scale) < 1e-9, s["window"]
total = 0
for c in d["curves"]:
    rows = [l.split() for l in open(os.path.join(folder, c["file"])) if not l.startswith("#")][1:]
    times = [float(r[0]) for r in rows]
    out = c["selection"]["left_out"]
    total += len(out)
    assert max(times) <= 5 * scale + 1e-9, c["file"]
    assert len(rows) == c["points"], c["file"]
    for r in out:
        assert r["time"] not in times[1:], (c["file"], r)
a1 = next(c for c in d["curves"] if c["file"] == "A1_25_uM.txt")
assert [r["point"] for r in a1["selection"]["left_out"]][:2] == [3, 4], a1["selection"]
a7 = next(c for c in d["curves"] if c["file"] == "A7_200_uM.txt")
assert a7["point_0_added"] and a7["selection"]["left_out"][0]["point"] == 0
assert total == s["reads_left_out"]
PY
refused plate96.csv "--window: '0,300': the times have no unit: write it (--window 0,5min) or give --time-unit" \
    --window 0,300
refused plate96.csv "--exclude: no curve 'Z9' (a curve file as written, its name in the source, or its well)" \
    --wells A1-A8 --exclude Z9:1
# 3. Several plates in a folder, one layout naming each well's plate or one layout per plate:
# the same folder either way, each file carrying its plate, the plate a label.
fits 50 plates --layout plates-layout.csv --says "sources (3), each a plate:" \
    "  plates/plate-b.csv (plate plate-b, layout plates-layout.csv)" \
    "plate-c_A4.txt S0 200 uM (layout), 21 points"
one=$LAST
fits 50 plates --layout plate-layouts/plate-a.csv --layout plate-layouts/plate-b.csv \
    --layout plate-layouts/plate-c.csv
python3 - "$one" "$LAST" <<'PY' || fail "plates: one layout and three give different folders"
import json, sys
a, b = (json.load(open(f + "/experiment.json")) for f in sys.argv[1:])
assert [s["plate"] for s in a["sources"]] == ["plate-a", "plate-b", "plate-c"]
for d in (a, b):
    for s in d["sources"]:
        s.pop("layout")
    d["source"].pop("file", None)
assert a == b
for c in a["curves"]:
    assert c["groups"]["plate"] == c["plate"] and c["file"].startswith(c["plate"] + "_")
    assert c["groups"]["variant"] == "v" + "abc".index(c["plate"][-1:]).__add__(1).__str__()
PY
refused plates "2 --layout files for 3 sources: give one per source, in order, or one for all of them" \
    --layout plates-layout.csv --layout plates-layout.csv

if [ $failures -eq 0 ]; then echo "lab files: all passed"; fi
exit $((failures > 0))
