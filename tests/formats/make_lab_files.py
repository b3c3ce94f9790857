#!/usr/bin/env python3
"""Lab files in the layouts plate readers, spreadsheets and EnzymeML writers use, each holding
the same closed-form substrate curves (Km 50 uM, Vmax 5 uM/min), so that an import that reads
them right fits those constants. Some hold the traps velkor-import must refuse or say.

    make_lab_files.py OUT_DIR

Standard library only. The substrate at time t solves t = (S0 - S + Km ln(S0 / S)) / Vmax; a
signal is BLANK + EPSILON * S (NADH at 340 nm: 0.00622 per uM).
"""
import json
import math
import os
import random
import sys
import zipfile

KM, VMAX = 50.0, 5.0  # uM, uM/min
S0S = [25.0, 50.0, 100.0, 200.0]  # uM
EPSILON, BLANK = 0.00622, 0.05  # absorbance per uM, buffer's absorbance
TIMES_S = [30 * k for k in range(21)]  # 0 to 10 min


def substrate(s0, t_min):
    """S(t) by Newton's method on the integrated rate law."""
    s = s0 * 0.5 if t_min > 0 else s0
    if t_min == 0:
        return s0
    for _ in range(100):
        f = s0 - s + KM * math.log(s0 / s) - VMAX * t_min
        df = -1 - KM / s
        step = f / df
        s = max(s - step, s * 1e-3)
        if abs(step) < 1e-14 * s0:
            break
    return s


def course(s0, times_s=TIMES_S):
    return [substrate(s0, t / 60.0) for t in times_s]


def absorbance(s):
    return BLANK + EPSILON * s


def clock(seconds):
    return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


class Zip(zipfile.ZipFile):
    """A ZIP whose entries carry one fixed date, so that the files come out the same each time."""

    def writestr(self, name, data, *args, **kwargs):
        info = zipfile.ZipInfo(name, date_time=(2024, 1, 15, 10, 32, 6))
        info.compress_type = self.compression
        super().writestr(info, data, *args, **kwargs)


def write(out, name, data, mode="w", encoding="utf-8", newline="\n"):
    path = os.path.join(out, name)
    if "b" in mode:
        with open(path, mode) as f:
            f.write(data)
    else:
        with open(path, mode, encoding=encoding, newline="") as f:
            f.write(data.replace("\n", newline))


# ---------------------------------------------------------------- SoftMax Pro text exports

def softmax_time_format():
    """TimeFormat, kinetic: two plate blocks and a note; wells A1-A4 (S0s), B1 the blank, B2
    not read (empty), the degree sign as U+00A1, lines ending with a tab, reduced data."""
    wells = ["A1", "A2", "A3", "A4", "B1", "B2"]
    lines = ["##BLOCKS= 3"]
    lines.append("Plate:\tKinetics\t1.3\tTimeFormat\tKinetic\tAbsorbance\tRaw\tFALSE\t%d\t%d\t30"
                 "\t\t\t\t1\t340 \t1\t4\t8\t1\t2\t\t" % (len(TIMES_S), TIMES_S[-1]))
    lines.append("Time\tTemperature(\u00a1C)\t" + "\t".join(wells) + "\t")
    curves = [course(s0) for s0 in S0S]
    for k, t in enumerate(TIMES_S):
        cells = ["%.4f" % absorbance(c[k]) for c in curves] + ["%.4f" % BLANK, ""]
        lines.append("%02d:%02d:%02d\t25.0\t" % (t // 3600, t // 60 % 60, t % 60) +
                     "\t".join(cells) + "\t")
    lines += ["", "\t\t" + "\t".join(wells) + "\t", "\t\t-1.0\t-2.0\t-3.0\t-4.0\t0.0\t\t", "~End"]
    lines += ["Plate:\tEndpoint check\t1.3\tTimeFormat\tEndpoint\tAbsorbance\tRaw\tFALSE\t1\t0\t0"
              "\t\t\t\t1\t340 \t1\t1\t1\t1\t1\t\t", "\tTemperature(\u00a1C)\tA1\t", "\t25.0\t0.5\t",
              "~End"]
    lines += ["Note:", "Made up for velkor-import's tests", "~End"]
    lines.append("Original Filename: kinetics; Date Last Saved: 1/15/2024 10:32:07 AM")
    return "\r\n".join(lines) + "\r\n"


def softmax_plate_format():
    """PlateFormat, old version, decimal comma, 8-bit (byte A1 for the degree sign): rows A-B,
    columns 1-2; A1, A2, B1 S0s; B2 the blank."""
    lines = ["##BLOCKS= 1          ",
             "Plate:\tPlate#1\t1,1\tPlateFormat\tKinetic\tAbsorbance\tRaw\tFALSE\t%d\t%d\t30\t\t\t\t1"
             "\t340\t1\t2\t4\t" % (len(TIMES_S), TIMES_S[-1]),
             "Time(hh:mm:ss)\tTemperature(\u00a1C)\t1\t2\t\t"]
    curves = [course(s0) for s0 in S0S[:3]]
    for k, t in enumerate(TIMES_S):
        time = "%d:%02d" % (t // 60, t % 60)
        a = ["%.4f" % absorbance(c[k]) for c in curves]
        lines.append("%s\t37,00\t%s\t%s\t\t" % (time, a[0].replace(".", ","), a[1].replace(".", ",")))
        lines.append("\t\t%s\t%s\t\t" % (a[2].replace(".", ","), ("%.4f" % BLANK).replace(".", ",")))
        lines.append("\t\t")
    lines.append("~End")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------- Gen5 text export

def gen5_text():
    wells = ["A1", "A2", "A3", "A4", "A5"]
    lines = ["", "", "Software Version\t3.11.19", "", "Experiment File Path:\tC:\\Data\\x.xpt",
             "Plate Number\tPlate 1", "Date\t1/15/2024", "Time\t10:32:07 AM", "",
             "Procedure Details", "", "Plate Type\t96 WELL PLATE",
             "Set Temperature\tSetpoint 30\u00b0C",
             "Start Kinetic\tRuntime 0:10:00 (HH:MM:SS), Interval 0:00:30, 23 Reads",
             "    Read\tAbsorbance Endpoint", "\tA1..A5", "\tWavelengths:  340", "End Kinetic\t", "",
             "Layout", "\t" + "\t".join(str(c) for c in range(1, 13)),
             "A\tSPL1\tSPL2\tSPL3\tSPL4\tBLK1" + "\t" * 8 + "Well ID",
             "\t25\t50\t100\t200" + "\t" * 9 + "Conc/Dil"]
    for row in "BCDEFGH":
        lines += [row + "\t" * 13 + "Well ID", "\t" * 13 + "Conc/Dil"]
    lines += ["", "340", "", "Time\tT\u00b0 340\t" + "\t".join(wells)]
    curves = [course(s0) for s0 in S0S]
    for k, t in enumerate(TIMES_S):
        cells = ["%.4f" % absorbance(c[k]) for c in curves] + ["%.4f" % BLANK]
        lines.append(clock(t) + "\t30.0\t" + "\t".join(cells))
    lines += ["0:00:00\t\t\t\t\t\t", "0:00:00\t\t\t\t\t\t", "", "Results", "Well\tMax V",
              "A1\t-1.0"]
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------- workbooks

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"


def xml_escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def column_name(index):
    name = ""
    index += 1
    while index:
        index, r = divmod(index - 1, 26)
        name = chr(65 + r) + name
    return name


def sheet_xml(rows):
    """rows: {row_number: [cell or None]}, a cell (value, kind): kind 's' a string (inline),
    'n' a number, 'time' a day fraction styled h:mm:ss, 'elapsed' [h]:mm:ss, '0.000' a number
    in that format, 'shared' a shared string index."""
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
           '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>' % (MAIN, RELS)]
    for r in sorted(rows):
        out.append('<row r="%d">' % r)
        for c, cell in enumerate(rows[r]):
            if cell is None:
                continue
            value, kind = cell
            ref = "%s%d" % (column_name(c), r)
            if kind == "s":
                out.append('<c r="%s" t="inlineStr"><is><t xml:space="preserve">%s</t></is></c>'
                           % (ref, xml_escape(value)))
            elif kind == "shared":
                out.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, value))
            elif kind == "time":
                out.append('<c r="%s" s="1"><v>%r</v></c>' % (ref, value))
            elif kind == "elapsed":
                out.append('<c r="%s" s="2"><v>%r</v></c>' % (ref, value))
            elif kind == "0.000":
                out.append('<c r="%s" s="3"><v>%r</v></c>' % (ref, value))
            else:
                out.append('<c r="%s"><v>%r</v></c>' % (ref, value))
        out.append("</row>")
    out.append("</sheetData></worksheet>")
    return "".join(out)


