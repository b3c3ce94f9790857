#!/usr/bin/env python3
"""Writes a plate of enzyme variants whose truth is known, read in concentration units
(standard library only).

    make_group_plate.py FOLDER [--seed S] [--variants N] [--measured product|substrate]
                        [--noise SD]

N variants (default 24), each in four wells with S0 = 25, 50, 100 and 200 uM, exact. Per
variant Km is log-uniform in 20 .. 400 uM and kcat in 5 .. 50 /s; its enzyme stock is chosen
so that 100 uM is half used in 0.5 to 20 min (log-uniform), and each well holds 0.85 .. 1.15
times the stock (as the layout gives it, to 0.01 nM). The stocks differ up to a thousandfold
between variants, so one Michaelis-Menten fit of every well that ignores [E] (the import's
estimate, the reports' file start) is far from most variants' constants. The
reaction starts at time 0 (no dead time); the reader reads every 15 s from 15 s to 10 min; the
product (or the substrate) is written in uM with Gaussian noise of sd 0.4 uM (--noise), no
blank.

    P(t) = S0 - S(t),  S(t) = Km W((S0 / Km) exp((S0 - kcat [E] t) / Km))   (closed_form.py)

Files written in FOLDER:
  plate.csv   the reader's wide table: time (s), one column per well; a variant's wells share a
              column, one row per S0 (variants 1-24 in rows A-D, 25-48 in E-H, ...)
  layout.csv  well, s0 (uM), enzyme (nM), measured, variant
  truth.csv   variant, km (uM), kcat (1/s)
"""
import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from closed_form import substrate  # noqa: E402

S0S = [25.0, 50.0, 100.0, 200.0]  # uM
KM_RANGE = (20.0, 400.0)  # uM
KCAT_RANGE = (5.0, 50.0)  # 1/s
HALF_TIME_RANGE = (30.0, 1200.0)  # s for the stock to use half of 100 uM, log-uniform
ENZYME_SPREAD = 0.15  # each well's enzyme within this share of its variant's stock
NOISE_SD = 0.4  # uM
READ_EVERY = 15.0  # s
READS = 40  # 15 s .. 600 s
ROWS = "ABCDEFGHIJKLMNOP"


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def make_plate(seed, variants, measured, noise):
    rng = random.Random(seed)
    truth, wells = [], []
    for v in range(variants):
        name = "v%02d" % (v + 1)
        km = log_uniform(rng, *KM_RANGE)
        kcat = log_uniform(rng, *KCAT_RANGE)
        half_time = log_uniform(rng, *HALF_TIME_RANGE)
        # Half of 100 uM used in half_time: 50 + Km ln 2 = V half_time (the integrated law).
        stock_nm = 1000.0 * (50.0 + km * math.log(2.0)) / (kcat * half_time)
        truth.append((name, km, kcat))
        for q, s0 in enumerate(S0S):
            enzyme_nm = round(stock_nm * rng.uniform(1 - ENZYME_SPREAD, 1 + ENZYME_SPREAD), 2)
            vmax = kcat * enzyme_nm / 1000.0  # uM/s
            reads = []
            for r in range(READS):
                s = substrate(s0, km, vmax, READ_EVERY * (r + 1))
                value = s0 - s if measured == "product" else s
                reads.append(value + rng.gauss(0.0, noise))
            # Row by S0, a column per variant (a 24-variant plate fills rows A-D, columns 1-24).
            row, column = q + len(S0S) * (v // 24), v % 24 + 1
            wells.append(("%s%d" % (ROWS[row], column), s0, enzyme_nm, name, reads))
    return truth, wells


def write_plate(folder, seed=1, variants=24, measured="product", noise=NOISE_SD):
    truth, wells = make_plate(seed, variants, measured, noise)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "plate.csv"), "w", newline="\n") as f:
        f.write("time (s)," + ",".join(w[0] for w in wells) + "\n")
        for r in range(READS):
            f.write("%g," % (READ_EVERY * (r + 1)) + ",".join("%.4f" % w[4][r] for w in wells)
                    + "\n")
    with open(os.path.join(folder, "layout.csv"), "w", newline="\n") as f:
        f.write("well,s0 (uM),enzyme (nM),measured,variant\n")
        for well, s0, enzyme, name, _ in wells:
            f.write("%s,%g,%.2f,%s,%s\n" % (well, s0, enzyme, measured, name))
    with open(os.path.join(folder, "truth.csv"), "w", newline="\n") as f:
        f.write("variant,km (uM),kcat (1/s)\n")
        for name, km, kcat in truth:
            f.write("%s,%.17g,%.17g\n" % (name, km, kcat))
    return truth


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--variants", type=int, default=24)
    parser.add_argument("--measured", choices=("product", "substrate"), default="product")
    parser.add_argument("--noise", type=float, default=NOISE_SD, help="sd of the noise, uM")
    args = parser.parse_args()
    if not 1 <= args.variants <= 96:
        parser.error("--variants: expected 1 to 96")
    write_plate(args.folder, args.seed, args.variants, args.measured, args.noise)


if __name__ == "__main__":
    main()
