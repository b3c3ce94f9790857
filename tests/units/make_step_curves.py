#!/usr/bin/env python3
"""Michaelis-Menten curves whose Vmax / Km is too steep for velkor's step in hours but not in
minutes: Km = 0.1, Vmax = 0.2 per min, S0 = 2 to 20, read every 3 min for an hour with noise of
sd 0.02. Written twice, in minutes (min/) and in hours (h/), with ranges that scale alike.

    python3 make_step_curves.py FOLDER

Standard library only: S = Km W((S0/Km) exp((S0 - Vmax t)/Km)), W by Newton's method on
w + ln w = ln(S0/Km) + (S0 - Vmax t)/Km.
"""
import math
import os
import random
import sys

KM, VMAX = 0.1, 0.2
S0S = [2.0, 5.0, 10.0, 20.0]


def substrate(s0, t):
    target = math.log(s0 / KM) + (s0 - VMAX * t) / KM
    w = target - math.log(target) if target > 1 else math.exp(target)
    for _ in range(100):
        w = max(w - (w + math.log(w) - target) * w / (w + 1), w / 16)
    return KM * w


def main(root):
    for unit, scale in (("min", 1.0), ("h", 1 / 60.0)):
        folder = os.path.join(root, unit)
        os.makedirs(folder, exist_ok=True)
        draws = random.Random(7)
        with open(os.path.join(folder, "params.txt"), "w") as f:
            f.write("const 0 0.05 0.1 0.15\nconst 1 %g %g %g\n" % (0.1 / scale, 0.2 / scale, 0.3 / scale))
            for s0 in S0S:
                f.write("plot s%g.txt\n" % s0)
        for s0 in S0S:
            with open(os.path.join(folder, "s%g.txt" % s0), "w") as f:
                f.write("%g\n" % s0)
                for i in range(21):
                    t = 3.0 * i
                    v = s0 if i == 0 else substrate(s0, t) + 0.02 * draws.gauss(0, 1)
                    f.write("%.10g %.5f\n" % (t * scale, v))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
