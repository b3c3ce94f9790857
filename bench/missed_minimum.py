#!/usr/bin/python3
"""No missed minimum: does the free fit of velkor-report end at the least-squares minimum that
a dense grid of starts finds? Runs Debian's /usr/bin/python3, for SciPy (python3-scipy,
python3-numpy); the `python3` on PATH may lack them.

    bench/missed_minimum.py [--sets N] [--designs high,short,lowest] [--seed S] [--bin DIR]
                            [--grid K] [--keep-worst DIR]

Data sets as bench/headline_coverage.py makes them (3 to 5 Michaelis-Menten substrate curves,
Km = 1 mM, noise 0.5 % of the largest S0), of its poor designs: `high` (S0 10 .. 50 Km, the
limit Km = 0 near), `short` (S0 around Km, 5 % used), `lowest` (S0 0.002 .. 0.01 Km, first
order near). Each is imported and reported with default options; the points compared are read
back from the imported curve files (every point after point 0).

The independent minimum: SciPy's least_squares (MINPACK's Levenberg-Marquardt, every tolerance
1e-15) on the closed form S = Km W((S0/Km) exp((S0 - V t)/Km)), in (ln Km, ln V), from K Km
evenly spaced in ln Km from 0.01 x the smallest S0 to 100 x the largest (each with V first
fitted alone), and both limits fitted alone: Km = 0 (S = max(S0 - V t, 0)) and first order
(S = S0 exp(-k t)). The lowest sum of squares of all these is the grid minimum.

Counted: data sets where free_fit.sum_of_squares lies above the grid minimum by more than 1e-8
of it (a missed minimum; goal: none), and, for information, where it lies below by as much
(the grid missed, not velkor). Exit status 1 when any minimum was missed.
"""
import argparse
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

import numpy as np

np.seterr(all="ignore")  # a start run off towards a limit overflows; its RSS is then not finite
from scipy.optimize import least_squares, minimize_scalar

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import headline_coverage as designs  # noqa: E402

RELATIVE = 1e-8
TOL = 1e-15
MAX_EVALUATIONS = 300
RUN_OFF = 1e6  # the fit's stand-in for first order: Km = RUN_OFF x the largest S0


def substrate(s0, km, vmax, t):
    """The closed form, vectorised: Newton on w + ln w = ln(S0/Km) + (S0 - V t)/Km."""
    target = np.log(s0 / km) + (s0 - vmax * t) / km
    w = np.where(target > 1, target - np.log(np.maximum(target, 1)), np.exp(np.minimum(target, 1)))
    w = np.maximum(w, 1e-300)
    for _ in range(100):
        step = (w + np.log(w) - target) * w / (w + 1)
        w_new = np.maximum(np.maximum(w - step, w / 16), 1e-300)  # S below 1e-300 Km is 0
        # Newton's step converges quadratically: once it is within a few units of rounding,
        # the next would change nothing (an exact 1e-16 is never met: the last bit flips).
        done = np.all(np.abs(w_new - w) <= 1e-15 * w)
        w = w_new
        if done:
            break
    return km * w


def read_problem(folder):
    """[(S0, times, values)] of every curve of params.txt, points after point 0."""
    curves = []
    with open(os.path.join(folder, "params.txt")) as f:
        files = [line.split()[1] for line in f if line.startswith("plot ")]
    for name in files:
        rows = []
        with open(os.path.join(folder, name)) as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    rows.append([float(v) for v in line.split()])
        s0 = rows[0][0]
        pts = np.array(rows[2:])
        curves.append((s0, pts[:, 0], pts[:, 1]))
    return curves


