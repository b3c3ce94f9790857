#!/usr/bin/python3
"""A 96-well competitive-inhibitor plate with known truth, for the mechanisms' speed bench:
8 [I] (0 .. 100 uM) x 12 S0 (2 .. 160 uM), the product read every minute for 30 minutes, as a
plate reader's wide table (plate.csv) with its layout (layout.csv: s0, enzyme, I, measured).
Truth: Vmax 2 uM/min, Km 20 uM, Ki 10 uM; the product by Michaelis-Menten's closed form with
the apparent Km (1 + I/Ki) Km; normal noise of sd 0.05 uM. Runs Debian's /usr/bin/python3
(numpy, scipy).

    bench/make_inhibitor_plate.py FOLDER [--seed S]
"""
import argparse
import os

import numpy as np
from scipy.special import lambertw

VMAX, KM, KI, NOISE = 2.0, 20.0, 10.0, 0.05
INHIBITORS = [0.0, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0]
S0S = [2.0, 4.0, 6.0, 8.0, 10.0, 15.0, 20.0, 30.0, 40.0, 60.0, 100.0, 160.0]
TIMES = np.arange(0.0, 31.0, 1.0)


def substrate(s0, km, t):
    """S(t) = Km W((S0/Km) exp((S0 - V t)/Km))."""
    return km * np.real(lambertw((s0 / km) * np.exp((s0 - VMAX * t) / km)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--seed", type=int, default=96)
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)
    os.makedirs(args.folder, exist_ok=True)
    wells, columns = [], []
    for row, inhibitor in enumerate(INHIBITORS):
        for col, s0 in enumerate(S0S):
            well = "%s%d" % ("ABCDEFGH"[row], col + 1)
            product = s0 - substrate(s0, KM * (1.0 + inhibitor / KI), TIMES)
            columns.append(product + rng.normal(0.0, NOISE, TIMES.size))
            wells.append((well, s0, inhibitor))
    with open(os.path.join(args.folder, "plate.csv"), "w") as f:
        f.write("Time (min)," + ",".join(w for w, _, _ in wells) + "\n")
        for i, t in enumerate(TIMES):
            f.write("%g," % t + ",".join("%.6f" % c[i] for c in columns) + "\n")
    with open(os.path.join(args.folder, "layout.csv"), "w") as f:
        f.write("well,s0 (uM),enzyme (nM),I (uM),measured\n")
        for well, s0, inhibitor in wells:
            f.write("%s,%g,50,%g,product\n" % (well, s0, inhibitor))


if __name__ == "__main__":
    main()
