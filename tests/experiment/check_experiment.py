#!/usr/bin/env python3
"""Checks a report of the experiment's fit by variant against calculations made here
(standard library only):

    check_experiment.py TRUTH   (run in the problem folder, after velkor-report --fit-s0
                                 --baseline --dead-time --by variant)

- the sum of squares, recomputed from report.json's constants with the closed form of the law,
  P = n (S0 - S(t + t0)) + b, S = Km W((S0/Km) exp((S0 - kcat [E] t)/Km)), against the curve
  files (the product is n (nominal S0 - value));
- that sum rises when any group's Km or kcat, or a curve's S0 or baseline, moves off its value;
- each variant's Km and kcat within 3 standard errors of TRUTH (uM, 1/s; the files are in min);
- each S0 flagged exactly where it lies more than 5 % from the nominal, and said so, with its
  share, in the summary;
- every panel of report.groups.gp on the page;
- the summary's line per group, PREFIX.constants.tsv and the panel titles of report.groups.gp
  against the JSON.
One line per fault; exit status 1 where there is any.
"""
import csv
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from closed_form import substrate  # noqa: E402

faults = []


def expect(ok, what):
    if not ok:
        faults.append(what)


def read_curve(name):
    """The nominal S0 and the points (time from point 0, value) of a curve file."""
    numbers = [line.split() for line in open(name) if line.strip() and line[0] != "#"]
    points = [(float(a), float(b)) for a, b in numbers[1:]]
    return float(numbers[0][0]), [(t - points[0][0], v) for t, v in points]


def main(truth_file):
    r = json.load(open("report.json"))
    e = r["experiment_fit"]
    groups = {g["name"]: g["constants"] for g in e["groups"]}
    t0 = e["shared"]["t0"]["value"]
    data = {}
    for c in e["curves"]:
        nominal, points = read_curve(c["file"])
        n = c["stoichiometry"]
        data[c["file"]] = (n, c["enzyme"], [(t, n * (nominal - v)) for t, v in points])

    def rss(km_of, kcat_of, s0_of, base_of):
        total = 0.0
        for c in e["curves"]:
            n, enzyme, points = data[c["file"]]
            g, s0, b = c["group"], s0_of[c["file"]], base_of[c["file"]]
            vmax = kcat_of[g] * enzyme
            total += sum((y - n * (s0 - substrate(s0, km_of[g], vmax, t + t0)) - b) ** 2
                         for t, y in points)
        return total

    km = {g: k["km"]["value"] for g, k in groups.items()}
    kcat = {g: k["kcat"]["value"] for g, k in groups.items()}
    s0 = {c["file"]: c["s0"]["value"] for c in e["curves"]}
    base = {c["file"]: c["baseline"]["value"] for c in e["curves"]}
    least = rss(km, kcat, s0, base)
    expect(abs(least - e["sum_of_squares"]) <= 1e-9 * least,
           "sum of squares %r, recomputed %r" % (e["sum_of_squares"], least))
    first = e["curves"][0]["file"]
    for what, values in [("Km", km), ("kcat", kcat), ("S0", s0), ("baseline", base)]:
        for key in (list(values) if what in ("Km", "kcat") else [first]):
            for h in (-1e-5, 1e-5):
                moved = dict(values)
                moved[key] = values[key] * (1 + h) if values[key] else h
                args = [moved if v is values else v for v in (km, kcat, s0, base)]
                expect(rss(*args) > least, "%s of %s moved by %g lowers the sum" % (what, key, h))

    for row in csv.DictReader(open(truth_file)):
        k = groups[row["variant"]]
        for name, true, scale in [("km", float(row["km (uM)"]), 1.0),
                                  ("kcat", float(row["kcat (1/s)"]), 60.0)]:
            c = k[name]
            expect(abs(c["value"] - true * scale) <= 3 * c["standard_error"],
                   "%s %s %g +- %g, made with %g" % (row["variant"], name, c["value"],
                                                    c["standard_error"], true * scale))

    summary = open("stdout").read()
    script = open("report.groups.gp").read()
    flagged = []
    for c in e["curves"]:
        off = c["s0"]["value"] / c["s0"]["nominal"] - 1
        expect(abs(c["s0"]["off_nominal"] - off) <= 1e-12 and c["s0"]["flagged"] == (abs(off) > 0.05),
               "%s: S0 %g of nominal %g: off %r, flagged %r" % (
                   c["file"], c["s0"]["value"], c["s0"]["nominal"], c["s0"]["off_nominal"],
                   c["s0"]["flagged"]))
        if abs(off) > 0.05:
            flagged.append(c["file"])
            said = "%s (%s%.2g %%)" % (c["file"], "+" if off > 0 else "", 100 * off)
            expect(said in summary, "the summary lacks %r" % said)
    line = "S0 fitted on %d curves, %d more than 5 %% from the nominal: " % (
        len(e["curves"]), len(flagged))
    expect(flagged and line in summary, "the summary lacks %r" % line)

    # Every panel of the picture by group lies on the page.
    sizes = [tuple(map(float, m)) for m in re.findall(r"set size ([0-9.e+-]+), ([0-9.e+-]+)", script)]
    origins = [tuple(map(float, m))
               for m in re.findall(r"set origin ([0-9.e+-]+), ([0-9.e+-]+)", script)]
    expect(len(origins) >= len(groups) and len(sizes) == len(origins) and all(
        0 <= x and 0 <= y and x + w <= 1 + 1e-9 and y + h <= 1 + 1e-9
        for (x, y), (w, h) in zip(origins, sizes)), "report.groups.gp: a panel off the page")

    tsv = {(row["of"], row["constant"]): float(row["value"])
           for row in csv.DictReader(open("report.constants.tsv"), delimiter="\t")
           if row["level"] == "group"}
    # The answer is the experiment's fit: its groups, constant by constant, with units.
    answer = r["answer"]
    expect(answer["fit"] == "experiment", "the answer is %r" % answer["fit"])
    units = {"km": "uM", "kcat": "/min", "kcat_km": "/uM/min"}
    for a in answer["groups"]:
        for name, c in a["constants"].items():
            expect(c["unit"] == units[name] and c["value"] == groups[a["name"]][name]["value"],
                   "answer %s %s %r %r" % (a["name"], name, c["value"], c["unit"]))
    for g, k in groups.items():
        line = "  %s: Km %.5g ± " % (g, k["km"]["value"])
        expect(line in summary, "the summary lacks %r" % line)
        for name, label in [("km", "Km"), ("kcat", "kcat"), ("kcat_km", "kcat/Km")]:
            expect(tsv.get((g, label)) == k[name]["value"],
                   "constants.tsv %s %s %r, JSON %r" % (g, label, tsv.get((g, label)), k[name]["value"]))
        title = "set title '%s  Km %.3g  kcat %.3g'" % (g, k["km"]["value"], k["kcat"]["value"])
        expect(title in script, "report.groups.gp lacks %r" % title)
    print("\n".join(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
