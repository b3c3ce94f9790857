#!/usr/bin/env python3
"""No missed minimum: hand-picked hard data sets (hard_sets.json: substrate curves of
Michaelis-Menten with noise, from bench/headline_coverage.py's poor designs) are imported and
reported with default options; each free fit's sum of squares (report.json, free_fit) must not
lie above the least-squares minimum that profile_minimum.py finds without any start of the
fit's (a profile over ln Km from 1e-6 x the smallest S0 to 1e6 x the largest, and both limits)
by more than RELATIVE of it. Standard library only.

    check_free_fit_minimum.py BIN_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import profile_minimum  # noqa: E402

RELATIVE = 1e-8


def read_curves(folder):
    """[(S0, [(t, S), ...])] of params.txt's curve files, the points after point 0."""
    with open(os.path.join(folder, "params.txt")) as f:
        files = [line.split()[1] for line in f if line.startswith("plot ")]
    curves = []
    for name in files:
        with open(os.path.join(folder, name)) as f:
            rows = [[float(v) for v in line.split()] for line in f
                    if line.strip() and not line.startswith("#")]
        curves.append((rows[0][0], [(t, s) for t, s in rows[2:]]))
    return curves


def run(command, folder, env):
    done = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          universal_newlines=True, env=env)
    if done.returncode != 0:
        sys.exit("%s: status %d\n%s" % (" ".join(command), done.returncode, done.stderr))


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    with open(os.path.join(HERE, "hard_sets.json")) as f:
        sets = json.load(f)
    faults = []
    with tempfile.TemporaryDirectory(prefix="velkor-minimum.") as work:
        # No gnuplot on PATH: the pictures change no number.
        env = dict(os.environ, PATH=os.path.join(work, "no-programs"))
        for data in sets:
            folder = os.path.join(work, data["name"])
            os.makedirs(folder)
            with open(os.path.join(folder, "data.csv"), "w") as f:
                f.write(data["table"])
            run([os.path.join(bin_dir, "velkor-import"), "data.csv", "--s0",
                 ",".join(data["s0"]), "--conc-unit", "mM", "-o", "prob"],
                folder, env)
            prob = os.path.join(folder, "prob")
            run([os.path.join(bin_dir, "velkor-report"), "-f", "params.txt"], prob, env)
            with open(os.path.join(prob, "report.json")) as f:
                free = json.load(f)["free_fit"]
            curves = read_curves(prob)
            points = sum(len(p) for _, p in curves)
            if free is None or free["points_compared"] != points:
                faults.append("%s: the free fit compares %s points, expected %d"
                              % (data["name"], free and free["points_compared"], points))
                continue
            rss, km = profile_minimum.minimum(curves)
            excess = (free["sum_of_squares"] - rss) / rss
            if excess > RELATIVE:
                faults.append("%s (%s): the free fit ends at Km %.6g (%s), sum of squares %.12g; "
                              "the least-squares minimum is %.12g at Km %.6g, %.3g of it lower"
                              % (data["name"], data["why"], free["km"], free["km_estimate"],
                                 free["sum_of_squares"], rss, km, excess))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
