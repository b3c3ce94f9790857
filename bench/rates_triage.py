#!/usr/bin/env python3
"""How often velkor-rates' triage gives a curve its design's verdict, on simulated designs.

    bench/rates_triage.py [--wells 100] [--seed 1] [--bin build/bin]

Five designs, each a plate of `wells` curves from Michaelis-Menten's closed form with known
truth (tests/support/rate_plates.py triage_wells), the product read as a signal:

    zero order         S0 100 to 1000 Km, 20-50 % used: a straight line  -> initial rate only
    initial rate only  S0 0.2 to 5 Km, 3-10 % used, 8-20 reads            -> initial rate only
    informative        S0 0.5 to 3 Km, 60-95 % used, 30-60 reads          -> progress curve informative
    inactive           no enzyme: noise about S0                          -> no activity
    saturated          S0 1 to 3 Km, the signal stops at a ceiling        -> detector saturated

Prints each design's share of right verdicts and what the others were, and the overall share
(goal: at least 95 %). Exit status 0 when the goal is met."""
import argparse
import collections
import json
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import rate_plates  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--wells", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    args = parser.parse_args()
    rng = random.Random(args.seed)
    right_total = total = 0
    with tempfile.TemporaryDirectory() as work:
        for design in rate_plates.DESIGNS:
            folder = os.path.join(work, design.replace(" ", "-"))
            wells = rate_plates.triage_wells(rng, design, args.wells)
            rate_plates.write_problem(folder, wells)
            run = subprocess.run([os.path.join(args.bin, "velkor-rates"), "-f", "params.txt",
                                  "-o", "r"], cwd=folder, capture_output=True, text=True,
                                 env={"PATH": "/nonexistent"})
            if run.returncode != 0:
                print("%s: velkor-rates refused: %s" % (design, run.stderr.strip()))
                sys.exit(1)
            curves = json.load(open(os.path.join(folder, "r.json")))["curves"]
            got = collections.Counter(c["verdict_key"] for c in curves)
            expected = rate_plates.EXPECTED[design]
            right = got[expected]
            right_total += right
            total += len(curves)
            others = ", ".join("%s %d" % (k, v) for k, v in got.items() if k != expected)
            print("%-18s %5.1f %% right (%d of %d)%s" % (design, 100.0 * right / len(curves), right,
                                                       len(curves), "; " + others if others else ""))
    share = right_total / total
    print("overall            %5.1f %% right (%d of %d curves); goal at least 95 %%: %s"
          % (100 * share, right_total, total, "met" if share >= 0.95 else "NOT met"))
    sys.exit(0 if share >= 0.95 else 1)


if __name__ == "__main__":
    main()
