"""The least-squares minimum of Michaelis-Menten substrate curves over (Km, Vmax), found
without any fit's own start (standard library only), for the tests:

  the profile over ln Km   RSS_p(Km) = min over Vmax of RSS(Km, Vmax), at PER_DECADE values
                           of Km a decade from GRID_LOW x the smallest S0 to GRID_HIGH x the
                           largest; Vmax by Newton's method on ln Vmax (Gauss-Newton steps,
                           halved until RSS falls), the curves by the closed form
                           (tests/support/closed_form.py);
  its lowest point         refined by golden-section search on ln Km between its neighbours;
  both limits              Km = 0 (S = max(S0 - V t, 0), ln V by golden-section search) and
                           first order (S = S0 exp(-k t), ln k by Gauss-Newton).

The lowest of these is the minimum: a fit that ends above it missed it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from closed_form import substrate  # noqa: E402

# The profile from GRID_LOW x the smallest S0 (zero order to far below the noise) to GRID_HIGH x
# the largest (first order likewise), PER_DECADE points a decade: one valley of a rate law's
# profile is wider than that.
GRID_LOW = 1e-6
GRID_HIGH = 1e6
PER_DECADE = 2
GOLDEN = (math.sqrt(5) - 1) / 2
GOLDEN_STEPS = 30  # shrinks a bracket of 1.2 in ln Km to 6e-7 of it: RSS to far below 1e-8
NEWTON_STEPS = 100


def rss_at(curves, km, vmax):
    return sum((substrate(s0, km, vmax, t) - y) ** 2 for s0, points in curves for t, y in points)


def fit_vmax(curves, km, vmax):
    """(RSS, Vmax) minimised over Vmax with Km held: Gauss-Newton in ln Vmax."""
    rss = rss_at(curves, km, vmax)
    for _ in range(NEWTON_STEPS):
        g = h = 0.0
        for s0, points in curves:
            for t, y in points:
                s = substrate(s0, km, vmax, t)
                d = -vmax * t * s / (s + km)  # dS / d ln Vmax
                g += (s - y) * d
                h += d * d
        if h == 0.0:
            break
        step = -g / h
        while True:
            trial = vmax * math.exp(max(min(step, 5.0), -5.0))
            trial_rss = rss_at(curves, km, trial)
            if trial_rss <= rss or abs(step) < 1e-15:
                break
            step /= 2
        done = abs(step) < 1e-14
        if trial_rss <= rss:
            vmax, rss = trial, trial_rss
        if done:
            break
    return rss, vmax


def golden(f, a, b):
    """The lowest point of f on [a, b] (f unimodal there): (f, x)."""
    c, d = b - GOLDEN * (b - a), a + GOLDEN * (b - a)
    fc, fd = f(c), f(d)
    for _ in range(GOLDEN_STEPS):
        if fc <= fd:
            b, d, fd = d, c, fc
            c = b - GOLDEN * (b - a)
            fc = f(c)
        else:
            a, c, fc = c, d, fd
            d = a + GOLDEN * (b - a)
            fd = f(d)
    return (fc, c) if fc <= fd else (fd, d)


def zero_order(curves):
    """(RSS, V) at Km = 0."""
    def rss(ln_v):
        v = math.exp(ln_v)
        return sum((max(s0 - v * t, 0.0) - y) ** 2 for s0, points in curves for t, y in points)
    rates = [(s0 - y) / t for s0, points in curves for t, y in points if s0 > y]
    centre = math.log(sorted(rates)[len(rates) // 2]) if rates else 0.0
    value, ln_v = golden(rss, centre - 5, centre + 5)
    return value, math.exp(ln_v)


def first_order(curves):
    """(RSS, k) as Km goes to infinity with Vmax / Km = k."""
    def rss(k):
        return sum((s0 * math.exp(-k * t) - y) ** 2 for s0, points in curves for t, y in points)
    rates = [math.log(s0 / y) / t for s0, points in curves for t, y in points if 0 < y < s0]
    k = sorted(rates)[len(rates) // 2] if rates else 1.0
    value = rss(k)
    for _ in range(NEWTON_STEPS):
        g = h = 0.0
        for s0, points in curves:
            for t, y in points:
                m = s0 * math.exp(-k * t)
                d = -k * t * m  # dS / d ln k
                g += (m - y) * d
                h += d * d
        step = -g / h
        while True:
            trial = k * math.exp(max(min(step, 5.0), -5.0))
            trial_value = rss(trial)
            if trial_value <= value or abs(step) < 1e-15:
                break
            step /= 2
        done = abs(step) < 1e-14
        if trial_value <= value:
            k, value = trial, trial_value
        if done:
            break
    return value, k


def minimum(curves):
    """(RSS, Km) of the least-squares minimum; Km 0 or inf at a limit. `curves`: [(S0,
    [(t, S), ...])], the points compared."""
    s0s = [s0 for s0, _ in curves]
    largest = max(s0s)
    low, high = math.log(GRID_LOW * min(s0s)), math.log(GRID_HIGH * largest)
    points = int(math.ceil((high - low) / math.log(10) * PER_DECADE)) + 1
    first_rss, k = first_order(curves)

    def scaled(vmax, km_from, km_to):
        """A start for Vmax at km_to from its value at km_from: V / (Km + S0) kept, which is
        right at both limits."""
        return vmax * (km_to + largest) / (km_from + largest)

    profile = []
    vmax = k * (math.exp(low) + largest)
    for i in range(points):
        km = math.exp(low + (high - low) * i / (points - 1))
        rss, vmax = fit_vmax(curves, km, scaled(vmax, profile[-1][1], km) if profile else vmax)
        profile.append((rss, km, vmax))
    best = min(range(points), key=lambda i: profile[i][0])
    a, b = max(best - 1, 0), min(best + 1, points - 1)

    def profile_at(ln_km):
        km = math.exp(ln_km)
        return fit_vmax(curves, km, scaled(profile[best][2], profile[best][1], km))[0]

    refined = golden(profile_at, math.log(profile[a][1]), math.log(profile[b][1]))
    result = min((refined[0], math.exp(refined[1])), (profile[best][0], profile[best][1]))
    zero_rss, _ = zero_order(curves)
    return min(result, (zero_rss, 0.0), (first_rss, math.inf))
