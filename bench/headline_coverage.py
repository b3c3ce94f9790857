#!/usr/bin/env python3
"""Coverage of the headline: does the answer's 95 % interval of Km hold the true Km, for a
well-designed experiment and for poorly designed ones? (Standard library only.)

    bench/headline_coverage.py [--sets N] [--designs good,low,lowest,high,short] [--seed S]
                               [--bin DIR] [--jobs J]

Each data set is one ungrouped problem: 3 to 5 substrate curves of Michaelis-Menten's closed
form (tests/support/closed_form.py), Km = 1 mM, Vmax = 0.1 mM/min, 20 reads per curve from
the first step to the span, read as concentration (mM) with Gaussian noise of sd 0.5 % of the
largest S0; S0 exact (given to the import). The designs (S0 geometric over the range, in Km):

    good   S0 0.5 .. 4 Km, curves read until the S0 = Km curve is 85 % used
    low    S0 0.02 .. 0.1 Km (far below Km: first order), read until 80 % used
    lowest S0 0.002 .. 0.01 Km, likewise
    high   S0 10 .. 50 Km (far above Km: zero order), read until the lowest is 30 % used
    short  S0 0.5 .. 4 Km, read until the S0 = Km curve is 5 % used

Each is written as a wide table, imported (`velkor-import data.csv --s0 LIST --conc-unit mM -o
prob`) and reported with default options (`velkor-report -f params.txt`; gnuplot is kept off
PATH, which changes no number and saves its time). The share counted is that of data sets
whose answer.constants.km.ci95 holds the true Km, a one-sided bound (an end null) covering
when the truth lies on its side; beside it the held fit's interval (the fit program's fit, JSON
km_ci95, where the held Vmax is the import's estimate) for comparison, and the kinds of
estimate the answer gave.

Goal: the answer covers the true Km in 93 - 97 % of the data sets of every design.
"""
import argparse
import concurrent.futures
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from closed_form import substrate  # noqa: E402

KM = 1.0  # mM
VMAX = 0.1  # mM/min
READS = 20
NOISE_SHARE = 0.005  # sd of the noise over the largest S0
GOAL = (0.93, 0.97)

# design: (lowest S0 / Km, highest S0 / Km, the curve whose use sets the span (S0 / Km, or
# None for the lowest S0), the share of it used at the last read)
DESIGNS = {
    "good": (0.5, 4.0, 1.0, 0.85),
    "low": (0.02, 0.1, None, 0.80),
    "lowest": (0.002, 0.01, None, 0.80),
    "high": (10.0, 50.0, None, 0.30),
    "short": (0.5, 4.0, 1.0, 0.05),
}


def time_to_use(s0, share):
    """The time at which the curve from s0 has used `share` of it (the integrated law)."""
    s = s0 * (1 - share)
    return (s0 - s + KM * math.log(s0 / s)) / VMAX


def make_set(design, rng):
    """(S0s, times, columns of reads) of one data set."""
    low, high, reference, share = DESIGNS[design]
    n = rng.choice((3, 4, 5))
    s0s = [KM * low * (high / low) ** (i / (n - 1)) for i in range(n)]
    span = time_to_use(KM * reference if reference else s0s[0], share)
    step = max(round(span / READS, 2), 0.01)  # reads on the fit program's 0.01 grid
    times = [step * (i + 1) for i in range(READS)]
    sd = NOISE_SHARE * s0s[-1]
    columns = [[substrate(s0, KM, VMAX, t) + rng.gauss(0.0, sd) for t in times] for s0 in s0s]
    return s0s, times, columns


