#!/usr/bin/env python3
"""Checks the experiment's fit of a simulated plate against its truth (standard library only).

    check_truth.py TRUTH REPORT [REPORT ...] [--goal SHARE] [--worst N]

TRUTH is truth.csv of make_plate384.py (variant, km (uM), kcat (1/s)); each REPORT is a report's
JSON (report.json, key experiment_fit) or its constants table (report.constants.tsv), of one
plate or of several in one fit; several REPORTs (one per plate) are read as one. The units of a
report's fit are those of its problem folder's experiment.json, beside it: Km in its
concentration unit, kcat per its time unit; both are turned into uM and 1/s before they are
compared.

A variant passes when its Km and its kcat are each a value with a standard error (not a bound,
not undetermined) and each lies within 2 standard errors of the truth, |fit - truth| <= 2 SE.
With right standard errors and normal estimates each constant passes 95.4 % of the time; both
together a little less (at least 91 %, more as Km and kcat are correlated). Prints the share of
variants that pass (also of Km and kcat alone, and of the 95 % profile intervals that hold the
truth), the mean and sd of the z-scores (fit - truth) / SE, which show a bias or standard errors
too small, and the variants farthest off. Exit status 0 when the share reaches --goal (default
0.9), 1 when it does not, 2 for input it cannot read.
"""
import argparse
import csv
import json
import math
import os
import sys

MICROMOLAR = 1e-6  # mol per litre


class Fitted:
    """One constant of a group as the report gives it."""

    def __init__(self, value, se, low, high, estimate):
        self.value, self.se, self.low, self.high, self.estimate = value, se, low, high, estimate

    def z(self, truth):
        if self.estimate != "value" or self.se is None or not self.se > 0:
            return None
        return (self.value - truth) / self.se

    def interval_holds(self, truth):
        return self.low is not None and self.high is not None and self.low <= truth <= self.high


def number(text):
    if text is None or text in ("", "NA", "NaN", "nan", "null"):
        return None
    return float(text)


def read_report(path):
    """{group: {"Km": Fitted, "kcat": Fitted}} from report.json or report.constants.tsv."""
    groups = {}
    if path.endswith(".tsv"):
        with open(path, newline="") as f:
            for row in csv.DictReader(f, delimiter="\t"):
                if row["level"] != "group":
                    continue
                groups.setdefault(row["of"], {})[row["constant"]] = Fitted(
                    number(row["value"]), number(row["standard_error"]),
                    number(row["ci95_low"]), number(row["ci95_high"]), row["estimate"])
        return groups
    with open(path) as f:
        report = json.load(f)
    fit = report.get("experiment_fit")
    if not fit or not fit.get("made"):
        raise ValueError("%s: no experiment's fit made (key experiment_fit)" % path)
    for group in fit["groups"]:
        constants = {}
        for key, name in (("km", "Km"), ("kcat", "kcat")):
            c = group["constants"].get(key)
            if c is not None:
                low, high = c["ci95"]
                constants[name] = Fitted(c["value"], c["standard_error"], low, high,
                                         c["estimate"])
        groups[group["name"]] = constants
    return groups


def read_units(path):
    """(factor of Km to uM, factor of kcat to 1/s) from experiment.json."""
    with open(path) as f:
        description = json.load(f)
    return (description["concentration"]["mol_per_litre"] / MICROMOLAR,
            1.0 / description["time"]["seconds"])


def read_truth(path):
    with open(path, newline="") as f:
        return [(row["variant"], float(row["km (uM)"]), float(row["kcat (1/s)"]))
                for row in csv.DictReader(f)]


def scaled(c, factor):
    if c is None:
        return None
    scale = lambda v: None if v is None else v * factor
    return Fitted(scale(c.value), scale(c.se), scale(c.low), scale(c.high), c.estimate)


def z_text(z):
    return "  n/a" if z is None else "%+5.1f" % z


