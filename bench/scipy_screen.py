#!/usr/bin/python3
"""SciPy's fit of the same wells, for comparison with velkor-report --by well: per well
Michaelis-Menten's closed form S = Km W((S0/Km) exp((S0 - Vmax t)/Km)) (scipy.special.lambertw)
fitted by scipy.optimize.curve_fit (trust-region reflective, Km and Vmax >= 0, from a start of
the well's initial slope and Km = S0), with Km's 95 % interval two ways: Wald (value +-
t(0.975; n-2) SE from curve_fit's covariance) and profile (RSS_p(Km) <= RSS (1 + F(0.95; 1,
n-2)/(n-2)), Vmax re-fitted at each Km, the ends by brentq). Prints the processor time per
well of each and how often each interval holds the true Km, on the first SAMPLE wells of a
folder of bench/make_screen.py (truth.csv).

    /usr/bin/python3 bench/scipy_screen.py FOLDER [--sample 300]
"""
import argparse
import csv
import os
import time
import warnings

import numpy as np
from scipy import optimize, special, stats

warnings.filterwarnings("ignore")


def model(t, km, vmax, s0):
    arg = (s0 / km) * np.exp((s0 - vmax * t) / km)
    return km * np.real(special.lambertw(arg))


def read_curve(path):
    rows = [line.split() for line in open(path) if line.strip() and not line.startswith("#")]
    s0 = float(rows[0][0])
    points = np.array([[float(a), float(b)] for a, b in rows[2:]])
    return s0, points[:, 0], points[:, 1]


def fit(s0, t, y):
    slope = max((s0 - y[2]) / t[2], 1e-6)
    p, cov = optimize.curve_fit(lambda t, km, v: model(t, km, v, s0), t, y, p0=(s0, 2 * slope),
                                bounds=([1e-9, 1e-9], [1e6, 1e6]))
    return p, cov


def profile_interval(s0, t, y, p, rss):
    n = len(t)
    level = rss * (1 + stats.f.ppf(0.95, 1, n - 2) / (n - 2))

    def rss_at(km):
        def r(v):
            return np.sum((model(t, km, v, s0) - y) ** 2)
        res = optimize.minimize_scalar(r, bounds=(p[1] * 0.2, p[1] * 5), method="bounded",
                                       options={"xatol": 1e-10 * p[1]})
        return res.fun - level

    ends = []
    for far in (p[0] * 1e-3, p[0] * 1e3):
        try:
            ends.append(optimize.brentq(rss_at, min(p[0], far), max(p[0], far), xtol=1e-8 * p[0])
                        if rss_at(far) > 0 else np.nan)
        except ValueError:
            ends.append(np.nan)
    return ends


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--sample", type=int, default=300)
    args = parser.parse_args()
    truth = list(csv.DictReader(open(os.path.join(args.folder, "truth.csv"))))[:args.sample]
    curves = [read_curve(os.path.join(args.folder, w["file"])) for w in truth]
    t_wald = t_profile = 0.0
    held_wald = held_profile = bounded = 0
    for w, (s0, t, y) in zip(truth, curves):
        start = time.process_time()
        p, cov = fit(s0, t, y)
        se = np.sqrt(np.diag(cov))
        q = stats.t.ppf(0.975, len(t) - 2)
        t_wald += time.process_time() - start
        km = float(w["km"])
        held_wald += p[0] - q * se[0] <= km <= p[0] + q * se[0]
        start = time.process_time()
        rss = np.sum((model(t, p[0], p[1], s0) - y) ** 2)
        low, high = profile_interval(s0, t, y, p, rss)
        t_profile += time.process_time() - start
        bounded += np.isfinite(low) and np.isfinite(high)
        held_profile += (np.isnan(low) or low <= km) and (np.isnan(high) or km <= high)
    n = len(truth)
    print("scipy wells %d" % n)
    print("scipy fit+wald_ms_per_well %.3f" % (1000 * t_wald / n))
    print("scipy fit+wald+profile_ms_per_well %.3f" % (1000 * (t_wald + t_profile) / n))
    print("scipy wald_coverage %.3f" % (held_wald / n))
    print("scipy profile_coverage %.3f (both ends found in %d)" % (held_profile / n, bounded))


if __name__ == "__main__":
    main()
