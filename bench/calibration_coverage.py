#!/usr/bin/python3
"""Coverage of velkor-report's Km and kcat intervals on plates read as absorbance, with known truth.

    bench/calibration_coverage.py [--sets 200] [--seed 1] [--design standards|factor|both]
                                  [--program report|rates] [--pipetting additive|proportional]
                                  [--bin build/bin] [--workers 2]

Each data set is a plate as a new user would have it, imported and reported as the manual says:

  the reactions  p-nitrophenol released (the product, read at 405 nm), Km 50 uM, kcat 4 /s at
                 [E] 20 nM (Vmax 4.8 uM/min), S0 15, 30, 60 and 120 uM, a read a minute for 30
                 min (the integrated Michaelis-Menten law, by Lambert's W); with --program
                 rates, initial rates: [E] 5 nM, 8 S0 from 10 to 250 uM, a read every 30 s for
                 5 min (at most 10 % of S0 used);
  the detector   signal = 0.045 + 0.018 c (c in uM), normal noise of sd 0.003 on every read;
  the blank      a buffer well B1 read with the same noise (its reads' mean has an error);
  standards      (design "standards") 0, 30, 60, 90, 120 and 150 uM in duplicate, each well
                 off the line by its own normal error of sd 0.004 (the well's optics and its
                 pipetting, as an absorbance: the scatter about the line the import's least
                 squares assume), or with --pipetting proportional each well's concentration
                 off by 2 % of itself (then the 0 uM wells are exact and the line's equal
                 scatter overstates its intercept's error); the calibration from them has an
                 error shared by every curve; imported with --layout and --blank B1;
  a factor       (design "factor") no standards: --signal-per-conc 0.018 (exact) and --blank
                 B1, whose mean's error moves every concentration alike.

Each plate goes through velkor-import, then velkor-report (or velkor-rates) twice: as it is
(the calibration's and the blank's uncertainty carried into the intervals), and with
--calibration-exact (the fault it mends). A value's interval must hold the truth, a bound must
not exclude it. Prints the coverage of Km and kcat per design and way (goal 93-97 %), and
the mean ratio of the widened standard errors to the fit's own. Needs numpy and scipy."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from scipy.special import lambertw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

KM, KCAT, ENZYME_NM = 50.0, 4.0, 20.0  # uM, /s, nM
S0S = [15.0, 30.0, 60.0, 120.0]
INTERCEPT, FACTOR, NOISE = 0.045, 0.018, 0.003
STANDARDS = [0.0, 30.0, 60.0, 90.0, 120.0, 150.0]
WELL_SCATTER = 0.004
PIPETTING = 0.02
RATES_S0S = [10.0, 15.0, 25.0, 40.0, 60.0, 100.0, 150.0, 250.0]
RATES_ENZYME_NM = 5.0


def substrate(s0, t_s, enzyme_nm):
    """The integrated Michaelis-Menten law: S = Km W((S0 / Km) exp((S0 - Vmax t) / Km))."""
    vmax = KCAT * enzyme_nm * 1e-3  # uM/s
    x = (s0 / KM) * np.exp((s0 - vmax * t_s) / KM)
    return KM * np.real(lambertw(x))


def plate(rng, design, program, pipetting):
    """The source table and its layout, as text."""
    rates = program == "rates"
    times = np.arange(0, 301, 30.0) if rates else np.arange(0, 1801, 60.0)
    s0s, enzyme = (RATES_S0S, RATES_ENZYME_NM) if rates else (S0S, ENZYME_NM)
    wells = ["A%d" % (k + 1) for k in range(len(s0s))]
    columns = {}
    for well, s0 in zip(wells, s0s):
        product = s0 - substrate(s0, times, enzyme)
        columns[well] = INTERCEPT + FACTOR * product + rng.normal(0.0, NOISE, times.size)
    columns["B1"] = INTERCEPT + rng.normal(0.0, NOISE, times.size)
    layout = ["well,s0 (uM),enzyme (nM),measured" + (",standard (uM)" if design == "standards"
                                                      else "")]
    for well, s0 in zip(wells, s0s):
        layout.append("%s,%g,%g,product%s" % (well, s0, enzyme,
                                              "," if design == "standards" else ""))
    if design == "standards":
        for k, c in enumerate(STANDARDS):
            for row in "CD":
                well = "%s%d" % (row, k + 1)
                if pipetting == "proportional":
                    level = INTERCEPT + FACTOR * c * (1.0 + rng.normal(0.0, PIPETTING))
                else:
                    level = INTERCEPT + FACTOR * c + rng.normal(0.0, WELL_SCATTER)
                columns[well] = level + rng.normal(0.0, NOISE, times.size)
                layout.append("%s,,,,%g" % (well, c))
    names = list(columns)
    lines = ["Time (s)," + ",".join(names)]
    for i, t in enumerate(times):
        lines.append("%g," % t + ",".join("%.5f" % columns[n][i] for n in names))
    return "\n".join(lines) + "\n", "\n".join(layout) + "\n"


def covers(c, truth):
    if c["estimate"] == "value":
        return c["ci95"][0] <= truth <= c["ci95"][1]
    if c["estimate"] == "below":
        return truth <= c["bound"]
    if c["estimate"] == "above":
        return truth >= c["bound"]
    return True


def truth_in(unit, key):
    """Km in uM or mM; kcat per s or per min."""
    if key == "km":
        return {"uM": KM, "mM": KM * 1e-3, "nM": KM * 1e3}[unit]
    return {"/s": KCAT, "/min": KCAT * 60.0, "/h": KCAT * 3600.0}[unit.lstrip("1")]


def run(args, cmd, folder):
    return subprocess.run(cmd, cwd=folder, capture_output=True, text=True,
                          env={"PATH": "/nonexistent"})


def one_set(args, design, k, work):
    rng = np.random.default_rng(args.seed * 1000003 + k * 7 + (design == "factor"))
    folder = os.path.join(work, "%s%03d" % (design, k))
    os.makedirs(folder)
    table, layout = plate(rng, design, args.program, args.pipetting)
    open(os.path.join(folder, "plate.csv"), "w").write(table)
    open(os.path.join(folder, "layout.csv"), "w").write(layout)
    importer = [os.path.join(args.bin, "velkor-import"), "plate.csv", "--layout", "layout.csv",
                "--blank", "B1", "-o", "problem"]
    if design == "factor":
        importer += ["--signal-per-conc", str(FACTOR)]
    imported = run(args, importer, folder)
    if imported.returncode != 0:
        return {"error": imported.stderr.strip()}
    program = "velkor-rates" if args.program == "rates" else "velkor-report"
    result = {}
    for way, extra in (("carried", []), ("exact", ["--calibration-exact"])):
        problem = os.path.join(folder, "problem")
        out = run(args, [os.path.join(args.bin, program), "-f", "params.txt", "-o", way] + extra,
                  problem)
        if out.returncode != 0:
            return {"error": out.stderr.strip()}
        constants = json.load(open(os.path.join(problem, way + ".json")))["answer"]["constants"]
        for key in ("km", "kcat"):
            c = constants[key]
            result[(way, key)] = covers(c, truth_in(c["unit"], key))
            result[(way, key, "se")] = c["standard_error"]
            result[(way, key, "includes")] = ",".join(c.get("includes", []))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sets", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--design", default="both", choices=["standards", "factor", "both"])
    parser.add_argument("--program", default="report", choices=["report", "rates"])
    parser.add_argument("--pipetting", default="additive", choices=["additive", "proportional"])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--workers", type=int, default=2)
    args = parser.parse_args()
    designs = ["standards", "factor"] if args.design == "both" else [args.design]
    ok = True
    with tempfile.TemporaryDirectory() as work, ThreadPoolExecutor(args.workers) as pool:
        for design in designs:
            results = list(pool.map(lambda k: one_set(args, design, k, work), range(args.sets)))
            failed = [r for r in results if "error" in r]
            done = [r for r in results if "error" not in r]
            print("design %s%s, velkor-%s: %d data sets (%d refused%s)"
                  % (design, " (%s pipetting)" % args.pipetting if design == "standards" else "",
                     args.program, args.sets, len(failed),
                     ": " + failed[0]["error"] if failed else ""))
            if not done:
                ok = False
                continue
            includes = sorted({r[("carried", "km", "includes")] for r in done})
            print("  the intervals include: %s" % "; ".join(includes))
            for way, words in (("carried", "with the conversion's uncertainty"),
                               ("exact", "--calibration-exact (the fit's alone)")):
                shares = []
                for key in ("km", "kcat"):
                    share = sum(r[(way, key)] for r in done) / len(done)
                    shares.append(share)
                    print("  %-5s %s: covers the truth in %.1f %%"
                          % ("Km" if key == "km" else "kcat", words, 100 * share))
                if way == "carried":
                    ok = ok and not failed and all(0.93 <= s <= 0.97 for s in shares)
            for key in ("km", "kcat"):
                ratio = [r[("carried", key, "se")] / r[("exact", key, "se")] for r in done
                         if r[("carried", key, "se")] and r[("exact", key, "se")]]
                if ratio:
                    print("  %-5s standard error widened %.2f times on average"
                          % ("Km" if key == "km" else "kcat", sum(ratio) / len(ratio)))
    print("goal (93-97 %% with the uncertainty carried): %s" % ("met" if ok else "NOT met"))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
