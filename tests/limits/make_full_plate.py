#!/usr/bin/env python3
"""A problem at the companions' limits: 384 curves of 1,024 points each (point 0 at time 0 and
1,023 reads), Michaelis-Menten with Km = 50 and Vmax = 1 per min, S0 from 20 to 400 in 96 steps
repeated four times, read every 0.1 min with noise of sd 0.5 (seeded).

    python3 make_full_plate.py FOLDER

FOLDER gets the problem (params.txt, c000.txt ...) and the same reads as one wide table of a
plate reader, plate.csv: a column "Time (min)" and one column per curve headed by its S0 in uM
("a1 (20 uM)": a replicate letter and a number, as headers must differ).

Standard library only: the closed form of tests/support/closed_form.py.
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import closed_form  # noqa: E402

KM, VMAX, NOISE = 50.0, 1.0, 0.5
CURVES, POINTS, EVERY = 384, 1024, 0.1


def substrate(s0, t):
    return closed_form.substrate(s0, KM, VMAX, t)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    draws = random.Random(384)
    with open(os.path.join(folder, "params.txt"), "w") as f:
        f.write("const 0 10 50 90\nconst 1 0.5 1 1.5\n")
        for c in range(CURVES):
            f.write("plot c%03d.txt\n" % c)
    columns = []
    for c in range(CURVES):
        s0 = 20.0 + 4.0 * (c % 96)
        values = [s0] + [substrate(s0, EVERY * i) + NOISE * draws.gauss(0, 1)
                         for i in range(1, POINTS)]
        columns.append(("%s%d (%g uM)" % ("abcd"[c // 96], c % 96 + 1, s0), values))
        with open(os.path.join(folder, "c%03d.txt" % c), "w") as f:
            f.write("%g\n0 %g\n" % (s0, s0))
            for i in range(1, POINTS):
                f.write("%.1f %.6f\n" % (EVERY * i, values[i]))
    with open(os.path.join(folder, "plate.csv"), "w") as f:
        f.write(",".join(["Time (min)"] + [name for name, _ in columns]) + "\n")
        for i in range(POINTS):
            f.write(",".join(["%.1f" % (EVERY * i)] +
                             ["%g" % v[0] if i == 0 else "%.6f" % v[i] for _, v in columns]) +
                    "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
