#!/usr/bin/env python3
"""Coverage of velkor-rates' intervals on simulated initial-rate plates with known truth.

    bench/rates_coverage.py [--plates 200] [--seed 1] [--method line] [--weights pooled]
                            [--bin build/bin]

Each plate: one enzyme, Km log-uniform in 20 .. 200 uM, kcat in 5 .. 50 /s, 8 S0 log-spaced
from 0.2 to 5 Km, [E] per well within 15 % of a stock, 12 reads until the lowest S0 has used
10 % of itself (at most 10 % conversion in every well), normal noise a tenth of that fall
(tests/support/rate_plates.py). Each plate goes through velkor-rates (no pictures: gnuplot is
kept off its PATH), and the 95 % intervals of Km and kcat are checked against the truth: a
value's interval must hold it, a one-sided bound must not exclude it. Then every plate's answer
is fitted again by the independent script tests/rates_runs/check_rates.py (to 1e-6).

Prints the coverage of Km and kcat (goal 93-97 %), how many plates gave values, and the
independent fit's agreement. Exit status 0 when both coverages lie in 93-97 % and every plate
agrees."""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import rate_plates  # noqa: E402

CHECK = os.path.join(ROOT, "tests", "rates_runs", "check_rates.py")


def covers(c, truth):
    if c["estimate"] == "value":
        return c["ci95"][0] <= truth <= c["ci95"][1]
    if c["estimate"] == "below":
        return truth <= c["bound"]
    if c["estimate"] == "above":
        return truth >= c["bound"]
    return True


def one_plate(args, k, work):
    folder = os.path.join(work, "plate%03d" % k)
    wells, truth = rate_plates.initial_rate_plate(random.Random(args.seed * 100003 + k))
    rate_plates.write_problem(folder, wells)
    run = subprocess.run([os.path.join(args.bin, "velkor-rates"), "-f", "params.txt", "-o", "r",
                          "--method", args.method, "--weights", args.weights],
                         cwd=folder, capture_output=True, text=True, env={"PATH": "/nonexistent"})
    if run.returncode != 0:
        return None
    answer = json.load(open(os.path.join(folder, "r.json")))["answer"]["constants"]
    check = subprocess.run([sys.executable, CHECK, "r"], cwd=folder, capture_output=True, text=True)
    t = truth[0]
    return {"km": covers(answer["km"], t["km"]), "kcat": covers(answer["kcat"], t["kcat"]),
            "km_value": answer["km"]["estimate"] == "value",
            "kcat_value": answer["kcat"]["estimate"] == "value",
            "agrees": check.returncode == 0, "check": check.stdout.strip()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--plates", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--method", default="line")
    parser.add_argument("--weights", default="pooled")
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work, ThreadPoolExecutor(2) as pool:
        results = list(pool.map(lambda k: one_plate(args, k, work), range(args.plates)))
    failed = sum(r is None for r in results)
    done = [r for r in results if r is not None]
    n = len(done)
    km = sum(r["km"] for r in done) / n
    kcat = sum(r["kcat"] for r in done) / n
    agree = sum(r["agrees"] for r in done)
    print("plates: %d (%d refused), rates by %s, weights %s" % (args.plates, failed, args.method,
                                                               args.weights))
    print("Km   interval covers the truth in %.1f %% (%d of %d values)"
          % (100 * km, sum(r["km_value"] for r in done), n))
    print("kcat interval covers the truth in %.1f %% (%d of %d values)"
          % (100 * kcat, sum(r["kcat_value"] for r in done), n))
    print("independent weighted fit (check_rates.py) agrees to 1e-6 on %d of %d plates" % (agree, n))
    for r in done:
        if not r["agrees"]:
            print("  " + r["check"].replace("\n", "\n  "))
            break
    ok = failed == 0 and 0.93 <= km <= 0.97 and 0.93 <= kcat <= 0.97 and agree == n
    print("goal (93-97 %% coverage, every plate agrees): %s" % ("met" if ok else "NOT met"))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
