#!/usr/bin/env python3
"""Expected substrate curves for the model engine's tests, computed independently of it.

For every curve of the grid below, S(t) is found from the law's integrated rate equation t(S),
written in u = ln(S0/S) >= 0 as Vmax t = T(u), by bisection in 40-digit decimal arithmetic:

  Michaelis-Menten        T = Km u + (S0 - S)
  product inhibition      T = Km (1 + S0/Kp) u + (1 - Km/Kp) (S0 - S)
  substrate inhibition    T = Km u + (S0 - S) + (S0^2 - S^2) / (2 Ksi)
  loss of activity        Michaelis-Menten's T = Vmax theta, theta = (1 - exp(-kd t)) / kd

S = S0 e^(-u). The product-driven law's rate is Vmax (S0 - S) / (...) near S0, so t(S), the
integral of dS over the rate from S to S0, diverges for every S < S0: its curves stay at S0.

The grid spans S0/Km from 1e-3 to 1e4 and Km = 0, spans of 1e-2 to 1e6 time units, and ends from
half the substrate used to far below the smallest double. The inputs are written as Python
writes doubles (they read back exactly) and used at their exact binary values; S is written to
20 significant digits.

  reference_curves.py [--into FILE]      (default: standard output)
"""
import argparse
import decimal
import sys
from decimal import Decimal

CONTEXT = decimal.Context(prec=40, Emin=decimal.MIN_EMIN, Emax=decimal.MAX_EMAX)
decimal.setcontext(CONTEXT)

# The bisection stops when the bracket of u is this narrow beside 1 + u: S is then known to
# far more digits than the 20 written.
U_WIDTH = Decimal("1e-32")

RATIOS = [1e-3, 1e-1, 1.0, 10.0, 1e3, 1e4]     # S0/Km
SPANS = [1e-2, 1.0, 1e2, 1e4, 1e6]               # time units
ENDS = [0.6931471805599453, 6.907755278982137, 92.10340371976183, 1e5]  # u at the span's end
FRACTIONS = [0.0, 1e-4, 0.01, 0.1, 0.35, 0.7, 1.0]  # of the span: the times of a curve
S0S = [1.0, 333.0, 0.0625]


def d(x):
    """The exact value of a double."""
    return Decimal(x)


def t_michaelis_menten(km, s0):
    return lambda u: km * u + s0 * (1 - (-u).exp())


def t_product_inhibition(km, kp, s0):
    r = 1 / kp if kp != Decimal("Infinity") else Decimal(0)
    return lambda u: km * (1 + s0 * r) * u + (1 - km * r) * s0 * (1 - (-u).exp())


def t_substrate_inhibition(km, ksi, s0):
    r = 1 / ksi if ksi != Decimal("Infinity") else Decimal(0)
    return lambda u: km * u + s0 * (1 - (-u).exp()) + r * s0 * s0 * (1 - (-2 * u).exp()) / 2


def solve(t_of_u, tau):
    """u with T(u) = tau by bisection; T increases from T(0) = 0. None where T never gets
    there (Km = 0: the substrate is used up in a finite time)."""
    if tau == 0:
        return Decimal(0)
    hi = Decimal(1)
    while t_of_u(hi) < tau:
        hi *= 2
        if hi > Decimal("1e60"):
            return None
    lo = Decimal(0)
    while hi - lo > U_WIDTH * (1 + lo):
        mid = (lo + hi) / 2
        if t_of_u(mid) < tau:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def substrate(s0, u):
    return Decimal(0) if u is None else s0 * (-u).exp()


def expected(law, k, s0, t):
    km, vmax = d(k[0]), d(k[1])
    s0, t = d(s0), d(t)
    if law == "product_driven_law":
        return s0
    if law == "enzyme_inactivation_law":
        kd = d(k[2])
        theta = t if kd == 0 else (1 - (-kd * t).exp()) / kd
        return substrate(s0, solve(t_michaelis_menten(km, s0), vmax * theta))
    if law == "michaelis_menten_law":
        form = t_michaelis_menten(km, s0)
    elif law == "product_inhibition_law":
        form = t_product_inhibition(km, d(k[2]), s0)
    else:
        form = t_substrate_inhibition(km, d(k[2]), s0)
    return substrate(s0, solve(form, vmax * t))


def curves():
    """(law, constants, S0, span) of every curve: each ratio and span once per law, the ends,
    the S0 and the third constants taken in turn, so that every pair of them meets."""
    grid = [(r, span) for r in RATIOS for span in SPANS]
    for law in ["michaelis_menten_law", "product_inhibition_law", "substrate_inhibition_law",
                "enzyme_inactivation_law"]:
        for i, (ratio, span) in enumerate(grid):
            s0 = S0S[i % len(S0S)]
            km = s0 / ratio
            end = ENDS[i % len(ENDS)]
            # Vmax that brings Michaelis-Menten's curve to u = end at the end of the span.
            vmax = (km * end + s0 * (1.0 - pow(2.718281828459045, -end))) / span
            third = []
            if law == "product_inhibition_law":
                third = [[0.2 * km, km, 5.0 * s0, 0.05 * s0][(i + i // 4) % 4]]
            elif law == "substrate_inhibition_law":
                third = [[0.1 * s0, s0, 100.0 * s0][(i + i // 3) % 3]]
            elif law == "enzyme_inactivation_law":
                third = [[1.0 / span, 5.0 / span, -0.5 / span, 0.0][(i + i // 4) % 4]]
            yield law, [km, vmax] + third, s0, span
        # Km = 0: zero order until S0 is used up at 0.8 of the span, 0 after.
        s0, span = 2.0, 10.0
        third = {"michaelis_menten_law": [], "product_inhibition_law": [0.5],
                 "substrate_inhibition_law": [1.5], "enzyme_inactivation_law": [0.03]}[law]
        yield law, [0.0, s0 / (0.8 * span)] + third, s0, span
    # The limits: a divisor without bound is Michaelis-Menten.
    yield "product_inhibition_law", [0.5, 0.3, float("inf")], 2.0, 20.0
    yield "substrate_inhibition_law", [0.5, 0.3, float("inf")], 2.0, 20.0
    # The product-driven law does not move.
    yield "product_driven_law", [0.5, 0.3, 1.5], 2.0, 20.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--into", help="the table to write (default: standard output)")
    args = parser.parse_args()
    lines = ["# law\tconstants (Km Vmax [third])\tS0\tt\tS: written by reference_curves.py"]
    for law, k, s0, span in curves():
        for fraction in FRACTIONS:
            t = fraction * span
            s = expected(law, k, s0, t)
            text = format(s, ".19E") if s != 0 else "0"
            lines.append("\t".join([law, " ".join(repr(x) for x in k), repr(s0), repr(t), text]))
    out = open(args.into, "w") if args.into else sys.stdout
    out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