def workbook(path, sheets, shared=()):
    """sheets: [(name, rows)]; the parts as a spreadsheet program writes them, the first
    sheet's part named last and its target absolute, as some writers do."""
    with Zip(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/content-types"><Default Extension="xml" '
                   'ContentType="application/xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>' % (PACKAGE_RELS, RELS))
        entries = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>'
                          % (xml_escape(name), i + 1, i + 1) for i, (name, _) in enumerate(sheets))
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s">'
                   '<sheets>%s</sheets></workbook>' % (MAIN, RELS, entries))
        rels = "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="%s"/>'
                       % (i + 1, RELS, "/xl/worksheets/sheet%d.xml" % (len(sheets) - i)
                          if i == 0 else "worksheets/sheet%d.xml" % (len(sheets) - i))
                       for i in range(len(sheets)))
        rels += ('<Relationship Id="rId90" Type="%s/styles" Target="styles.xml"/>'
                 '<Relationship Id="rId91" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
                 % (RELS, RELS))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s'
                   '</Relationships>' % (PACKAGE_RELS, rels))
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s"><numFmts count="1">'
                   '<numFmt numFmtId="164" formatCode="0.000"/></numFmts><cellXfs count="4">'
                   '<xf numFmtId="0"/><xf numFmtId="21" applyNumberFormat="1"/>'
                   '<xf numFmtId="46" applyNumberFormat="1"/>'
                   '<xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>' % MAIN)
        items = "".join("<si><t xml:space=\"preserve\">%s</t></si>" % xml_escape(s) for s in shared)
        z.writestr("xl/sharedStrings.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s">%s</sst>' % (MAIN, items))
        for i, (name, rows) in enumerate(sheets):
            z.writestr("xl/worksheets/sheet%d.xml" % (len(sheets) - i), sheet_xml(rows))


def s(text):
    return (text, "s")


def n(value):
    return (value, "n")


def skanit_rows():
    """A SkanIt step sheet: metadata in column A, a concentration row above 'Reading | avg.
    time [s]', wells 'Un0001 (A01)', a blank, one-space cells after the last well."""
    rows = {1: [s("Measurement results")], 2: [s("session.skax")], 3: [s("1/15/2024 10:32 AM")],
            4: [s(" ")], 5: [s("Absorbance 1")], 6: [s("Wavelength: 340 nm")], 7: [s(" ")],
            8: [s("Plate 1")]}
    names = ["Un%04d (A%02d)" % (i + 1, i + 1) for i in range(4)] + ["Blank1 (B01)"]
    rows[9] = [s(" "), s("conc [NADH] (mM)")] + [n(x / 1000) for x in S0S] + [n(0)]
    rows[10] = [s("Reading"), s("avg. time [s]")] + [s(x) for x in names]
    curves = [course(s0) for s0 in S0S]
    for k, t in enumerate(TIMES_S):
        rows[11 + k] = ([n(k + 1), n(round(t + 0.09 * (k > 0), 2))] +
                        [n(round(absorbance(c[k]), 4)) for c in curves] + [n(BLANK), s(" ")])
    end = 11 + len(TIMES_S)
    rows[end] = [s(" ")]
    rows[end + 2] = [s("Autoloading range A1 - BW913")]
    return rows


def spark_rows():
    """A Tecan Spark result sheet: labels in A, values in E; 'Cycle Nr.' as text; 'Time [s]'."""
    rows = {1: [s("Application: SparkControl"), None, None, None, s("V3.1")],
            2: [s("Device: Spark")], 4: [s("Date: "), None, None, None, s("2024-01-15")],
            11: [s("Kinetic duration"), None, None, None, s("00:10:00"), s("hh:mm:ss")],
            16: [s("Measurement wavelength"), None, None, None, n(340), s("nm")],
            20: [s("Label 1")],
            21: [s("Cycle Nr."), s("Time [s]"), s("Temp. [\u00b0C]"), s("A1"), s("A2"), s("A3"),
                 s("A4"), s("B1")]}
    curves = [course(s0) for s0 in S0S]
    for k, t in enumerate(TIMES_S):
        rows[22 + k] = ([s(str(k + 1)), n(t + 0.011 * (k > 0)), n(25.0)] +
                        [n(round(absorbance(c[k]), 4)) for c in curves] + [n(BLANK)])
    rows[23 + len(TIMES_S) + 1] = [s("End Time"), None, None, None, s("2024-01-15 10:42:09")]
    return rows


def gen5_rows(times_s=TIMES_S):
    """A Gen5 workbook: keys in A, values in B; the table from column B; times as day fractions
    with a whole-day offset of 2 (a date on 1900-01-01), styled h:mm:ss; the first time empty."""
    rows = {2: [s("Software Version"), s("3.11.19")], 6: [s("Plate Number"), s("Plate 1")],
            13: [s("Procedure Details")], 43: [n(340)],
            45: [None, s("Time"), s("T\u00b0 340"), s("A1"), s("A2"), s("A3"), s("A4"), s("A5")]}
    curves = [course(s0, times_s) for s0 in S0S]
    for k, t in enumerate(times_s):
        time = None if k == 0 else (2 + t / 86400.0, "time")
        rows[46 + k] = ([None, time, n(30.0)] + [n(round(absorbance(c[k]), 4)) for c in curves] +
                        [n(BLANK)])
    return rows


def magellan_rows():
    """Magellan: a cycle line per read in column A, then rows of a well and its values."""
    rows = {}
    for k, t in enumerate(TIMES_S):
        rows[1 + k] = [s("Monday, January 15, 2024: 10:%02d:%02d / %d sec / 30.0\u00b0C"
                         % (32 + t // 60, t % 60, t))]
    curves = [course(s0) for s0 in S0S]
    first = len(TIMES_S) + 3
    for w in range(2):
        row = []
        for j in range(2):
            c = curves[2 * w + j]
            row += [s("A%d" % (2 * w + j + 1))] + [n(round(absorbance(x), 4)) for x in c]
        rows[first + w] = row
    rows[first + 2] = [s("B1")] + [n(BLANK)] * len(TIMES_S)
    return rows


def sheets_with_notes():
    """Two sheets: notes first, the data (S0 in the headers, concentrations) on 'Kinetics'."""
    notes = {1: [s("Made up for velkor-import")], 2: [s("Data on the sheet 'Kinetics'")]}
    data = {1: [s("Time (min)")] + [s("%g uM" % s0) for s0 in S0S]}
    curves = [course(s0) for s0 in S0S]
    for k, t in enumerate(TIMES_S):
        data[2 + k] = [n(t / 60.0)] + [n(round(c[k], 4)) for c in curves]
    return [("Notes", notes), ("Kinetics", data)]


# ---------------------------------------------------------------- EnzymeML

def unit(name, bases):
    return {"id": name, "name": name,
            "base_units": [{"kind": k, "exponent": e, "multiplier": m, "scale": sc}
                           for k, e, m, sc in bases]}


def enzymeml_v2(data_unit, time_unit, time_values, values_of, data_type="concentration",
                species=("s1",), prepared_of=lambda s0: s0):
    measurements = []
    for i, s0 in enumerate(S0S):
        entries = []
        for sp in species:
            entries.append({"species_id": sp, "prepared": prepared_of(s0) if sp == "s1" else 0.0,
                            "data": values_of(sp, s0), "time": time_values,
                            "data_unit": data_unit, "time_unit": time_unit,
                            "data_type": data_type, "is_simulated": False})
        entries.append({"species_id": "e1", "prepared": 50.0, "data_unit":
                        unit("nmol / l", [("mole", 1, 1.0, -9.0), ("litre", -1, 1.0, 0.0)]),
                        "time_unit": None})
        measurements.append({"id": "m%d" % i, "name": "S0 %g uM" % s0, "species_data": entries})
    return {"name": "made up", "version": "2.0", "creators": [], "vessels": [],
            "proteins": [{"id": "e1", "name": "hydrolase"}],
            "small_molecules": [{"id": "s1", "name": "substrate"}, {"id": "p1", "name": "product"}],
            "reactions": [{"id": "r1", "reactants": [{"species_id": "s1", "stoichiometry": 1.0}],
                           "products": [{"species_id": "p1", "stoichiometry": 2.0}]}],
            "measurements": measurements}


MIN = unit("min", [("second", 1, 60.0, 0.0)])
MICRO = unit("umol / l", [("mole", 1, 1.0, -6.0), ("litre", -1, 1.0, 0.0)])
MINUTES = [t / 60.0 for t in TIMES_S]


def slip_document():
    """As a writer with the scale slip makes it: 'mmole / l' with scale 1 on litre (read
    literally 0.1 mM), 'min' with scale 1 on second (600 s); S0s in mM."""
    milli_slip = unit("mmole / l", [("litre", -1, 1.0, 1.0), ("mole", 1, 1.0, -3.0)])
    min_slip = unit("min", [("second", 1, 60.0, 1.0)])
    return enzymeml_v2(milli_slip, min_slip, MINUTES,
                       lambda sp, s0: [round(x / 1000, 7) for x in course(s0)],
                       prepared_of=lambda s0: s0 / 1000)


def omex_archive(path):
    """EnzymeML v1: the SBML with the slip on litre and second, and one headerless CSV per
    measurement; the last measurement has two replicate columns of the substrate."""
    units = """
      <unitDefinition id="u1" name="umole / l"><listOfUnits>
        <unit kind="litre" exponent="-1" scale="1" multiplier="1"/>
        <unit kind="mole" exponent="1" scale="-6" multiplier="1"/></listOfUnits></unitDefinition>
      <unitDefinition id="u2" name="nmole / l"><listOfUnits>
        <unit kind="litre" exponent="-1" scale="1" multiplier="1"/>
        <unit kind="mole" exponent="1" scale="-9" multiplier="1"/></listOfUnits></unitDefinition>
      <unitDefinition id="u3" name="min"><listOfUnits>
        <unit kind="second" exponent="1" scale="1" multiplier="60"/></listOfUnits></unitDefinition>"""
    formats, measurements, files, csvs = [], [], [], {}
    for i, s0 in enumerate(S0S):
        replicas = 2 if i == len(S0S) - 1 else 1
        cols = ['<enzymeml:column type="time" unit="u3" index="0"/>']
        for r in range(replicas):
            cols.append('<enzymeml:column replica="s0_m%d_%d" species="s0" type="conc" unit="u1" '
                        'index="%d" isCalculated="False"/>' % (i, r, r + 1))
        formats.append('<enzymeml:format id="format%d">%s</enzymeml:format>' % (i, "".join(cols)))
        measurements.append(
            '<enzymeml:measurement file="file%d" id="m%d" name="S0 %g uM">'
            '<enzymeml:initConc protein="p0" value="50.0" unit="u2"/>'
            '<enzymeml:initConc reactant="s0" value="%g" unit="u1"/>'
            '<enzymeml:initConc reactant="s1" value="0.0" unit="u1"/></enzymeml:measurement>'
            % (i, i, s0, s0))
        files.append('<enzymeml:file file="./data/m%d.csv" format="format%d" id="file%d"/>'
                     % (i, i, i))
        c = course(s0)
        csvs["data/m%d.csv" % i] = "".join(
            "%r,%s\n" % (t / 60.0, ",".join("%.4f" % c[k] for _ in range(replicas)))
            for k, t in enumerate(TIMES_S))
    sbml = """<?xml version="1.0" encoding="UTF-8"?>
<sbml xmlns="http://www.sbml.org/sbml/level3/version2/core" level="3" version="2">
  <model id="made_up" name="made up">
    <listOfUnitDefinitions>%s
    </listOfUnitDefinitions>
    <listOfSpecies>
      <species sboTerm="SBO:0000252" id="p0" name="hydrolase" compartment="v0" initialConcentration="50" substanceUnits="u2"/>
      <species sboTerm="SBO:0000247" id="s0" name="substrate" compartment="v0" substanceUnits="u1"/>
      <species sboTerm="SBO:0000247" id="s1" name="product" compartment="v0" substanceUnits="u1"/>
    </listOfSpecies>
    <listOfReactions>
      <annotation>
        <enzymeml:data xmlns:enzymeml="http://sbml.org/enzymeml/version2">
          <enzymeml:formats>%s</enzymeml:formats>
          <enzymeml:listOfMeasurements>%s</enzymeml:listOfMeasurements>
          <enzymeml:files>%s</enzymeml:files>
        </enzymeml:data>
      </annotation>
      <reaction sboTerm="SBO:0000176" id="r0" name="hydrolysis" reversible="false">
        <listOfReactants><speciesReference species="s0" stoichiometry="1"/></listOfReactants>
        <listOfProducts><speciesReference species="s1" stoichiometry="1"/></listOfProducts>
      </reaction>
    </listOfReactions>
  </model>
</sbml>
""" % (units, "".join(formats), "".join(measurements), "".join(files))
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n<omexManifest>\n'
                '  <content location="./experiment.xml" format="http://identifiers.org/sbml" '
                'master="true"/>\n'
                + "".join('  <content location="./%s" format="http://purl.org/NET/mediatypes/text/'
                          'csv" master="false"/>\n' % name for name in csvs) + "</omexManifest>\n")
    with Zip(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("manifest.xml", manifest)
        z.writestr("experiment.xml", sbml)
        for name, text in csvs.items():
            z.writestr(name, text)


# ---------------------------------------------------------------- tables

def wide_csv(header, rows):
    return "\n".join(",".join(r) for r in [header] + rows) + "\n"


def plate96():
    """A plate: row A holds S0 series in pairs (A1-A8), A9 and A10 the blank and an empty well,
    A11-A12 flat wells; B3 one more curve; H1-H12 blank wells; headers 'A1 (25 uM)'."""
    header = ["Time (s)"]
    columns = []
    for c in range(1, 13):
        well = "A%d" % c
        if c <= 8:
            s0 = S0S[(c - 1) // 2]
            header.append("%s (%g uM)" % (well, s0))
            columns.append(["%.4f" % x for x in course(s0)])
        elif c == 9:
            header.append("Blank A9")
            columns.append(["0.0000"] * len(TIMES_S))
        elif c == 10:
            header.append(well)
            columns.append([""] * len(TIMES_S))
        else:
            header.append("%s (100 uM)" % well)
            columns.append(["%.4f" % (100 + 0.01 * ((k * 7) % 5 - 2)) for k in range(len(TIMES_S))])
    header.append("B3 (50 uM)")
    columns.append(["%.4f" % x for x in course(50.0)])
    for c in range(1, 13):
        header.append("H%d (0 uM)" % c)
        columns.append(["0.0000"] * len(TIMES_S))
    rows = [[str(t)] + [col[k] for col in columns] for k, t in enumerate(TIMES_S)]
    return wide_csv(header, rows)


# ---------------------------------------------------------------- plate maps (item 1)

PLATE_ROWS = "ABCDEFGHIJKLMNOP"


def grid_rows(title, values, rows=8, columns=12, corner=True):
    """One plate grid as lines of cells: column numbers across, row letters down; `values` maps
    a well to its cell. The title in the corner, or on the line above an empty corner."""
    lines = [] if corner else [[title]]
    lines.append([title if corner else ""] + [str(c) for c in range(1, columns + 1)])
    for r in range(rows):
        lines.append([PLATE_ROWS[r]] + [values.get("%s%d" % (PLATE_ROWS[r], c), "")
                                        for c in range(1, columns + 1)])
    return lines


def csv_lines(lines):
    return "".join(",".join(line) + "\n" for line in lines)


SOFTMAX_TIME_WELLS = {"A%d" % (i + 1): s0 for i, s0 in enumerate(S0S)}


def plate_map_csv():
    """For softmax-time-*.txt: three 8x12 grids, S0 titled in its corner, the others above."""
    s0 = {w: "%g" % v for w, v in SOFTMAX_TIME_WELLS.items()}
    s0["B1"] = "0"
    enzyme = {w: "50" for w in SOFTMAX_TIME_WELLS}
    group = {w: "series" for w in SOFTMAX_TIME_WELLS}
    group["B1"] = "Blank"
    return (csv_lines(grid_rows("S0 (uM)", s0)) + "\n" +
            csv_lines(grid_rows("Enzyme (nM)", enzyme, corner=False)) + "\n" +
            csv_lines(grid_rows("Group", group, corner=False)))


def grid_sheet(title, values, rows=8, columns=12):
    """A workbook sheet holding one grid from row 1, its corner empty: the sheet names it."""
    out = {}
    for i, line in enumerate(grid_rows(title, values, rows, columns)):
        out[i + 1] = [None if not cell or (i == 0 and c == 0) else
                      (n(int(cell)) if cell.isdigit() else
                       n(float(cell)) if cell.replace(".", "").isdigit() else s(cell))
                      for c, cell in enumerate(line)]
    return out


def plate_map_workbook(path):
    """A plate-map workbook for softmax-plate-latin1.txt and softmax-reduced.txt (wells A1, A2,
    B1 and the blank B2): one sheet per field, each named after it."""
    s0 = {"A1": "25", "A2": "50", "B1": "100", "B2": "0"}
    enzyme = {w: "50" for w in s0}
    group = {"A1": "series", "A2": "series", "B1": "series", "B2": "Blank"}
    workbook(path, [("S0 (uM)", grid_sheet("", s0)), ("Enzyme (nM)", grid_sheet("", enzyme)),
                    ("Group", grid_sheet("", group))])


def magellan_with_assignment(path):
    """Magellan's kinetic sheet, then its 'Well assignment' sheet: a grid of what each well
    holds, as free text."""
    assignment = {"A%d" % (i + 1): "Smp%d %g \u00b5M" % (i + 1, s0) for i, s0 in enumerate(S0S)}
    assignment["B1"] = "Blank"
    workbook(path, [("Magellan Sheet 1", magellan_rows()),
                    ("Well assignment", grid_sheet("", assignment))])


PLATE384_WELLS = {"A1": 25.0, "H12": 50.0, "I13": 100.0, "P24": 200.0}


def plate384():
    """A 384-well plate's wide table (well names only in the headers) and its 16x24 map."""
    header = ["Time (s)"] + list(PLATE384_WELLS)
    rows = [[str(t)] + ["%.4f" % course(s0)[k] for s0 in PLATE384_WELLS.values()]
            for k, t in enumerate(TIMES_S)]
    s0 = {w: "%g" % v for w, v in PLATE384_WELLS.items()}
    group = {w: "replicate %d" % (i + 1) for i, w in enumerate(PLATE384_WELLS)}
    grids = (csv_lines(grid_rows("s0 (uM)", s0, 16, 24)) + "\n" +
             csv_lines(grid_rows("group", group, 16, 24)))
    return wide_csv(header, rows), grids


# ---------------------------------------------------------------- free-text headers (item 2)

def free_text_headers():
    """Absorbances under headers that say S0 in words, an inhibitor's amount among them."""
    header = ["Time (s)", "Acarbose 0 mg/ml substrate 25 \u00b5M", "S0 = 50 \u00b5M", "100uM",
              "Acarbose 0 mg/ml substrate 0.2 mM", "Blank"]
    rows = [[str(t)] + ["%.4f" % absorbance(course(s0)[k]) for s0 in S0S] + ["%.4f" % BLANK]
            for k, t in enumerate(TIMES_S)]
    return wide_csv(header, rows)


# ---------------------------------------------------------------- EnzymeML v1 details (item 3)

SBML_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<sbml xmlns="http://www.sbml.org/sbml/level3/version2/core" level="3" version="2">
  <model id="made_up" name="made up">
    <listOfUnitDefinitions>
      <unitDefinition id="u1" name="umole / l"><listOfUnits>
        <unit kind="litre" exponent="-1" scale="0" multiplier="1"/>
        <unit kind="mole" exponent="1" scale="-6" multiplier="1"/></listOfUnits></unitDefinition>
      <unitDefinition id="u2" name="nmole / l"><listOfUnits>
        <unit kind="litre" exponent="-1" scale="0" multiplier="1"/>
        <unit kind="mole" exponent="1" scale="-9" multiplier="1"/></listOfUnits></unitDefinition>
      <unitDefinition id="u3" name="min"><listOfUnits>
        <unit kind="second" exponent="1" scale="0" multiplier="60"/></listOfUnits></unitDefinition>
    </listOfUnitDefinitions>
"""


def omex(path, sbml, csvs):
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n<omexManifest>\n'
                '  <content location="./experiment.xml" format="http://identifiers.org/sbml" '
                'master="true"/>\n</omexManifest>\n')
    with Zip(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("manifest.xml", manifest)
        z.writestr("experiment.xml", sbml)
        for name, text in csvs.items():
            z.writestr(name, text)


def initconcid_archive(path):
    """The oldest EnzymeML form: one measurement, one file, a column per replicate, each naming
    its initial amount by initConcID; the amounts in the reactant's speciesReference
    annotation; the enzyme only as its species' initialConcentration (50 nM)."""
    cols = ['<enzymeml:column type="time" unit="u3" index="0"/>']
    concs = []
    for i, s0 in enumerate(S0S):
        cols.append('<enzymeml:column replica="repl%d" species="s0" type="conc" unit="u1" '
                    'index="%d" initConcID="c%d"/>' % (i, i + 1, i))
        concs.append('<enzymeml:initConc id="c%d" value="%g" unit="u1"/>' % (i, s0))
    data = "".join("%r,%s\n" % (t / 60.0, ",".join("%.4f" % course(s0)[k] for s0 in S0S))
                   for k, t in enumerate(TIMES_S))
    sbml = SBML_HEAD + """    <listOfSpecies>
      <species sboTerm="SBO:0000252" id="p0" name="hydrolase" compartment="v0" initialConcentration="50" substanceUnits="u2"/>
      <species sboTerm="SBO:0000247" id="s0" name="substrate" compartment="v0" initialConcentration="25" substanceUnits="u1"/>
      <species sboTerm="SBO:0000247" id="s1" name="product" compartment="v0" substanceUnits="u1"/>
    </listOfSpecies>
    <listOfReactions>
      <annotation>
        <enzymeml:data xmlns:enzymeml="http://sbml.org/enzymeml/version1">
          <enzymeml:listOfFormats><enzymeml:format id="format0">%s</enzymeml:format></enzymeml:listOfFormats>
          <enzymeml:listOfFiles><enzymeml:file file="./data/data.csv" format="format0" id="file0"/></enzymeml:listOfFiles>
          <enzymeml:listOfMeasurements><enzymeml:measurement file="file0" id="M0" name="AnyName"/></enzymeml:listOfMeasurements>
        </enzymeml:data>
      </annotation>
      <reaction id="r0" name="hydrolysis" reversible="false">
        <listOfReactants><speciesReference species="s0" stoichiometry="1" constant="false">
          <annotation><enzymeml:initConcs xmlns:enzymeml="http://sbml.org/enzymeml/version1">%s</enzymeml:initConcs></annotation>
        </speciesReference></listOfReactants>
        <listOfProducts><speciesReference species="s1" stoichiometry="1" constant="false"/></listOfProducts>
        <listOfModifiers><modifierSpeciesReference species="p0"/></listOfModifiers>
      </reaction>
    </listOfReactions>
  </model>
</sbml>
""" % ("".join(cols), "".join(concs))
    omex(path, sbml, {"data/data.csv": data})


# The published cephalexin mechanism's steps, the complexes written as dissociating:
# (id, reactants, products, reversible).
CEPHALEXIN_STEPS = [
    ("r0", ["c1"], ["p0", "s1"], True), ("r1", ["c0"], ["p0", "s0"], True),
    ("r2", ["c0"], ["p1"], False), ("r3", ["c3"], ["c0", "s0"], True),
    ("r4", ["c5"], ["p1", "s0"], True), ("r5", ["c5"], ["p0", "s3"], False),
    ("r6", ["p1"], ["p0", "s3"], False), ("r7", ["c2"], ["p0", "s3"], True),
    ("r8", ["c4"], ["p1", "s1"], True), ("r9", ["c4"], ["p0", "s3", "s1"], False),
    ("r10", ["c4"], ["c6"], True), ("r11", ["c6"], ["p0", "s2"], True)]


def cephalexin_archive(path):
    """A mechanism with enzyme complexes (E, EA, E.PGME ...) in the published layout, the
    substrate PGME (s0) bound in steps written as dissociations: PGME's course (made up, as
    the other files) and PG's (s3, formed one per PGME, as S0 - S), per measurement."""
    forms = [("p0", "E", "SBO:0000252"), ("p1", "EA", "SBO:0000252")] + [
        ("c%d" % i, name, "SBO:0000296") for i, name in enumerate(
            ["E.PGME", "E.7-ADCA", "E.PG", "E.PGME.PGME", "EA.7-ADCA", "EA.PGME", "E.CEX"])]
    species = "".join('      <species sboTerm="%s" id="%s" name="%s" compartment="v0" '
                      'initialConcentration="0" substanceUnits="u1"/>\n' % (sbo, i, name)
                      for i, name, sbo in forms)
    species = species.replace('id="p0" name="E" compartment="v0" initialConcentration="0" '
                              'substanceUnits="u1"',
                              'id="p0" name="E" compartment="v0" initialConcentration="50" '
                              'substanceUnits="u2"')
    for i, name in enumerate(["PGME", "7-ADCA", "CEX", "PG"]):
        species += ('      <species sboTerm="SBO:0000247" id="s%d" name="%s" compartment="v0" '
                    'substanceUnits="u1"/>\n' % (i, name))
    steps = "".join(
        '      <reaction sboTerm="SBO:0000176" id="%s" reversible="%s"><listOfReactants>%s'
        '</listOfReactants><listOfProducts>%s</listOfProducts></reaction>\n'
        % (rid, "true" if rev else "false",
           "".join('<speciesReference species="%s" stoichiometry="1"/>' % x for x in ins),
           "".join('<speciesReference species="%s" stoichiometry="1"/>' % x for x in outs))
        for rid, ins, outs, rev in CEPHALEXIN_STEPS)
    formats, measurements, files, csvs = [], [], [], {}
    for i, s0 in enumerate(S0S):
        formats.append('<enzymeml:format id="format%d"><enzymeml:column type="time" unit="u3" '
                       'index="0"/><enzymeml:column replica="pgme%d" species="s0" type="conc" '
                       'unit="u1" index="1" isCalculated="False"/><enzymeml:column '
                       'replica="pg%d" species="s3" type="conc" unit="u1" index="2" '
                       'isCalculated="False"/></enzymeml:format>' % (i, i, i))
        measurements.append('<enzymeml:measurement file="file%d" id="m%d" name="PGME %g uM">'
                            '<enzymeml:initConc protein="p0" value="50" unit="u2"/>'
                            '<enzymeml:initConc reactant="s0" value="%g" unit="u1"/>'
                            '<enzymeml:initConc reactant="s1" value="40" unit="u1"/>'
                            '<enzymeml:initConc reactant="s2" value="0" unit="u1"/>'
                            '<enzymeml:initConc reactant="s3" value="0" unit="u1"/>'
                            '</enzymeml:measurement>' % (i, i, s0, s0))
        files.append('<enzymeml:file file="./data/m%d.csv" format="format%d" id="file%d"/>'
                     % (i, i, i))
        c = course(s0)
        csvs["data/m%d.csv" % i] = "".join("%r,%.4f,%.4f\n" % (t / 60.0, c[k], s0 - c[k])
                                           for k, t in enumerate(TIMES_S))
    sbml = SBML_HEAD + """    <listOfSpecies>
%s    </listOfSpecies>
    <listOfReactions>
      <annotation>
        <enzymeml:data xmlns:enzymeml="http://sbml.org/enzymeml/version2">
          <enzymeml:formats>%s</enzymeml:formats>
          <enzymeml:listOfMeasurements>%s</enzymeml:listOfMeasurements>
          <enzymeml:files>%s</enzymeml:files>
        </enzymeml:data>
      </annotation>
%s    </listOfReactions>
  </model>
</sbml>
""" % (species, "".join(formats), "".join(measurements), "".join(files), steps)
    omex(path, sbml, csvs)


# ---------------------------------------------------------------- SoftMax reduced data (item 4)

def softmax_reduced():
    """PlateFormat, rows A-B, the Plate: line giving 2 rows: the reduced grid (a rate per well)
    printed straight after the last read's grid, then a Group: block of results."""
    text = softmax_plate_format().replace("##BLOCKS= 1", "##BLOCKS= 2")
    text = text.replace("\t340\t1\t2\t4\t\r\n", "\t340\t1\t2\t4\t1\t2\r\n", 1)
    last_gap = text.rfind("\t\t\r\n~End")
    text = (text[:last_gap] + "\t\t-1,2\t-2,4\t\t\r\n\t\t-3,1\tNoFit\t\t\r\n\t\t\r\n~End\r\n" +
            "Group:\tRates\t1\r\nSample\tWells\tMeanValue\tSD\r\n" +
            "S1\tA1\t-1,2\t\r\nS2\tA2\t-2,4\t\r\n~End\r\n")
    return text


# ---------------------------------------------------------------- values (item 5)

def gen5_resaved_rows():
    """The Gen5 workbook (20 min of reads) re-saved by another program: the 200 uM well's
    values as text cells, those of 1 or more become integers x 1000 (1.044 -> 1044) until the
    absorbance falls below 1; the rest numbers in 0.000."""
    rows = gen5_rows([30 * k for k in range(41)])
    for r, cells in rows.items():
        if r > 45 and len(cells) > 6 and cells[6] is not None:
            value = cells[6][0]
            cells[6] = s("%d" % round(value * 1000)) if value >= 1 else s("%.4f" % value)
            for c in (3, 4, 5, 7):
                cells[c] = (cells[c][0], "0.000")
    return rows


def product_rising():
    """p-nitrophenol's absorbance at 405 nm, rising as the substrate is used: 0.05 + 0.018 per
    uM of product, under the wells' S0s."""
    header = ["Time (s)"] + ["%g uM" % s0 for s0 in S0S] + ["Blank"]
    rows = [[str(t)] + ["%.4f" % (BLANK + 0.018 * (s0 - course(s0)[k])) for s0 in S0S] +
            ["%.4f" % BLANK] for k, t in enumerate(TIMES_S)]
    return wide_csv(header, rows)


# ---------------------------------------------------------------- selection (item 6)

def plate_partial():
    """A reader's CSV of wells A1-A4, the blank B1, and H12, a well read without a reagent
    ('Error' in its cells); its plate map names rows A to C, row C never read."""
    header = ["Time (s)", "A1", "A2", "A3", "A4", "B1", "H12"]
    rows = [[str(t)] + ["%.4f" % absorbance(course(s0)[k]) for s0 in S0S] +
            ["%.4f" % BLANK, "Error"] for k, t in enumerate(TIMES_S)]
    s0 = {"A%d" % (i + 1): "%g" % v for i, v in enumerate(S0S)}
    s0.update({"B1": "0"})
    s0.update({"C%d" % c: "50" for c in range(1, 13)})
    return wide_csv(header, rows), csv_lines(grid_rows("S0 (uM)", s0))


# ---------------------------------------------------------------- the time unit (items 7, 8)

LONG_TIMES_S = [360 * k + (k * 7) % 3 for k in range(31)]  # every 6 min for 3 h, a second or two late


def long_run():
    """16 wells read every 6 min for 3 h, each cycle's time a second or two late: on the 0.01
    grid only in seconds (17 million steps), well placed in hours."""
    header = ["Time (s)"] + ["%g uM rep %d" % (s0, r) for s0 in S0S for r in (1, 2, 3, 4)]
    rows = [[str(t)] + ["%.4f" % substrate(s0, t / 60.0) for s0 in S0S for r in (1, 2, 3, 4)]
            for t in LONG_TIMES_S]
    return wide_csv(header, rows)


def reread():
    """Reads every 30 s, one of them read again 0.2 s later (a reader's re-read)."""
    times = TIMES_S[:4] + [90.2] + TIMES_S[4:]
    header = ["Time (s)"] + ["%g uM" % s0 for s0 in S0S]
    rows = [["%g" % t] + ["%.4f" % substrate(s0, t / 60.0) for s0 in S0S] for t in times]
    return wide_csv(header, rows)


# ---------------------------------------------------------------- round three: standards

# The product of a reaction read by its absorbance, with standard wells of known product
# concentration on the plate (rows C and D, in duplicate): TNB at 412 nm (DTNB's product: a
# line, 0.0136 per uM), and p-nitrophenolate at 405 nm read high enough that the detector
# bends (signal = 0.04 + 0.018 c - 3e-5 c^2), its late reads beyond the top standard. Every
# read has noise (sd `noise`), every standard well a pipetting error of 1 % of its amount;
# B1 holds buffer alone. The kinetic wells A1-A4 follow the closed form (Km 50 uM, Vmax 5
# uM/min).
STANDARDS = {
    "tnb": {"a": 0.05, "b": 0.0136, "q": 0.0, "noise": 0.002, "seed": 412,
            "standards": [0.0, 20.0, 40.0, 60.0, 80.0, 100.0, 150.0], "times": TIMES_S},
    "pnp": {"a": 0.04, "b": 0.018, "q": -3e-5, "noise": 0.003, "seed": 405,
            "standards": [0.0, 10.0, 25.0, 50.0, 75.0, 100.0],
            "times": [60 * k for k in range(31)]},
}


def standards_plate(plate):
    """The reader's table and the layout of a plate with standards."""
    rng = random.Random(plate["seed"])

    def read(c):
        return plate["a"] + plate["b"] * c + plate["q"] * c * c + rng.gauss(0.0, plate["noise"])

    times = plate["times"]
    columns, layout = [], ["well,s0 (uM),enzyme (nM),measured,standard (uM)"]
    for k, s0 in enumerate(S0S):
        well = "A%d" % (k + 1)
        product = [s0 - substrate(s0, t / 60.0) for t in times]
        columns.append((well, [read(p) for p in product]))
        layout.append("%s,%g,20,product," % (well, s0))
    columns.append(("B1", [read(0.0) for _ in times]))
    for k, c in enumerate(plate["standards"]):
        for row in "CD":
            well = "%s%d" % (row, k + 1)
            pipetted = c * (1.0 + rng.gauss(0.0, 0.01))
            columns.append((well, [read(pipetted) for _ in times]))
            layout.append("%s,,,,%g" % (well, c))
    header = ["Time (s)"] + [w for w, _ in columns]
    rows = [[str(t)] + ["%.4f" % v[i] for _, v in columns] for i, t in enumerate(times)]
    return wide_csv(header, rows), "\n".join(layout) + "\n"


def several_plates():
    """Three plates of the same wells A1-A4 (S0 25 to 200 uM), each a variant of its own at an
    enzyme amount of its own, read as concentrations: (plate, table, layout)."""
    plates = []
    for k, plate in enumerate(["plate-a", "plate-b", "plate-c"]):
        header = ["Time (s)"] + ["A%d" % (i + 1) for i in range(len(S0S))]
        rows = [[str(t)] + ["%.4f" % substrate(s0, t / 60.0) for s0 in S0S] for t in TIMES_S]
        layout = ["well,s0 (uM),enzyme (nM),variant"]
        layout += ["A%d,%g,%d,v%d" % (i + 1, s0, 10 * (k + 1), k + 1) for i, s0 in enumerate(S0S)]
        plates.append((plate, wide_csv(header, rows), "\n".join(layout) + "\n"))
    return plates


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # Item 3: UTF-16 with a byte-order mark, both byte orders, as plate-reader software writes.
    text = softmax_time_format()
    write(out, "softmax-time-utf16le.txt", b"\xff\xfe" + text.encode("utf-16-le"), "wb")
    write(out, "softmax-time-utf16be.txt", b"\xfe\xff" + text.encode("utf-16-be"), "wb")
    write(out, "softmax-plate-latin1.txt", softmax_plate_format().encode("latin-1"), "wb")
    write(out, "softmax-layout.csv",
          "well,s0 (uM),enzyme (nM),group\n" +
          "".join("A%d,%g,50,series\n" % (i + 1, s0) for i, s0 in enumerate(S0S)) +
          "B1,0,0,blank\n")
    write(out, "gen5.txt", gen5_text().encode("cp1252"), "wb")
    # Item 4: workbooks.
    workbook(os.path.join(out, "skanit.xlsx"), [("Absorbance 1_01", skanit_rows())])
    workbook(os.path.join(out, "spark.xlsx"), [("Result sheet", spark_rows())])
    workbook(os.path.join(out, "gen5.xlsx"), [("Plate 1 - Sheet1", gen5_rows())])
    workbook(os.path.join(out, "magellan.xlsx"), [("Magellan Sheet 1", magellan_rows())])
    workbook(os.path.join(out, "two-sheets.xlsx"), sheets_with_notes())
    # Items 1, 2, 8: EnzymeML.
    write(out, "slip.json", json.dumps(slip_document(), indent=1))
    pato = enzymeml_v2(MICRO, MIN, MINUTES, lambda sp, s0: [round(x, 4) for x in course(s0)],
                       data_type="http://purl.obolibrary.org/obo/PATO_0000033")
    write(out, "pato.json", json.dumps(pato, indent=1))
    absorb = enzymeml_v2(unit("absorbance", [("dimensionless", 1, 1.0, 0.0)]), MIN, MINUTES,
                         lambda sp, s0: [round(absorbance(x) - BLANK, 5) for x in course(s0)],
                         data_type="http://purl.allotrope.org/ontologies/quality#AFQ_0000061")
    write(out, "absorbance.json", json.dumps(absorb, indent=1))
    product = enzymeml_v2(MICRO, MIN, MINUTES,
                          lambda sp, s0: [round(2 * (s0 - x), 4) for x in course(s0)],
                          species=("p1",))
    # As plate readers' tools write it: the substrate's initial concentration beside the
    # product's course, with no course of its own.
    for i, m in enumerate(product["measurements"]):
        m["species_data"].insert(0, {"species_id": "s1", "prepared": S0S[i], "data_unit": MICRO,
                                     "time_unit": None})
    write(out, "product-only.json", json.dumps(product, indent=1))
    for m in product["measurements"]:
        del m["species_data"][0]
    write(out, "product-no-s0.json", json.dumps(product, indent=1))
    omex_archive(os.path.join(out, "hcahas.omex"))
    # Item 5: headers and columns.
    write(out, "headerless.csv", "".join("%r,%s\n" % (t / 60.0, ",".join("%.4f" % c
                                                                          for c in cs))
                                         for t, cs in zip(TIMES_S, zip(*[course(s0) for s0 in S0S]))))
    copasi = []
    for block in range(3):
        s0 = S0S[block + 1]
        for k, t in enumerate(TIMES_S[::2]):
            sub = substrate(s0, t / 60.0)
            if k == 0:
                copasi.append("%g\t%.4f\t\t\t" % (t / 60.0, sub))
            else:
                copasi.append("%g\t%.4f\t%.4f\t%.4f\t0.05\t" % (t / 60.0, sub, s0 - sub, 0.5 * sub))
        copasi.append("")
    write(out, "copasi.txt", "\n".join(copasi) + "\n")
    # The same with a header per experiment, species in COPASI's [X] notation.
    headed = []
    for block in range(2):
        s0 = S0S[block + 1]
        headed.append("Time\t[S]\t[P]\t")
        for t in TIMES_S:
            sub = substrate(s0, t / 60.0)
            headed.append("%g\t%.4f\t%.4f\t" % (t / 60.0, sub, s0 - sub))
        headed.append("")
    write(out, "copasi-headed.txt", "\n".join(headed) + "\n")
    write(out, "copasi-one.txt", "\n".join(headed[:len(TIMES_S) + 1]) + "\n")
    units = ["Time (min)", "rep1 (mM)", "rep2 (mmol/L)", "rep3 (\u00b5mol/L)"]
    rows = []
    for k, t in enumerate(TIMES_S):
        a, b, c = (course(s0)[k] for s0 in (100.0, 200.0, 50.0))
        rows.append(["%g" % (t / 60.0), "%.7f" % (a / 1000), "%.7f" % (b / 1000), "%.4f" % c])
    write(out, "units-in-headers.csv", wide_csv(units, rows))
    header = ["Time (s)"] + ["%g uM" % s0 for s0 in S0S] + ["400 uM"]
    rows = [[str(t)] + ["%.4f" % course(s0)[k] for s0 in S0S] + [""]
            for k, t in enumerate(TIMES_S)]
    write(out, "empty-last-column.csv", wide_csv(header, rows))
    whole = wide_csv(["Time (s)"] + ["%g uM" % s0 for s0 in S0S],
                     [[str(t)] + ["%.4f" % course(s0)[k] for s0 in S0S]
                      for k, t in enumerate(TIMES_S)])
    write(out, "cut.csv", whole[:whole.rstrip("\n").rfind(",") - 3])
    write(out, "reading-counter.csv",
          wide_csv(["Reading"] + ["%g uM" % s0 for s0 in S0S],
                   [[str(k + 1)] + ["%.4f" % course(s0)[k] for s0 in S0S]
                    for k in range(len(TIMES_S))]))
    write(out, "numbered-rows.csv",
          wide_csv(["n"] + ["%g uM" % s0 for s0 in S0S],
                   [[str(k + 1)] + ["%.4f" % course(s0)[k] for s0 in S0S]
                    for k in range(len(TIMES_S))]))
    # Item 6: a plate, choosing wells.
    write(out, "plate96.csv", plate96())
    # Item 7: a signal under a concentration header.
    write(out, "signal.csv", wide_csv(["Time (s)", "A1 (50 \u00b5M)"],
                                      [[str(t), "%.4f" % (0.96 - 0.0003 * k)]
                                       for k, t in enumerate(TIMES_S)]))
    # Round two. 1: plate maps as grids.
    write(out, "plate-map.csv", plate_map_csv())
    plate_map_workbook(os.path.join(out, "plate-map.xlsx"))
    magellan_with_assignment(os.path.join(out, "magellan-assigned.xlsx"))
    data, grids = plate384()
    write(out, "plate384.csv", data)
    write(out, "plate384-map.csv", grids)
    # 2: S0 and labels in free-text headers.
    write(out, "free-text-headers.csv", free_text_headers())
    # 3: EnzymeML v1 details.
    initconcid_archive(os.path.join(out, "initconcid.omex"))
    cephalexin_archive(os.path.join(out, "cephalexin.omex"))
    # 4: SoftMax Pro reduced data and a summary block.
    write(out, "softmax-reduced.txt", softmax_reduced().encode("latin-1"), "wb")
    # 5: values and number formats.
    workbook(os.path.join(out, "gen5-resaved.xlsx"), [("Plate 1 - Sheet1", gen5_resaved_rows())])
    write(out, "product-rising.csv", product_rising())
    # 6: selection before checks.
    data, grids = plate_partial()
    write(out, "plate-partial.csv", data)
    write(out, "plate-partial-map.csv", grids)
    # 7, 8: the time unit by cost; reads velkor will not reach.
    write(out, "long-run.csv", long_run())
    write(out, "reread.csv", reread())
    # Round three. Standards that calibrate the signal, each with its layout.
    for name, plate in STANDARDS.items():
        data, layout = standards_plate(plate)
        write(out, "standards-%s.csv" % name, data)
        write(out, "standards-%s-layout.csv" % name, layout)
    # Several plates in a folder, with one layout naming each well's plate, and one per plate.
    os.makedirs(os.path.join(out, "plates"), exist_ok=True)
    os.makedirs(os.path.join(out, "plate-layouts"), exist_ok=True)
    for plate, data, layout in several_plates():
        write(out, os.path.join("plates", plate + ".csv"), data)
        write(out, os.path.join("plate-layouts", plate + ".csv"), layout)
    write(out, "plates-layout.csv", "well,s0 (uM),enzyme (nM),variant,plate\n" + "".join(
        line + "," + plate + "\n" for plate, _, layout in several_plates()
        for line in layout.splitlines()[1:]))
    # Files of other kinds.
    write(out, "unknown.bin", bytes(range(256)) * 4, "wb")
    write(out, "notes.pdf", b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", "wb")
    with Zip(os.path.join(out, "archive.zip"), "w") as z:
        z.writestr("readme.txt", "not a workbook")


if __name__ == "__main__":
    main()