class Problem:
    def __init__(self, curves):
        self.s0 = np.concatenate([np.full(len(t), s0) for s0, t, _ in curves])
        self.t = np.concatenate([t for _, t, _ in curves])
        self.y = np.concatenate([y for _, _, y in curves])
        self.s0s = [s0 for s0, _, _ in curves]

    def residuals(self, x):
        return substrate(self.s0, math.exp(x[0]), math.exp(x[1]), self.t) - self.y

    def jacobian(self, x):
        km, v = math.exp(x[0]), math.exp(x[1])
        s = substrate(self.s0, km, v, self.t)
        share = s / (s + km)
        return np.column_stack((-km * np.log(s / self.s0) * share, -v * self.t * share))

    def rss(self, x):
        r = self.residuals(x)
        return float(r @ r)

    def fit_v_alone(self, ln_km, ln_v):
        fit = least_squares(lambda z: self.residuals((ln_km, z[0])), [ln_v],
                            jac=lambda z: self.jacobian((ln_km, z[0]))[:, 1:], method="lm",
                            ftol=TOL, xtol=TOL, gtol=TOL)
        return fit.x[0]

    def fit_both(self, x):
        # A start in a valley that runs off to a limit walks on without end: stopped after
        # MAX_EVALUATIONS, its sum of squares is still an upper bound of that limit's, which is
        # fitted exactly apart.
        fit = least_squares(self.residuals, x, jac=self.jacobian, method="lm", ftol=TOL, xtol=TOL,
                            gtol=TOL, max_nfev=MAX_EVALUATIONS)
        return fit.x, self.rss(fit.x)

    def zero_order(self):
        """Km = 0: S = max(S0 - V t, 0), V by a bracketed 1-D minimum, polished."""
        def rss(ln_v):
            r = np.maximum(self.s0 - math.exp(ln_v) * self.t, 0) - self.y
            return float(r @ r)
        v0 = np.median((self.s0 - self.y) / self.t)
        best = minimize_scalar(rss, bracket=(math.log(max(v0, 1e-12)) - 1,
                                             math.log(max(v0, 1e-12)) + 1),
                               method="brent", options={"xtol": 1e-14})
        return best.fun, best.x

    def first_order(self):
        """Km -> infinity with V / Km = k: S = S0 exp(-k t)."""
        def res(z):
            return self.s0 * np.exp(-math.exp(z[0]) * self.t) - self.y
        k0 = np.median(np.log(self.s0 / np.maximum(self.y, 1e-12 * self.s0)) / self.t)
        fit = least_squares(res, [math.log(max(k0, 1e-12))], method="lm", ftol=TOL, xtol=TOL,
                            gtol=TOL)
        r = res(fit.x)
        return float(r @ r), fit.x[0]

    def grid_minimum(self, points):
        """(rss, where) of the lowest of every start and both limits."""
        low, high = 0.01 * min(self.s0s), 100 * max(self.s0s)
        k_first = self.first_order()[1]
        best = (math.inf, None)
        for i in range(points):
            km = low * (high / low) ** (i / (points - 1))
            ln_v = self.fit_v_alone(math.log(km), math.log(km) + k_first + 0.0)
            x, rss = self.fit_both(np.array([math.log(km), ln_v]))
            if rss < best[0]:
                best = (rss, math.exp(x[0]))
        z_rss, _ = self.zero_order()
        if z_rss < best[0]:
            best = (z_rss, 0.0)
        f_rss, _ = self.first_order()
        if f_rss < best[0]:
            best = (f_rss, math.inf)
        return best

    def where(self, km):
        """Where a minimum lies: at a limit, beyond the grid's reach on either side, inside."""
        if km == 0.0:
            return "Km = 0 (zero order)"
        if km == math.inf:
            return "first order (Km = infinity)"
        if km > 1e4 * max(self.s0s):
            return "Km > 1e4 x the largest S0 (first order)"
        if km < 1e-4 * min(self.s0s):
            return "Km < 1e-4 x the smallest S0 (zero order)"
        return "inside"


