#!/usr/bin/env python3
"""Zero-order progress curves: a synthesis whose enzyme is saturated at every S0 (S0 >> Km), as
in the cephalexin data that showed the fixed step's Km. Four curves, S0 = 10 to 80 mM, Km =
0.001 mM, Vmax = 0.1 mM/min, read every 5 min for an hour with noise of sd 0.05 mM; the same
curves written twice, in minutes (min/) and in seconds (s/).

    python3 make_zero_order.py FOLDER

Standard library only: the closed form S = Km W((S0/Km) exp((S0 - Vmax t)/Km)), W by Newton's
method on w + ln w = ln(S0/Km) + (S0 - Vmax t)/Km.
"""
import math
import os
import random
import sys

KM, VMAX = 0.001, 0.1  # mM, mM/min
S0S = [10.0, 20.0, 40.0, 80.0]
TIMES = [5.0 * i for i in range(13)]  # min
NOISE = 0.05


def substrate(s0, t):
    target = math.log(s0 / KM) + (s0 - VMAX * t) / KM
    w = target - math.log(target) if target > 1 else math.exp(target)
    for _ in range(100):
        w = max(w - (w + math.log(w) - target) * w / (w + 1), w / 16)
    return KM * w


def write(folder, scale, unit):
    os.makedirs(folder, exist_ok=True)
    draws = random.Random(1913)
    plots = []
    for s0 in S0S:
        name = "s0_%gmM.txt" % s0
        plots.append(name)
        with open(os.path.join(folder, name), "w") as f:
            f.write("# zero-order synthesis, S0 = %g mM; time (%s), substrate (mM)\n%g\n" % (s0, unit, s0))
            for t in TIMES:
                value = s0 if t == 0 else substrate(s0, t) + NOISE * draws.gauss(0.0, 1.0)
                f.write("%g %.4f\n" % (t * scale, value))
    with open(os.path.join(folder, "params.txt"), "w") as f:
        f.write("# Zero-order curves: S0 far above Km. Concentrations in mM, times in %s.\n" % unit)
        f.write("integration_steps 1000\nmax_iterations 200\nmax_error 1e-6\n")
        f.write("const 0 0.5 1 1.5\n")
        f.write("const 1 %g %g %g\n" % (0.05 / scale, 0.1 / scale, 0.15 / scale))
        for name in plots:
            f.write("plot %s\n" % name)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    write(os.path.join(folder, "min"), 1.0, "min")
    write(os.path.join(folder, "s"), 60.0, "s")


if __name__ == "__main__":
    main()
