#!/usr/bin/env python3
"""Writes a simulated initial-rate plate whose truth is known (standard library only).

    make_initial_rates.py [FOLDER]      # default: this script's folder

Two variants of an enzyme, each at 8 S0 from 10 to 1000 uM: the wild type (wt, Km 60 uM,
kcat 30 /s, 1 nM) and a mutant (m1, Km 2000 uM, kcat 40 /s, 4 nM), whose Km lies beyond every
S0; and a dead mutant (d2, 4 nM, no activity) at two S0. The product is read as
absorbance, 0.018 per uM (p-nitrophenolate at 405 nm, 1 cm), each well with its own blank of
0.04 .. 0.08, every 20 s for 4 min from mixing, noise sd 0.002, written to 4 decimals. No
well uses more than 10 % of its S0: initial rates, not progress curves.

Files: initial-rates.csv (Time, then one column per well), layout.csv (well, s0 (uM), enzyme
(nM), measured, variant) and truth.csv (variant, km (uM), kcat (1/s)).
"""
import math
import os
import random
import sys

EPSILON = 0.018  # absorbance per uM of product
NOISE = 0.002
READ_EVERY = 20  # s
READS = 13  # 0:00:00 .. 0:04:00
S0S = [10, 20, 40, 80, 150, 300, 600, 1000]  # uM
VARIANTS = [("wt", 60.0, 30.0, 1.0, "A"), ("m1", 2000.0, 40.0, 4.0, "B")]  # Km, kcat, nM, row


def substrate(s0, km, vmax, t):
    """Michaelis-Menten's closed form, by Newton's method on w + ln w = ln(s0/km) + (s0 - vmax t)/km."""
    target = math.log(s0 / km) + (s0 - vmax * t) / km
    w = target - math.log(target) if target > 1 else math.exp(target)
    for _ in range(100):
        w = max(w - (w + math.log(w) - target) * w / (w + 1), w / 16)
    return km * w


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(2003)
    wells = []
    for name, km, kcat, enzyme, row in VARIANTS:
        for k, s0 in enumerate(S0S):
            vmax = kcat * enzyme / 1000.0  # uM/s
            wells.append((row + str(k + 1), s0, enzyme, name, km, vmax))
    wells += [("C1", 150, 4.0, "d2", 60.0, 0.0), ("C2", 600, 4.0, "d2", 60.0, 0.0)]
    times = [READ_EVERY * r for r in range(READS)]
    columns = []
    for well, s0, enzyme, name, km, vmax in wells:
        blank = rng.uniform(0.04, 0.08)
        reads = []
        for t in times:
            product = s0 - substrate(s0, km, vmax, t) if vmax > 0 else 0.0
            reads.append(blank + EPSILON * product + rng.gauss(0.0, NOISE))
        columns.append(reads)
    with open(os.path.join(folder, "initial-rates.csv"), "w", newline="\n") as f:
        f.write("Time," + ",".join(w[0] for w in wells) + "\n")
        for r, t in enumerate(times):
            f.write("0:%02d:%02d," % (t // 60, t % 60) + ",".join("%.4f" % c[r] for c in columns) + "\n")
    with open(os.path.join(folder, "layout.csv"), "w", newline="\n") as f:
        f.write("well,s0 (uM),enzyme (nM),measured,variant\n")
        for well, s0, enzyme, name, _, _ in wells:
            f.write("%s,%g,%g,product,%s\n" % (well, s0, enzyme, name))
    with open(os.path.join(folder, "truth.csv"), "w", newline="\n") as f:
        f.write("variant,km (uM),kcat (1/s)\n")
        for name, km, kcat, _, _ in VARIANTS:
            f.write("%s,%g,%g\n" % (name, km, kcat))


if __name__ == "__main__":
    main()
