"""An independent weighted fit of velkor-rates' rates (standard library only): Michaelis-Menten,
v = kcat [E] S / (Km + S) (or Vmax S / (Km + S)), fitted by its own method to the rates, the
substrates and the weighting standard errors of PREFIX.tsv, and compared with the answer of
PREFIX.json to 1e-6: the estimates, their standard errors and the ends of the profile intervals.

    check_rates.py PREFIX      exit 0 when everything agrees, 1 with the differences

The fit: Vmax (kcat) projected out for each Km, d RSS / d Km = 0 solved by bisection on ln Km;
standard errors s^2 (J^T J)^-1 by the 2 x 2 inverse; the intervals {c : RSS_p(c) <= RSS_min
(1 + F / (n - 2))}, F = t(0.975; n - 2)^2 from Student's distribution in closed form, each end by
bisection, RSS_p minimised over the other constant by golden section."""
import csv
import json
import math
import sys

TOLERANCE = 1e-6


def student_two_sided(t, dof):
    """P(|T| <= t) for an integer number of degrees of freedom (Abramowitz and Stegun 26.7)."""
    theta = math.atan(t / math.sqrt(dof))
    c, s = math.cos(theta), math.sin(theta)
    if dof % 2 == 1:
        total, term = 0.0, s
        if dof > 1:
            term, total = c, c
            for k in range(3, dof - 1, 2):
                term *= c * c * (k - 1) / k
                total += term
        return 2.0 / math.pi * (theta + (s * total if dof > 1 else 0.0))
    total, term = 1.0, 1.0
    for k in range(2, dof - 1, 2):
        term *= c * c * (k - 1) / k
        total += term
    return s * total


def critical_f(dof):
    lo, hi = 0.0, 1e6
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if student_two_sided(mid, dof) < 0.95:
            lo = mid
        else:
            hi = mid
    return (0.5 * (lo + hi)) ** 2


class Fit:
    def __init__(self, rows):
        self.s = [r[0] for r in rows]
        self.e = [r[1] for r in rows]
        self.v = [r[2] for r in rows]
        self.w = [1.0 / r[3] ** 2 for r in rows]

    def g(self, km):
        return [e * s / (km + s) for s, e in zip(self.s, self.e)]

    def projected(self, km):
        g = self.g(km)
        a = sum(w * v * x for w, v, x in zip(self.w, self.v, g))
        b = sum(w * x * x for w, x in zip(self.w, g))
        return a / b

    def rss(self, rate, km):
        return sum(w * (v - rate * x) ** 2 for w, v, x in zip(self.w, self.v, self.g(km)))

    def rss_km(self, km):
        return self.rss(self.projected(km), km)

    def slope(self, km):
        """d RSS_p / d Km, analytically: the projected rate is optimal, so only g moves."""
        rate = self.projected(km)
        return sum(-2.0 * w * (v - rate * e * s / (km + s)) * rate * -e * s / (km + s) ** 2
                   for w, v, s, e in zip(self.w, self.v, self.s, self.e))

    def optimum(self):
        grid = [math.exp(math.log(min(self.s) / 1e3) + k * math.log(1e6 * max(self.s) / min(self.s)) / 400)
                for k in range(401)]
        best = min(range(401), key=lambda k: self.rss_km(grid[k]))
        lo, hi = grid[max(best - 1, 0)], grid[min(best + 1, 400)]
        for _ in range(100):
            mid = math.sqrt(lo * hi)
            if self.slope(mid) < 0.0:
                lo = mid
            else:
                hi = mid
        return math.sqrt(lo * hi)


def golden(f, lo, hi, steps=90):
    """The minimum of f over [lo, hi] (on the log scale the callers give)."""
    r = (math.sqrt(5.0) - 1.0) / 2.0
    a, b = lo, hi
    c, d = b - r * (b - a), a + r * (b - a)
    fc, fd = f(c), f(d)
    for _ in range(steps):
        if fc < fd:
            b, d, fd = d, c, fc
            c = b - r * (b - a)
            fc = f(c)
        else:
            a, c, fc = c, d, fd
            d = a + r * (b - a)
            fd = f(d)
    return min(fc, fd)


