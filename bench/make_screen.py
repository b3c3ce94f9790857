#!/usr/bin/env python3
"""Writes a simulated screen as a problem folder: N wells, one substrate curve each, whose
truth is known (standard library only).

    make_screen.py FOLDER N [--seed S]

Per well: Km log-uniform in 20 .. 400 uM, S0 log-uniform in 50 .. 400 uM, and Vmax chosen so
that the curve uses 60 to 95 % of S0 in its 10 minutes (log-uniform in the share's half-time);
40 reads every 15 s after point 0 (t = 0, S0), the substrate by the closed form
(tests/support/closed_form.py) with Gaussian noise of sd NOISE_SD. Written: params.txt (Km's
and Vmax's ranges, one plot line per well), w000001.txt ..., and truth.csv (file, S0, Km, Vmax).
"""
import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from closed_form import substrate  # noqa: E402

KM_RANGE = (20.0, 400.0)  # uM
S0_RANGE = (50.0, 400.0)  # uM
USED_RANGE = (0.6, 0.95)  # share of S0 used by the last read
READ_EVERY = 15.0  # s
READS = 40
NOISE_SD = 1.0  # uM


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def write_screen(folder, wells, seed=1):
    rng = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    span = READ_EVERY * READS
    with open(os.path.join(folder, "params.txt"), "w") as params, \
            open(os.path.join(folder, "truth.csv"), "w") as truth:
        params.write("integration_steps 1000\nmax_iterations 100\nmax_error 1e-6\n"
                     "const 0 1 200 1000\nconst 1 0.01 1 10\n")
        truth.write("file,s0,km,vmax\n")
        for w in range(wells):
            name = "w%06d.txt" % (w + 1)
            km = log_uniform(rng, *KM_RANGE)
            s0 = log_uniform(rng, *S0_RANGE)
            used = rng.uniform(*USED_RANGE)
            # The integrated law at the last read: S0 - S + Km ln(S0 / S) = Vmax t.
            s_end = s0 * (1 - used)
            vmax = (s0 - s_end + km * math.log(s0 / s_end)) / span
            lines = ["%.6g" % s0, "0 %.6g" % s0]
            for r in range(1, READS + 1):
                t = READ_EVERY * r
                lines.append("%g %.5f" % (t, substrate(s0, km, vmax, t) + rng.gauss(0, NOISE_SD)))
            with open(os.path.join(folder, name), "w") as f:
                f.write("\n".join(lines) + "\n")
            params.write("plot %s\n" % name)
            truth.write("%s,%.17g,%.17g,%.17g\n" % (name, s0, km, vmax))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("wells", type=int)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    write_screen(args.folder, args.wells, args.seed)


if __name__ == "__main__":
    main()
