#!/usr/bin/env python3
"""A screen: the 96 wells of a plate of 24 variants x 4 S0 (make_group_plate.py), imported
with its layout and reported with --by well, each well its own fit. Checked:

  - PREFIX.groups.tsv and PREFIX.groups.jsonl hold one row and one line per well, the same
    groups and figures in both;
  - every well whose Km and kcat the report gives as values is the least-squares optimum of an
    independent fit of that well alone (group_fit.py, started at the truth), to STANDARD_ERRORS
    of their standard errors, which agree to SE_AGREEMENT (s^2 of the well's own residuals);
  - most wells are determined, and kcat/Km's interval holds kcat/Km's value;
  - a run stopped by SIGKILL while it writes leaves only whole lines behind.

Standard library only.

    check_screen.py BIN_DIR
"""
import csv
import json
import math
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import group_fit  # noqa: E402
import make_group_plate  # noqa: E402

SEED = 35
STANDARD_ERRORS = 0.01
SE_AGREEMENT = 0.01
LEAST_DETERMINED = 0.5  # share of the wells whose Km and kcat are values


def run(command, folder):
    env = dict(os.environ, PATH=os.path.join(folder, "no-programs"))
    done = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True, env=env)
    if done.returncode != 0:
        sys.exit("%s: status %d\n%s" % (" ".join(command), done.returncode, done.stderr))
    return done.stdout


def number(text):
    return float("nan") if text == "NaN" else float(text)


def independent(folder, truth):
    """{well: (Km, kcat, SE of Km, SE of kcat)} of each well's own fit, in the folder's units."""
    with open(os.path.join(folder, "experiment.json")) as f:
        experiment = json.load(f)
    mol_per_litre = experiment["concentration"]["mol_per_litre"]
    seconds = experiment["time"]["seconds"]
    scale = experiment["enzyme"]["mol_per_litre"] / mol_per_litre
    starts = {name: (km * 1e-6 / mol_per_litre, kcat * seconds) for name, km, kcat in truth}
    result = {}
    for curve in experiment["curves"]:
        s0, points = group_fit.read_curve(os.path.join(folder, curve["file"]))
        curves = [(s0, curve["enzyme"] * scale, points)]
        km, kcat, rss, a, _ = group_fit.fit_group(curves, *starts[curve["groups"]["variant"]])
        s2 = rss / (len(points) - 2)
        det = a[0][0] * a[1][1] - a[0][1] * a[1][0]
        # A well whose curve does not tell Km from kcat has no standard errors to compare.
        if det > 0 and s2 > 0:
            result[curve["well"]] = (km, kcat, math.sqrt(s2 * a[1][1] / det),
                                     math.sqrt(s2 * a[0][0] / det))
    return result


def whole_lines(folder, faults, what):
    """Every line of the files ends and reads whole."""
    for name in ("report.groups.jsonl", "report.groups.tsv"):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        with open(path, newline="") as f:
            text = f.read()
        if text and not text.endswith("\n"):
            faults.append("%s: %s ends inside a line" % (what, name))
        lines = text.splitlines()
        for line in lines:
            if name.endswith(".jsonl"):
                try:
                    json.loads(line)
                except ValueError:
                    faults.append("%s: a line of %s is no JSON: %r" % (what, name, line[:80]))
            elif len(line.split("\t")) != len(lines[0].split("\t")):
                faults.append("%s: a row of %s has too few columns" % (what, name))


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    faults = []
    with tempfile.TemporaryDirectory(prefix="velkor-screen.") as work:
        truth = make_group_plate.write_plate(work, seed=SEED)
        run([os.path.join(bin_dir, "velkor-import"), "plate.csv", "--layout", "layout.csv",
             "--conc-unit", "uM", "-o", "prob"], work)
        folder = os.path.join(work, "prob")
        run([os.path.join(bin_dir, "velkor-report"), "-f", "params.txt", "--by", "well"], folder)
        with open(os.path.join(folder, "report.groups.tsv"), newline="") as f:
            rows = {r["well"]: r for r in csv.DictReader(f, delimiter="\t")}
        with open(os.path.join(folder, "report.groups.jsonl")) as f:
            lines = {j["well"]: j for j in map(json.loads, f)}
        if len(rows) != 96 or sorted(rows) != sorted(lines):
            faults.append("%d rows and %d lines, expected one each for 96 wells"
                          % (len(rows), len(lines)))
        expected = independent(folder, truth)
        determined = 0
        for well, row in sorted(rows.items()):
            line = lines.get(well, {})
            if line.get("group") != row["group"] or line.get("curves") != row["curves"].split(","):
                faults.append("%s: the table and the lines name other groups or curves" % well)
            for key in ("km", "kcat", "kcat_km"):
                c = line.get("constants", {}).get(key, {})
                value = c.get("value")
                if value is not None and value != number(row[key]):
                    faults.append("%s %s: %r in the lines, %s in the table"
                                  % (well, key, value, row[key]))
            if not (row["km_estimate"] == row["kcat_estimate"] == "value"):
                continue
            determined += 1
            if well not in expected:
                faults.append("%s: Km and kcat are values, but the independent fit's Jacobian is "
                              "singular" % well)
                continue
            km, kcat, se_km, se_kcat = expected[well]
            for key, value, se in (("km", km, se_km), ("kcat", kcat, se_kcat)):
                got, got_se = number(row[key]), number(row[key + "_se"])
                off = abs(got - value) / se
                if off > STANDARD_ERRORS or abs(got_se / se - 1) > SE_AGREEMENT:
                    faults.append("%s %s: %.8g +- %.4g, independent fit %.8g +- %.4g"
                                  % (well, key, got, got_se, value, se))
            low, high = number(row["kcat_km_low"]), number(row["kcat_km_high"])
            if not low < number(row["kcat_km"]) < high:
                faults.append("%s: kcat/Km %s outside its interval %s .. %s"
                              % (well, row["kcat_km"], row["kcat_km_low"], row["kcat_km_high"]))
        if determined < LEAST_DETERMINED * len(rows):
            faults.append("only %d of %d wells have Km and kcat as values" % (determined, len(rows)))

        # Stopped while writing: whatever was written is whole lines.
        for delay in (0.05, 0.15):
            process = subprocess.Popen(
                [os.path.join(bin_dir, "velkor-report"), "-f", "params.txt", "--by", "well"],
                cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                env=dict(os.environ, PATH=os.path.join(folder, "no-programs")))
            time.sleep(delay)
            process.send_signal(signal.SIGKILL)
            process.wait()
            whole_lines(folder, faults, "killed after %g s" % delay)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