def fitted_text(c):
    if c is None:
        return "missing"
    if c.estimate != "value" or c.se is None:
        return "%s %s" % (c.estimate, "" if c.value is None else "%.4g" % c.value)
    return "%.4g ± %.2g" % (c.value, c.se)


def mean_sd(values):
    if len(values) < 2:
        return float("nan"), float("nan")
    mean = sum(values) / len(values)
    return mean, math.sqrt(sum((v - mean) ** 2 for v in values) / (len(values) - 1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("truth")
    parser.add_argument("reports", nargs="+")
    parser.add_argument("--goal", type=float, default=0.9)
    parser.add_argument("--worst", type=int, default=8)
    args = parser.parse_args()
    groups = {}
    try:
        for report in args.reports:
            km_factor, kcat_factor = read_units(
                os.path.join(os.path.dirname(report) or ".", "experiment.json"))
            for name, constants in read_report(report).items():
                groups[name] = {"Km": scaled(constants.get("Km"), km_factor),
                                "kcat": scaled(constants.get("kcat"), kcat_factor)}
        truth = read_truth(args.truth)
    except (OSError, ValueError, KeyError, TypeError) as e:
        print("check_truth: %s" % e, file=sys.stderr)
        return 2

    rows, z_km, z_kcat = [], [], []
    passed = km_passed = kcat_passed = intervals = 0
    for name, km, kcat in truth:
        fitted = groups.get(name, {})
        fkm, fkcat = fitted.get("Km"), fitted.get("kcat")
        zk = fkm.z(km) if fkm else None
        zc = fkcat.z(kcat) if fkcat else None
        ok_km = zk is not None and abs(zk) <= 2
        ok_kcat = zc is not None and abs(zc) <= 2
        km_passed += ok_km
        kcat_passed += ok_kcat
        passed += ok_km and ok_kcat
        intervals += bool(fkm and fkcat and fkm.interval_holds(km) and fkcat.interval_holds(kcat))
        if zk is not None:
            z_km.append(zk)
        if zc is not None:
            z_kcat.append(zc)
        worst = max(abs(zk) if zk is not None else math.inf, abs(zc) if zc is not None else math.inf)
        rows.append((worst, name, km, fkm, zk, kcat, fkcat, zc))

    total = len(truth)
    share = passed / total if total else 0.0
    print("variants: %d in the truth, %d groups in the fit" % (total, len(groups)))
    print("within 2 SE of the truth: Km %d (%.1f %%), kcat %d (%.1f %%), both %d of %d (%.1f %%); "
          "goal %.0f %%: %s" % (km_passed, 100.0 * km_passed / total, kcat_passed,
                                100.0 * kcat_passed / total, passed, total, 100.0 * share,
                                100.0 * args.goal, "met" if share >= args.goal else "MISSED"))
    print("truth inside both 95 %% profile intervals: %d of %d (%.1f %%)"
          % (intervals, total, 100.0 * intervals / total))
    for label, zs in (("Km", z_km), ("kcat", z_kcat)):
        mean, sd = mean_sd(zs)
        print("z = (fit - truth) / SE of %-4s: mean %+.2f, sd %.2f over %d variants "
              "(right standard errors: mean 0, sd 1)" % (label, mean, sd, len(zs)))
    rows.sort(key=lambda r: r[0], reverse=True)
    print("farthest off (Km in uM, kcat in 1/s):")
    print("  %-10s %9s %-20s %6s %9s %-20s %6s" % ("variant", "Km true", "Km fitted", "z",
                                                  "kcat true", "kcat fitted", "z"))
    for _, name, km, fkm, zk, kcat, fkcat, zc in rows[:args.worst]:
        print("  %-10s %9.4g %-20s %6s %9.4g %-20s %6s" % (name, km, fitted_text(fkm), z_text(zk),
                                                          kcat, fitted_text(fkcat), z_text(zc)))
    return 0 if share >= args.goal else 1


if __name__ == "__main__":
    sys.exit(main())