def crossing(profile, level, inside, outside):
    """The c between inside (below the level) and outside (above) where the profile meets it."""
    for _ in range(70):
        mid = math.sqrt(inside * outside)
        if profile(mid) < level:
            inside = mid
        else:
            outside = mid
    return math.sqrt(inside * outside)


def interval(profile, value, level):
    ends = []
    for factor in (0.5, 2.0):
        outside = value
        for _ in range(60):
            outside *= factor
            if profile(outside) >= level:
                break
        else:
            ends.append(None)
            continue
        ends.append(crossing(profile, level, value, outside))
    return ends


def inverse_2x2(m):
    det = m[0][0] * m[1][1] - m[0][1] * m[1][0]
    return [[m[1][1] / det, -m[0][1] / det], [-m[1][0] / det, m[0][0] / det]]


def standard_errors(fit, columns, s2):
    """sqrt of the diagonal of s^2 (J^T J)^-1, J's columns given per point (sqrt(w) applied)."""
    jtj = [[sum(w * a[i] * b[i] for i, w in enumerate(fit.w)) for b in columns] for a in columns]
    inverse = inverse_2x2(jtj)
    return [math.sqrt(s2 * inverse[0][0]), math.sqrt(s2 * inverse[1][1])]


def refit(rows):
    fit = Fit(rows)
    n = len(rows)
    km = fit.optimum()
    rate = fit.projected(km)
    rss = fit.rss(rate, km)
    s2 = rss / (n - 2)
    by_rate = [e * s / (km + s) for s, e in zip(fit.s, fit.e)]
    by_km = [-rate * e * s / (km + s) ** 2 for s, e in zip(fit.s, fit.e)]
    se_rate, se_km = standard_errors(fit, [by_rate, by_km], s2)
    ratio = rate / km
    by_ratio = [km * e * s / (km + s) for s, e in zip(fit.s, fit.e)]
    by_km_at_ratio = [ratio * e * s * s / (km + s) ** 2 for s, e in zip(fit.s, fit.e)]
    se_ratio = standard_errors(fit, [by_ratio, by_km_at_ratio], s2)[0]
    level = rss * (1.0 + critical_f(n - 2) / (n - 2))
    reach = (math.log(min(fit.s) / 1e6), math.log(max(fit.s) * 1e6))
    rate_profile = lambda c: golden(lambda u: fit.rss(c, math.exp(u)), *reach)
    ratio_profile = lambda c: golden(lambda u: fit.rss(c * math.exp(u), math.exp(u)), *reach)
    return {
        "km": (km, se_km, interval(fit.rss_km, km, level)),
        "rate": (rate, se_rate, interval(rate_profile, rate, level)),
        "ratio": (ratio, se_ratio, interval(ratio_profile, ratio, level)),
    }


def close(a, b):
    if a is None or b is None:
        return a is None and b is None
    return abs(a - b) <= TOLERANCE * max(abs(a), abs(b))


def main():
    prefix = sys.argv[1]
    answer = json.load(open(prefix + ".json"))
    kcat = answer["kcat"]
    groups = {}
    with open(prefix + ".tsv", newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if row["in_fit"] != "1":
                continue
            enzyme = float(row["enzyme"]) if kcat else 1.0
            groups.setdefault(row["group"], []).append(
                (float(row["substrate"]), enzyme, float(row["v0"]),
                 float(row["weight_standard_error"])))
    given = answer["answer"]
    answers = {g["name"]: g["constants"] for g in given.get("groups", [])} or {"": given["constants"]}
    faults = []
    for name, rows in groups.items():
        mine = refit(rows)
        theirs = answers[name]
        keys = {"km": "km", "rate": "kcat" if kcat else "vmax", "ratio": "kcat_km" if kcat else None}
        for mine_key, their_key in keys.items():
            if their_key is None:
                continue
            value, se, (low, high) = mine[mine_key]
            c = theirs[their_key]
            for what, a, b in (("value", value, c["value"]), ("standard error", se, c["standard_error"]),
                               ("95 % low", low, c["ci95"][0]), ("95 % high", high, c["ci95"][1])):
                if not close(a, b):
                    faults.append("%s %s %s: independent %r, velkor-rates %r" % (name or "(all)", their_key, what, a, b))
    if faults:
        print("\n".join(faults))
        sys.exit(1)
    print("%d groups agree to %g" % (len(groups), TOLERANCE))


if __name__ == "__main__":
    main()