def run_set(job):
    design, index, seed, folder, bin_dir, env = job
    rng = random.Random(seed)
    s0s, times, columns = make_set(design, rng)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "data.csv"), "w") as f:
        f.write("time (min)," + ",".join("c%d" % (i + 1) for i in range(len(s0s))) + "\n")
        for r, t in enumerate(times):
            f.write("%.2f," % t + ",".join("%.10g" % c[r] for c in columns) + "\n")
    s0_list = ",".join("%.10g" % s for s in s0s)
    done = subprocess.run([os.path.join(bin_dir, "velkor-import"), "data.csv", "--s0", s0_list,
                           "--conc-unit", "mM", "-o", "prob"], cwd=folder,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          universal_newlines=True, env=env)
    if done.returncode != 0:
        return design, index, {"error": "import: " + done.stderr.strip()}
    prob = os.path.join(folder, "prob")
    done = subprocess.run([os.path.join(bin_dir, "velkor-report"), "-f", "params.txt"], cwd=prob,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          universal_newlines=True, env=env)
    if done.returncode != 0:
        return design, index, {"error": "report: " + done.stderr.strip()}
    with open(os.path.join(prob, "report.json")) as f:
        report = json.load(f)
    answer = report["answer"]
    km = answer["constants"]["km"]
    result = {"fit": answer["fit"], "estimate": km["estimate"], "ci": km["ci95"],
              "held_ci": report["km_ci95"], "held_km": report["km"], "value": km["value"],
              "starts": answer["starts"]}
    shutil.rmtree(folder)
    return design, index, result


def covers(ci, truth):
    if ci is None:
        return False
    low, high = ci
    return (low is None or low <= truth) and (high is None or truth <= high)


def share_text(k, n):
    return "%4d of %d = %5.1f %%" % (k, n, 100.0 * k / n)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sets", type=int, default=400)
    parser.add_argument("--designs", default="good,low,lowest,high,short")
    parser.add_argument("--seed", type=int, default=30)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--jobs", type=int, default=1, help="data sets run at once")
    args = parser.parse_args()
    designs = args.designs.split(",")
    bin_dir = os.path.abspath(args.bin)
    work = tempfile.mkdtemp(prefix="velkor-headline.")
    # A PATH without gnuplot: the pictures change no number.
    nogp = os.path.join(work, "path")
    os.makedirs(nogp)
    for d in ("/usr/bin", "/bin"):
        for name in os.listdir(d):
            target = os.path.join(nogp, name)
            if not name.startswith("gnuplot") and not os.path.exists(target):
                os.symlink(os.path.join(d, name), target)
    env = dict(os.environ, PATH=nogp)
    # Each design's data sets from seeds of its own, whichever designs run.
    jobs = [(d, i, args.seed * 100003 + 1000 * list(DESIGNS).index(d) + i,
             os.path.join(work, "%s%d" % (d, i)), bin_dir, env)
            for d in designs for i in range(args.sets)]
    results = {d: [] for d in designs}
    print("load average before: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for design, index, result in pool.map(run_set, jobs):
            results[design].append((index, result))
    print("load average after: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    ok = True
    for design in designs:
        rows = [r for _, r in sorted(results[design], key=lambda x: x[0])]
        errors = [r["error"] for r in rows if "error" in r]
        rows = [r for r in rows if "error" not in r]
        n = len(rows)
        low, high, _, share = DESIGNS[design]
        print("\n== %s: S0 %g .. %g Km, %d data sets (%d failed to run)"
              % (design, low, high, n, len(errors)))
        for e in errors[:5]:
            print("  failed: %s" % e)
        if not n:
            ok = False
            continue
        fits = {}
        kinds = {}
        for r in rows:
            fits[r["fit"]] = fits.get(r["fit"], 0) + 1
            kinds[r["estimate"]] = kinds.get(r["estimate"], 0) + 1
        answer = sum(covers(r["ci"], KM) for r in rows)
        held = sum(covers(r["held_ci"], KM) for r in rows)
        met = GOAL[0] <= answer / n <= GOAL[1]
        ok = ok and met
        print("answer's fit: %s" % ", ".join("%s %d" % kv for kv in sorted(fits.items())))
        print("answer's Km: %s" % ", ".join("%s %d" % kv for kv in sorted(kinds.items())))
        print("answer's interval covers the true Km: %s   goal 93-97 %%: %s"
              % (share_text(answer, n), "met" if met else "MISSED"))
        for kind in sorted(kinds):
            sub = [r for r in rows if r["estimate"] == kind]
            print("  of them %-14s %s" % (kind + ":", share_text(sum(covers(r["ci"], KM)
                                                                        for r in sub), len(sub))))
        print("held fit's interval (km_ci95) covers:  %s" % share_text(held, n))
        misses = [r for r in rows if not covers(r["ci"], KM)]
        for r in misses[:8]:
            print("  missed: %s %s ci95 %s (held Km %s, ci %s)" % (
                r["estimate"], r["value"], r["ci"], r["held_km"], r["held_ci"]))
    shutil.rmtree(work)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
