"""An independent least-squares fit of a plate's groups, for the tests (standard library only).

Reads a problem folder written by velkor-import with a layout (params.txt's curve files and
experiment.json) and fits, group by group, Km and kcat of Michaelis-Menten's closed form

    S(t) = Km W((S0 / Km) exp((S0 - kcat [E] t) / Km))        (tests/support/closed_form.py)

to every point after point 0, S0 exact, each curve's [E] from experiment.json. A product's
course P = n (S0 - S) is in the curve file as S0 - P / n, so for n = 1 the residuals are the
product's up to their sign. Levenberg-Marquardt on the exact Jacobian, by implicit
differentiation of S + Km ln S = S0 + Km ln S0 - V t:

    dS/dV = -t S / (S + Km),   dS/dKm = -ln(S / S0) S / (S + Km),   V = kcat [E].

The groups share nothing, so the whole plate's optimum is the groups' optima together; the
standard errors are the whole fit's, C = s^2 (J^T J)^-1 with s^2 = RSS / (n - 2 G) over every
group's points (one model of the plate, G groups of two constants).
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from closed_form import substrate  # noqa: E402

# Stop when a step moves each constant by less than this share of its value.
STEP_TOLERANCE = 1e-13
MAX_ITERATIONS = 500


def read_curve(path):
    """(S0, [(t, S), ...] after point 0) of a curve file: comments, S0, then point 0 and the rest."""
    rows = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                rows.append([float(v) for v in line.split()])
    s0 = rows[0][0]
    return s0, [(t, s) for t, s in rows[2:]]


def read_groups(folder, by):
    """{group: [(S0, [E], points), ...]} in the folder's units, and those units: mol per litre
    of its concentrations, seconds of its time."""
    with open(os.path.join(folder, "experiment.json")) as f:
        experiment = json.load(f)
    # [E] in the unit of the concentrations, so that V = kcat [E] is in the curves' unit.
    enzyme_scale = experiment["enzyme"]["mol_per_litre"] / experiment["concentration"]["mol_per_litre"]
    groups = {}
    for curve in experiment["curves"]:
        if curve["measured"]["stoichiometry"] != 1.0:
            raise ValueError("%s: a stoichiometry other than 1" % curve["file"])
        s0, points = read_curve(os.path.join(folder, curve["file"]))
        groups.setdefault(curve["groups"][by], []).append((s0, curve["enzyme"] * enzyme_scale,
                                                           points))
    return groups, experiment["concentration"]["mol_per_litre"], experiment["time"]["seconds"]


def residuals_and_jacobian(curves, km, kcat):
    """Residuals S_model - S_data and their derivatives in (Km, kcat)."""
    r, j = [], []
    for s0, enzyme, points in curves:
        vmax = kcat * enzyme
        for t, observed in points:
            s = substrate(s0, km, vmax, t)
            share = s / (s + km)
            r.append(s - observed)
            j.append((-math.log(s / s0) * share, -t * share * enzyme))
    return r, j


def normal_equations(r, j):
    a = [[0.0, 0.0], [0.0, 0.0]]
    g = [0.0, 0.0]
    for ri, (j0, j1) in zip(r, j):
        a[0][0] += j0 * j0
        a[0][1] += j0 * j1
        a[1][1] += j1 * j1
        g[0] += j0 * ri
        g[1] += j1 * ri
    a[1][0] = a[0][1]
    return a, g


def solve2(a, b):
    det = a[0][0] * a[1][1] - a[0][1] * a[1][0]
    return ((a[1][1] * b[0] - a[0][1] * b[1]) / det, (a[0][0] * b[1] - a[1][0] * b[0]) / det)


def fit_group(curves, km, kcat):
    """Levenberg-Marquardt from (km, kcat): (km, kcat, RSS, J^T J at the optimum, iterations)."""
    r, j = residuals_and_jacobian(curves, km, kcat)
    rss = sum(v * v for v in r)
    damping = 1e-3
    for iteration in range(MAX_ITERATIONS):
        a, g = normal_equations(r, j)
        while True:
            damped = [[a[0][0] * (1 + damping), a[0][1]], [a[1][0], a[1][1] * (1 + damping)]]
            d0, d1 = solve2(damped, [-g[0], -g[1]])
            trial = (km + d0, kcat + d1)
            if trial[0] > 0 and trial[1] > 0:
                r_new, j_new = residuals_and_jacobian(curves, *trial)
                rss_new = sum(v * v for v in r_new)
                if rss_new <= rss:
                    break
            damping *= 10
            if damping > 1e12:
                a, _ = normal_equations(r, j)
                return km, kcat, rss, a, iteration
        small = abs(d0) <= STEP_TOLERANCE * km and abs(d1) <= STEP_TOLERANCE * kcat
        km, kcat, r, j, rss = trial[0], trial[1], r_new, j_new, rss_new
        damping = max(damping / 10, 1e-12)
        if small:
            break
    a, _ = normal_equations(r, j)
    return km, kcat, rss, a, iteration


def fit_plate(folder, by, starts_um_per_s):
    """{group: (Km, kcat, SE of Km, SE of kcat)} in the folder's units, from starts
    {group: (Km in uM, kcat in 1/s)}; and the whole fit's RSS and number of points."""
    groups, mol_per_litre, seconds = read_groups(folder, by)
    starts = {name: (km * 1e-6 / mol_per_litre, kcat * seconds)
              for name, (km, kcat) in starts_um_per_s.items()}
    fits, rss, n = {}, 0.0, 0
    for name, curves in groups.items():
        km, kcat, group_rss, a, _ = fit_group(curves, *starts[name])
        fits[name] = (km, kcat, a)
        rss += group_rss
        n += sum(len(points) for _, _, points in curves)
    s2 = rss / (n - 2 * len(groups))
    result = {}
    for name, (km, kcat, a) in fits.items():
        det = a[0][0] * a[1][1] - a[0][1] * a[1][0]
        result[name] = (km, kcat, math.sqrt(s2 * a[1][1] / det), math.sqrt(s2 * a[0][0] / det))
    return result, rss, n
