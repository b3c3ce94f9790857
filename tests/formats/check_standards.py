#!/usr/bin/env python3
"""Checks an import's calibration from standards against an independent fit (standard library
only: the least squares solved exactly in rational numbers).

    check_standards.py SOURCE.csv LAYOUT.csv FOLDER [--blank WELL] [--extrapolate]

From the reader's table and the layout it takes each standard well's mean read (less the
blank's mean with --blank), fits signal = a + b c and a + b c + q c^2, picks the smaller AICc
(n ln(RSS/n) + 2k + 2k(k+1)/(n-k-1), the quadratic from 5 wells at 3 concentrations, a line
where the quadratic turns back in the range), and compares with FOLDER/experiment.json: the
form, the coefficients, their covariance s^2 (X'X)^-1, the residual sd, both AICc, the range,
the blank. Then every kinetic read: converted by the root of the form (its branch through the
range) and written as S0 - P (the product measured) at its time, or, beyond the standards'
range widened by 3 times the noise, left out (converted with --extrapolate). Prints each
disagreement; exit status 1 when there is one.
"""
import csv
import json
import math
import os
import sys
from fractions import Fraction

RELATIVE = 1e-9


def solve(matrix, vector):
    """Gauss-Jordan in fractions: the exact solution."""
    n = len(vector)
    m = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
    for c in range(n):
        pivot = next(r for r in range(c, n) if m[r][c] != 0)
        m[c], m[pivot] = m[pivot], m[c]
        for r in range(n):
            if r != c and m[r][c] != 0:
                f = m[r][c] / m[c][c]
                m[r] = [x - f * y for x, y in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def inverse(matrix):
    n = len(matrix)
    columns = [solve(matrix, [Fraction(int(i == j)) for i in range(n)]) for j in range(n)]
    return [[columns[j][i] for j in range(n)] for i in range(n)]


def fit(conc, signal, k):
    x = [[Fraction(c) ** p for p in range(k)] for c in conc]
    y = [Fraction(s) for s in signal]
    xtx = [[sum(r[i] * r[j] for r in x) for j in range(k)] for i in range(k)]
    xty = [sum(r[i] * yi for r, yi in zip(x, y)) for i in range(k)]
    coef = solve(xtx, xty)
    rss = float(sum((yi - sum(ci * xi for ci, xi in zip(coef, r))) ** 2 for r, yi in zip(x, y)))
    n = len(conc)
    s2 = rss / (n - k)
    cov = [[s2 * float(v) for v in row] for row in inverse(xtx)]
    aicc = n * math.log(rss / n) + 2 * k + 2 * k * (k + 1) / (n - k - 1) if n - k - 1 > 0 else None
    return [float(c) for c in coef] + [0.0] * (3 - k), cov, math.sqrt(s2), aicc


def close(a, b, scale, what, faults):
    if abs(a - b) > RELATIVE * max(abs(scale), 1e-300):
        faults.append("%s: %r, the independent fit %r" % (what, a, b))


def main():
    args = sys.argv[1:]
    blank = args[args.index("--blank") + 1] if "--blank" in args else None
    extrapolate = "--extrapolate" in args
    source, layout_file, folder = [a for i, a in enumerate(args)
                                   if not a.startswith("--") and (i == 0 or args[i - 1] != "--blank")]
    rows = list(csv.reader(open(source)))
    header, data = rows[0], rows[1:]
    times = [float(r[0]) for r in data]
    column = {name: [float(r[i]) for r in data] for i, name in enumerate(header) if i > 0}
    layout = list(csv.DictReader(open(layout_file)))
    offset = sum(column[blank]) / len(column[blank]) if blank else 0.0
    standards = [(float(l["standard (uM)"]), [v - offset for v in column[l["well"]]])
                 for l in layout if l["standard (uM)"]]
    conc = [c for c, _ in standards]
    means = [sum(r) / len(r) for _, r in standards]
    n = len(conc)
    line, line_cov, line_sd, line_aicc = fit(conc, means, 2)
    form, coef, cov, sd = "linear", line, line_cov, line_sd
    square_aicc = None
    if n >= 5 and len(set(conc)) >= 3:
        square, square_cov, square_sd, square_aicc = fit(conc, means, 3)
        low, high = min(conc), max(conc)
        turns = (square[1] + 2 * square[2] * low) * (square[1] + 2 * square[2] * high) <= 0
        if square_aicc < line_aicc and not turns:
            form, coef, cov, sd = "quadratic", square, square_cov, square_sd
    experiment = json.load(open(os.path.join(folder, "experiment.json")))
    c = experiment["calibrations"][0]
    faults = []
    if c["form"] != form:
        faults.append("form %s, the independent fit's %s" % (c["form"], form))
    a, b, q = coef
    got = c["coefficients"]
    for name, mine, scale in (("a", a, a), ("b", b, b), ("q", q, q if q else b)):
        close(got[name], mine, scale, "coefficient " + name, faults)
    for i, row in enumerate(cov):
        for j, v in enumerate(row):
            close(c["covariance"][i][j], v, math.sqrt(cov[i][i] * cov[j][j]),
                  "covariance[%d][%d]" % (i, j), faults)
    close(c["residual_sd"], sd, sd, "residual sd", faults)
    close(c["aicc"]["linear"], line_aicc, line_aicc, "AICc of the line", faults)
    if square_aicc is not None:
        close(c["aicc"]["quadratic"], square_aicc, square_aicc, "AICc of the quadratic", faults)
    # The standards' read-to-read sd within their wells, and the range it widens.
    ss = sum((v - m) ** 2 for (_, r), m in zip(standards, means) for v in r)
    read_sd = math.sqrt(ss / sum(len(r) - 1 for _, r in standards))
    noise = max(sd, read_sd)
    ends = [a + b * x + q * x * x for x in (min(conc), max(conc))]
    low, high = min(ends) - 3 * noise, max(ends) + 3 * noise
    close(c["signal_range"]["low"], low, high, "the range's low end", faults)
    close(c["signal_range"]["high"], high, high, "the range's high end", faults)
    if blank:
        reads = column[blank]
        mean = sum(reads) / len(reads)
        bsd = math.sqrt(sum((v - mean) ** 2 for v in reads) / (len(reads) - 1))
        record = experiment["blanks"][0]
        close(record["mean"], mean, mean, "the blank's mean", faults)
        close(record["standard_error"], bsd / math.sqrt(len(reads)), bsd, "the blank's se", faults)
    # Every kinetic read, converted or left out.
    middle = (min(conc) + max(conc)) / 2
    sign = 1.0 if b + 2 * q * middle >= 0 else -1.0
    beyond = 0
    curves = {r["well"]: r for r in experiment["curves"]}
    for l in layout:
        if l["standard (uM)"]:
            continue
        well, s0 = l["well"], float(l["s0 (uM)"])
        record = curves[well]
        lines = open(os.path.join(folder, record["file"])).read().split("\n")
        numbers = [list(map(float, x.split())) for x in lines if x and not x.startswith("#")]
        written = {round(t * 60.0, 6): v for t, v in numbers[1:]}
        for t, raw in zip(times, column[well]):
            s = raw - offset
            if not low <= s <= high:
                beyond += 1
                if not extrapolate:
                    if round(t, 6) in written:
                        faults.append("%s: the read at %g s beyond the range is written" % (well, t))
                    continue
            d = s - a
            p = d / b if q == 0 else 2 * d / (b + sign * math.sqrt(b * b + 4 * q * d))
            got = written.get(round(t, 6))
            if got is None:
                faults.append("%s: no point at %g s" % (well, t))
            elif abs(got - (s0 - p)) > RELATIVE * s0:
                faults.append("%s at %g s: %r, the independent conversion %r" % (well, t, got, s0 - p))
    counted = c["reads_converted_beyond"] if extrapolate else c["reads_left_out"]
    if counted != beyond:
        faults.append("%d reads beyond the range counted, %d found" % (counted, beyond))
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
