#!/usr/bin/env python3
"""Replicate progress curves whose first points spread: 8 nominal S0 x 3 replicates, each
replicate's true S0 off its nominal value by up to 6 % (pipetting), Michaelis-Menten with
Km 80 uM and Vmax 4 uM/min, read every minute for 30 min with noise of sd 0.4 uM. As a long
table (curve, replicate, S0 (uM), time (min), substrate (uM)) that velkor-import reads.

    python3 make_replicates.py > replicates.csv

Standard library only: the closed form S = Km W((S0/Km) exp((S0 - Vmax t)/Km)), W by Newton's
method on w + ln w = ln(S0/Km) + (S0 - Vmax t)/Km.
"""
import math
import random

KM, VMAX = 80.0, 4.0
S0S = [10.0, 20.0, 40.0, 80.0, 120.0, 160.0, 240.0, 320.0]
TIMES = [float(t) for t in range(31)]
SPREAD, NOISE = 0.06, 0.4


def substrate(s0, t):
    target = math.log(s0 / KM) + (s0 - VMAX * t) / KM
    w = target - math.log(target) if target > 1 else math.exp(target)
    for _ in range(100):
        w = max(w - (w + math.log(w) - target) * w / (w + 1), w / 16)
    return KM * w


def main():
    draws = random.Random(2024)
    print("curve,replicate,S0 (uM),time (min),substrate (uM)")
    for s0 in S0S:
        for replicate in (1, 2, 3):
            true_s0 = s0 * (1.0 + draws.uniform(-SPREAD, SPREAD))
            for t in TIMES:
                value = substrate(true_s0, t) + draws.gauss(0.0, NOISE)
                print("S0=%g,%d,%g,%g,%.4f" % (s0, replicate, s0, t, value))


if __name__ == "__main__":
    main()
