#!/usr/bin/env python3
"""A plate of 24 variants x 4 S0 with [E] per well (make_group_plate.py), imported with its
layout and reported straight away by variant: every group's Km and kcat in the answer of
report.json must be the least-squares optimum that an independent fit finds (group_fit.py,
started at the truth), to STANDARD_ERRORS of their standard errors, and those standard
errors must agree to SE_AGREEMENT. The import's one fit of all wells ignores [E]; the plate
is checked to put that start far from most variants, so that the reports' search is what finds
each group's optimum. Standard library only.

    check_group_fits.py BIN_DIR
"""
import csv
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import group_fit  # noqa: E402
import make_group_plate  # noqa: E402

SEED = 35  # the import's one fit of all wells ends near first order (Km 1,934 uM)
STANDARD_ERRORS = 0.01  # |velkor - independent| in standard errors
SE_AGREEMENT = 0.01  # relative
FAR = 2.0  # the file's start at least this factor off a variant's Km or kcat ...
FAR_SHARE = 0.5  # ... for at least this share of the variants


def run(command, folder):
    # No gnuplot on PATH: the pictures change no number and take most of a second.
    env = dict(os.environ, PATH=os.path.join(folder, "no-programs"))
    done = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True, env=env)
    if done.returncode != 0:
        sys.exit("%s: status %d\n%s" % (" ".join(command), done.returncode, done.stderr))


def file_start(params):
    """Km's and Vmax's starts (the middles of their ranges) in the parameter file."""
    start = {}
    with open(params) as f:
        for line in f:
            fields = line.split()
            if fields[:1] == ["const"] and fields[1] in ("0", "1"):
                start[fields[1]] = float(fields[3])
    return start["0"], start["1"]


def far_from_start(folder, truth):
    """How many variants' Km or kcat (kcat = Vmax / [E], [E] the group's median) lie FAR
    from the file's start."""
    km_start, vmax_start = file_start(os.path.join(folder, "params.txt"))
    groups, mol_per_litre, seconds = group_fit.read_groups(folder, "variant")
    far = 0
    for name, km, kcat in truth:
        enzyme = sorted(e for _, e, _ in groups[name])[len(groups[name]) // 2]
        kcat_start = vmax_start / enzyme / seconds
        ratios = (km_start * mol_per_litre / 1e-6 / km, kcat_start / kcat)
        far += any(max(r, 1 / r) >= FAR for r in ratios)
    return far


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    faults = []
    with tempfile.TemporaryDirectory(prefix="velkor-group-fits.") as work:
        truth = make_group_plate.write_plate(work, seed=SEED)
        run([os.path.join(bin_dir, "velkor-import"), "plate.csv", "--layout", "layout.csv",
             "--conc-unit", "uM", "-o", "prob"], work)
        folder = os.path.join(work, "prob")
        run([os.path.join(bin_dir, "velkor-report"), "-f", "params.txt", "--by", "variant"],
            folder)
        with open(os.path.join(folder, "report.json")) as f:
            answer = json.load(f)["answer"]
        far = far_from_start(folder, truth)
        if far < FAR_SHARE * len(truth):
            faults.append("the file's start is within %gx of %d of %d variants' Km and kcat: the "
                          "plate no longer tests the search" % (FAR, len(truth) - far, len(truth)))
        expected, _, _ = group_fit.fit_plate(folder, "variant",
                                             {name: (km, kcat) for name, km, kcat in truth})
        if answer["fit"] != "experiment" or len(answer["groups"]) != len(truth):
            faults.append("answer: fit %s with %d groups, expected the experiment's with %d"
                          % (answer["fit"], len(answer["groups"]), len(truth)))
        for group in answer["groups"]:
            km, kcat, se_km, se_kcat = expected[group["name"]]
            for key, value, se in (("km", km, se_km), ("kcat", kcat, se_kcat)):
                c = group["constants"][key]
                if c["estimate"] != "value" or c["standard_error"] is None:
                    faults.append("%s %s: %s, expected %.6g +- %.3g"
                                  % (group["name"], key, c["estimate"], value, se))
                    continue
                off = abs(c["value"] - value) / se
                se_off = abs(c["standard_error"] / se - 1)
                if off > STANDARD_ERRORS or se_off > SE_AGREEMENT:
                    faults.append("%s %s: %.8g +- %.4g, independent fit %.8g +- %.4g (%.3g SE off,"
                                  " SE %.2g %% off)" % (group["name"], key, c["value"],
                                                       c["standard_error"], value, se, off,
                                                       100 * se_off))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
