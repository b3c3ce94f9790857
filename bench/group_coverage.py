#!/usr/bin/env python3
"""Coverage of the groups' 95 % intervals on plates with known truth (standard library only).

    bench/group_coverage.py [--plates N] [--first-seed S] [--noise SD] [--bin DIR] [--keep DIR]

Each plate is one of tests/analysis/make_group_plate.py: 24 variants x 4 S0 (25 .. 200 uM),
[E] per well, the stocks up to a thousandfold apart, the product in uM with noise, exact S0, no
blank or dead time. It is imported with its layout (`velkor-import plate.csv --layout
layout.csv --conc-unit uM -o prob`) and reported straight away with `velkor-report -f
params.txt --by variant`, nothing else. For every group fit this counts whether the answer's
95 % interval (answer.groups[].constants.{km,kcat}.ci95) holds the true Km and kcat; a
one-sided bound (an end null) covers when the truth lies on its side. It also refits every
plate independently (tests/analysis/group_fit.py, from the truth) and gives the largest
distance of velkor's values from that optimum in standard errors, and of its standard
errors, and the z-scores (fit - truth) / SE.

Goal: 93 - 97 % of the group fits cover the true Km, and as many the true kcat (40 plates,
960 group fits, by default: a share's own standard error is then 0.7 %).
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "analysis"))
import group_fit  # noqa: E402
import make_group_plate  # noqa: E402

GOAL = (0.93, 0.97)


def covers(ci, truth):
    low, high = ci
    return (low is None or low <= truth) and (high is None or truth <= high)


def import_start(folder):
    """The import's one fit of every well (Km, Vmax), from params.txt's midpoints."""
    start = {}
    with open(os.path.join(folder, "params.txt")) as f:
        for line in f:
            fields = line.split()
            if fields[:1] == ["const"]:
                start[fields[1]] = float(fields[3])
    return start["0"], start["1"]


def wilson(k, n):
    """The 95 % Wilson interval of a share k / n."""
    z = 1.96
    p = k / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
    return centre - half, centre + half


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--plates", type=int, default=40)
    parser.add_argument("--first-seed", type=int, default=1000)
    parser.add_argument("--noise", type=float, default=make_group_plate.NOISE_SD)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--keep", help="keep the plates in this folder")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    work = args.keep or tempfile.mkdtemp(prefix="velkor-group-coverage.")
    os.makedirs(work, exist_ok=True)

    fits = covered_km = covered_kcat = covered_both = 0
    estimates = {}
    worst_off = worst_se = 0.0
    z_km, z_kcat, misses, starts_note, far_off = [], [], [], [], 0
    seconds = 0.0
    print("load average before: %s" % open("/proc/loadavg").read().split()[:3])
    for p in range(args.plates):
        seed = args.first_seed + p
        plate = os.path.join(work, "plate%d" % seed)
        truth = make_group_plate.write_plate(plate, seed=seed, noise=args.noise)
        started = time.time()
        subprocess.run([os.path.join(bin_dir, "velkor-import"), "plate.csv", "--layout",
                        "layout.csv", "--conc-unit", "uM", "-o", "prob", "--force"], cwd=plate,
                       stdout=subprocess.DEVNULL, check=True)
        folder = os.path.join(plate, "prob")
        subprocess.run([os.path.join(bin_dir, "velkor-report"), "-f", "params.txt", "--by",
                        "variant"], cwd=folder, stdout=subprocess.DEVNULL, check=True)
        seconds += time.time() - started
        with open(os.path.join(folder, "report.json")) as f:
            answer = json.load(f)["answer"]
        with open(os.path.join(folder, "experiment.json")) as f:
            experiment = json.load(f)
        to_um = experiment["concentration"]["mol_per_litre"] / 1e-6
        per_s = 1.0 / experiment["time"]["seconds"]
        km_start, _ = import_start(folder)
        starts_note.append((seed, km_start * to_um, answer["starts"]))
        independent, _, _ = group_fit.fit_plate(folder, "variant",
                                                {n: (km, kc) for n, km, kc in truth})
        groups = {g["name"]: g["constants"] for g in answer["groups"]}
        for name, km, kcat in truth:
            fits += 1
            c = groups[name]
            kinds = (c["km"]["estimate"], c["kcat"]["estimate"])
            estimates[kinds] = estimates.get(kinds, 0) + 1
            ckm = covers([None if v is None else v * to_um for v in c["km"]["ci95"]], km)
            ckc = covers([None if v is None else v * per_s for v in c["kcat"]["ci95"]], kcat)
            covered_km += ckm
            covered_kcat += ckc
            covered_both += ckm and ckc
            if not (ckm and ckc):
                misses.append((seed, name, km, kcat, c))
            ikm, ikc, ise_km, ise_kc = independent[name]
            for key, value, se, truth_value, scale, zs in (
                    ("km", ikm, ise_km, km, to_um, z_km), ("kcat", ikc, ise_kc, kcat, per_s, z_kcat)):
                if c[key]["estimate"] != "value" or c[key]["standard_error"] is None:
                    continue
                worst_off = max(worst_off, abs(c[key]["value"] - value) / se)
                worst_se = max(worst_se, abs(c[key]["standard_error"] / se - 1))
                zs.append((c[key]["value"] * scale - truth_value) / (c[key]["standard_error"] * scale))
            if max(max(km_start * to_um / km, km / (km_start * to_um)), 1) >= 2:
                far_off += 1

    print("load average after: %s" % open("/proc/loadavg").read().split()[:3])
    print("plates %d (seeds %d .. %d), noise sd %g uM; group fits %d; import + report %.1f s "
          "wall in all" % (args.plates, args.first_seed, args.first_seed + args.plates - 1,
                           args.noise, fits, seconds))
    print("the import's Km (the file's start) at least 2x off the variant's true Km: %d of %d"
          % (far_off, fits))
    print("estimates (Km, kcat): %s" % ", ".join("%s/%s %d" % (k[0], k[1], n)
                                                  for k, n in sorted(estimates.items())))
    for label, k in (("Km", covered_km), ("kcat", covered_kcat), ("both", covered_both)):
        low, high = wilson(k, fits)
        verdict = ""
        if label != "both":
            verdict = "   goal 93-97 %%: %s" % ("met" if GOAL[0] <= k / fits <= GOAL[1] else "MISSED")
        print("95 %% interval covers the true %-4s %4d of %d = %5.1f %% (95 %% CI %.1f .. %.1f %%)%s"
              % (label, k, fits, 100.0 * k / fits, 100 * low, 100 * high, verdict))
    for label, zs in (("Km", z_km), ("kcat", z_kcat)):
        mean = sum(zs) / len(zs)
        sd = math.sqrt(sum((z - mean) ** 2 for z in zs) / (len(zs) - 1))
        print("z = (fit - truth) / SE of %-4s: mean %+.3f, sd %.3f over %d" % (label, mean, sd,
                                                                            len(zs)))
    print("against the independent fit (group_fit.py): values within %.2g SE, standard errors "
          "within %.2g %%" % (worst_off, 100 * worst_se))
    print("starts (run / reached the optimum) per plate: %s" % ", ".join(
        "%d/%d" % (s["run"], s["reached_best"]) for _, _, s in starts_note))
    if misses:
        print("group fits whose interval misses (seed, variant, truth; Km, kcat as fitted):")
        for seed, name, km, kcat, c in misses[:30]:
            print("  %d %s Km %.4g kcat %.4g/s: Km %s %s, kcat %s %s" % (
                seed, name, km, kcat, c["km"]["estimate"], c["km"]["ci95"], c["kcat"]["estimate"],
                c["kcat"]["ci95"]))
    if not args.keep:
        subprocess.run(["rm", "-rf", work])
    ok = all(GOAL[0] <= k / fits <= GOAL[1] for k in (covered_km, covered_kcat))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
