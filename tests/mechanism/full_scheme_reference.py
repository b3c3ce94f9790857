#!/usr/bin/env python3
"""The full Michaelis-Menten scheme by mass action, integrated here independently of the
program: E + S <=> ES (k1, k-1), ES -> E + P (kcat), with the enzyme at its Michaelis constant
([E] = Km = (k-1 + kcat)/k1), so that the complex holds a good part of the substrate.

Classical Runge-Kutta (fourth order) with a fixed step, run at h and h/2 and extrapolated
(Richardson: (16 y(h/2) - y(h)) / 15), so the table is good to about 1e-12 of S0; the script
prints the largest difference between the two runs as a check. Standard library only.

Writes full_scheme_reference.tsv beside it (or the file after --into): one row per curve and
time,
  S0  E0  t  S  ES  P  E
"""

import os
import sys

K1, K_1, KCAT = 0.5, 5.0, 5.0  # per uM per min, per min, per min: Km = 20 uM
E0 = 20.0
S0S = (10.0, 40.0, 100.0)
TIMES = [0.05 * i for i in range(41)]  # min
STEP = 2e-4


def rates(y):
    e, s, es, p = y
    v1 = K1 * e * s - K_1 * es
    v2 = KCAT * es
    return (-v1 + v2, -v1, v1 - v2, v2)


def rk4(y, h):
    k1 = rates(y)
    k2 = rates([a + 0.5 * h * b for a, b in zip(y, k1)])
    k3 = rates([a + 0.5 * h * b for a, b in zip(y, k2)])
    k4 = rates([a + h * b for a, b in zip(y, k3)])
    return [a + h / 6.0 * (b + 2.0 * c + 2.0 * d + e)
            for a, b, c, d, e in zip(y, k1, k2, k3, k4)]


def run(s0, h):
    y = [E0, s0, 0.0, 0.0]
    out = [list(y)]
    per_point = int(round(0.05 / h))
    for _ in TIMES[1:]:
        for _ in range(per_point):
            y = rk4(y, h)
        out.append(list(y))
    return out


def main():
    rows = []
    largest = 0.0
    for s0 in S0S:
        coarse, fine = run(s0, STEP), run(s0, STEP / 2)
        for t, a, b in zip(TIMES, coarse, fine):
            y = [(16.0 * f - c) / 15.0 for c, f in zip(a, b)]
            largest = max(largest, max(abs(f - c) / s0 for c, f in zip(a, b)))
            e, s, es, p = y
            rows.append((s0, E0, t, s, es, p, e))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "full_scheme_reference.tsv")
    if len(sys.argv) == 3 and sys.argv[1] == "--into":
        path = sys.argv[2]
    with open(path, "w") as f:
        f.write("# E + S <=> ES -> E + P, k1 %r, k-1 %r, kcat %r (uM, min); columns: "
                "S0 E0 t S ES P E\n" % (K1, K_1, KCAT))
        for row in rows:
            f.write("\t".join("%.15e" % x for x in row) + "\n")
    print("largest difference of the h and h/2 runs, relative to S0: %.2e" % largest)


if __name__ == "__main__":
    main()