def run_set(design, seed, folder, bin_dir, env):
    rng = random.Random(seed)
    s0s, times, columns = designs.make_set(design, rng)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "data.csv"), "w") as f:
        f.write("time (min)," + ",".join("c%d" % (i + 1) for i in range(len(s0s))) + "\n")
        for r, t in enumerate(times):
            f.write("%.2f," % t + ",".join("%.10g" % c[r] for c in columns) + "\n")
    done = subprocess.run([os.path.join(bin_dir, "velkor-import"), "data.csv", "--s0",
                           ",".join("%.10g" % s for s in s0s), "--conc-unit", "mM", "-o", "prob"],
                          cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          universal_newlines=True, env=env)
    if done.returncode != 0:
        return None
    prob = os.path.join(folder, "prob")
    subprocess.run([os.path.join(bin_dir, "velkor-report"), "-f", "params.txt"], cwd=prob,
                   stdout=subprocess.DEVNULL, check=True, env=env)
    with open(os.path.join(prob, "report.json")) as f:
        free = json.load(f)["free_fit"]
    return prob, free


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sets", type=int, default=400)
    parser.add_argument("--designs", default="high,short,lowest")
    parser.add_argument("--seed", type=int, default=31)
    parser.add_argument("--grid", type=int, default=41, help="Km values of the grid")
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--keep-worst", help="copy data sets with a missed minimum here")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    work = tempfile.mkdtemp(prefix="velkor-minimum.")
    nogp = os.path.join(work, "path")  # gnuplot kept off PATH: the pictures change no number
    os.makedirs(nogp)
    for d in ("/usr/bin", "/bin"):
        for name in os.listdir(d):
            if not name.startswith("gnuplot") and not os.path.exists(os.path.join(nogp, name)):
                os.symlink(os.path.join(d, name), os.path.join(nogp, name))
    env = dict(os.environ, PATH=nogp)
    print("load average before: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    missed_any = False
    for k, design in enumerate(args.designs.split(",")):
        missed, grid_missed, skipped, count_mismatch, n = [], 0, 0, 0, 0
        worst_rel, where_limit = -math.inf, {}
        for i in range(args.sets):
            seed = args.seed * 100003 + 1000 * k + i
            folder = os.path.join(work, "%s%d" % (design, i))
            ran = run_set(design, seed, folder, bin_dir, env)
            if ran is None:
                skipped += 1
                shutil.rmtree(folder, ignore_errors=True)
                continue
            prob, free = ran
            problem = Problem(read_problem(prob))
            if free is None or free["points_compared"] != len(problem.y):
                count_mismatch += 1
                shutil.rmtree(folder, ignore_errors=True)
                continue
            n += 1
            grid_rss, grid_km = problem.grid_minimum(args.grid)
            where = problem.where(grid_km)
            where_limit[where] = where_limit.get(where, 0) + 1
            rel = (free["sum_of_squares"] - grid_rss) / grid_rss
            worst_rel = max(worst_rel, rel)
            if rel > RELATIVE:
                at_stand_in = (abs(free["km"] / (RUN_OFF * max(problem.s0s)) - 1) < 1e-9
                               and grid_km > 1e4 * max(problem.s0s))
                missed.append((seed, free["km"], free["km_estimate"], free["sum_of_squares"],
                               grid_rss, "Km %.6g, %s" % (grid_km, where), at_stand_in))
                if args.keep_worst:
                    shutil.copytree(folder, os.path.join(args.keep_worst, "%s-%d" % (design, seed)),
                                    dirs_exist_ok=True)
            elif rel < -RELATIVE:
                grid_missed += 1
            shutil.rmtree(folder, ignore_errors=True)
            if (i + 1) % 50 == 0:
                print("  %s: %d done, %d missed so far" % (design, i + 1, len(missed)), flush=True)
        missed_any = missed_any or bool(missed)
        print("\n== %s: %d data sets (%d refused by the import, %d with other points compared)"
              % (design, n, skipped, count_mismatch))
        print("grid minimum at: %s" % ", ".join("%s %d" % kv for kv in sorted(where_limit.items())))
        print("velkor's free fit above the grid minimum by > %g of it: %d of %d   goal none: %s"
              % (RELATIVE, len(missed), n, "met" if not missed else "MISSED"))
        print("velkor's free fit below the grid minimum by > %g of it (the grid's miss): %d"
              % (RELATIVE, grid_missed))
        print("largest (velkor - grid) / grid: %.3g" % worst_rel)
        stand_in = [m for m in missed if m[6]]
        if missed:
            print("of the misses, velkor at its stand-in for first order (Km = %g x the largest "
                  "S0) and the grid minimum beyond 1e4 x it: %d; largest excess there %.3g; "
                  "elsewhere %d" % (RUN_OFF, len(stand_in),
                                    max([(m[3] - m[4]) / m[4] for m in stand_in], default=0),
                                    len(missed) - len(stand_in)))
        for seed, km, estimate, rss, grid_rss, where, _ in missed[:10]:
            print("  seed %d: velkor Km %s (%s) RSS %.12g, grid %.12g at %s"
                  % (seed, km, estimate, rss, grid_rss, where))
    print("load average after: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    shutil.rmtree(work)
    return 1 if missed_any else 0


if __name__ == "__main__":
    sys.exit(main())
