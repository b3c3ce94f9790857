#!/usr/bin/env python3
"""Writes a simulated 384-well plate whose truth is known (standard library only).

    make_plate384.py FOLDER [--plates N] [--seed S] [--variants N] [--files]

96 variants of an enzyme, each in four wells with the nominal S0 25, 50, 100 and 200 uM (the
classic stamp of a 96-well master plate into the four quadrants of a 384-well plate: variant
v sits in rows 2 (v // 12) and 2 (v // 12) + 1, columns 2 (v % 12) + 1 and + 2). The product
is read as absorbance: p-nitrophenolate at 405 nm, 18.0 per mM per cm on a 0.3 cm path, so
0.0054 absorbance per uM. Per variant: Km log-uniform in 20 .. 200 uM, kcat log-uniform in
5 .. 50 /s; its enzyme's stock chosen so that 100 uM is half used in 2 to 4 min; per well the
enzyme concentration (as the layout gives it, 0.1 nM) 0.85 .. 1.15 times the stock's. Per well
the true S0 lies up to 5 % off its nominal value, and the well's own blank (plate, buffer,
substrate) is 0.04 .. 0.12. The reader starts 10 s after mixing (the dead time) and reads every
15 s for 10 min (times from the first read, 0:00:00 .. 0:10:00); noise of sd 0.002 absorbance
units, values written to 4 decimals.

The product follows the closed form of the Michaelis-Menten law,

    P(t) = S0 - S(t + t0),  S(t) = Km W((S0 / Km) exp((S0 - kcat [E] t) / Km)),

W the Lambert W function, computed by Newton's method on w + ln w = ln(S0/Km) + (S0 - V t)/Km.

Files written in FOLDER:
  plate384.csv  the reader's wide table: Time (H:MM:SS), a temperature column, one column per
                well (A1 .. P24; with --plates, p1-A1 .. p1-P24, p2-A1, ...)
  layout.csv    well, s0 (uM), enzyme (nM), measured (product), variant, plate, quadrant;
                with --plates also layout-p1.csv, layout-p2.csv, ...: each plate's wells alone
  truth.csv     variant, km (uM), kcat (1/s): what the fit should find
  wells.csv     per well the truth the fit does not see: variant, true S0 (uM), blank

--plates N writes N plates side by side in one table (N x 384 wells), each plate with its own
variants (p2-v001, ...); plate 1 of any N is the plate of N = 1 under other names.

--files writes each plate as a reader exports it besides, a file of its own with its wells
A1 .. P24 (the same reads):
  plates/p1.csv, plates/p2.csv, ...   one table per plate
  layout-plates.csv                   well, ..., plate: the wells of every plate, plate p1, ...
  layouts/p1.csv, layouts/p2.csv, ... each plate's wells alone
"""
import argparse
import math
import os
import random

NOMINAL_S0 = [50.0, 100.0, 200.0, 400.0]  # uM, one per quadrant
VARIANTS = 96
KM_RANGE = (20.0, 200.0)  # uM
KCAT_RANGE = (5.0, 50.0)  # 1/s
HALF_TIME_RANGE = (120.0, 240.0)  # s: how long the stock takes to use half of 100 uM
ENZYME_SPREAD = 0.15  # each well's enzyme within this share of its variant's stock
S0_OFF = 0.05  # each well's true S0 within this share of its nominal
BLANK_RANGE = (0.04, 0.08)  # absorbance of the well without product
EPSILON_L = 0.0054  # absorbance per uM of product: 18.0 /mM/cm x 0.3 cm
DEAD_TIME = 10.0  # s from mixing to the first read
READ_EVERY = 15  # s
READS = 41  # 0:00:00 .. 0:10:00
NOISE_SD = 0.002  # absorbance
ROWS = "ABCDEFGHIJKLMNOP"


def substrate(s0, km, vmax, t):
    """The closed-form course, by Newton's method on w + ln w = ln(s0 / km) + (s0 - vmax t) / km."""
    target = math.log(s0 / km) + (s0 - vmax * t) / km
    w = target - math.log(target) if target > 1 else math.exp(target)
    for _ in range(60):
        w = max(w - (w + math.log(w) - target) * w / (w + 1), w / 16)
    return km * w


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def clock(seconds):
    return "%d:%02d:%02d" % (seconds // 3600, seconds % 3600 // 60, seconds % 60)


def well_of(variant, quadrant):
    """The 384-well position of a variant's quadrant: the stamp of a 96-well plate."""
    row = 2 * (variant // 12) + quadrant // 2
    column = 2 * (variant % 12) + quadrant % 2
    return "%s%d" % (ROWS[row], column + 1)


def make_plate(seed, prefix, variants_made=VARIANTS):
    """One plate: its variants' truth and its wells, each with its reads."""
    rng = random.Random(seed)
    variants, wells = [], []
    for v in range(variants_made):
        name = "%sv%03d" % (prefix, v + 1)
        km = log_uniform(rng, *KM_RANGE)
        kcat = log_uniform(rng, *KCAT_RANGE)
        half_time = rng.uniform(*HALF_TIME_RANGE)
        # Half of 100 uM used in half_time: 50 + Km ln 2 = V half_time (integrated law).
        stock_nm = 1000.0 * (50.0 + km * math.log(2.0)) / (kcat * half_time)
        stock_nm = float("%.2g" % stock_nm)
        variants.append((name, km, kcat))
        for q, nominal in enumerate(NOMINAL_S0):
            enzyme_nm = round(stock_nm * rng.uniform(1 - ENZYME_SPREAD, 1 + ENZYME_SPREAD), 1)
            s0 = nominal * rng.uniform(1 - S0_OFF, 1 + S0_OFF)
            blank = rng.uniform(*BLANK_RANGE)
            vmax = kcat * enzyme_nm / 1000.0  # uM/s
            reads = []
            for r in range(READS):
                t = DEAD_TIME + READ_EVERY * r
                product = s0 - substrate(s0, km, vmax, t)
                reads.append(blank + EPSILON_L * product + rng.gauss(0.0, NOISE_SD))
            wells.append({"well": prefix + well_of(v, q), "nominal": nominal, "enzyme": enzyme_nm,
                          "variant": name, "quadrant": q + 1, "s0": s0, "blank": blank,
                          "reads": reads})
    return variants, wells


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--plates", type=int, default=1)
    parser.add_argument("--seed", type=int, default=384)
    parser.add_argument("--variants", type=int, default=VARIANTS,
                        help="variants per plate (a smaller plate for the tests)")
    parser.add_argument("--files", action="store_true",
                        help="also each plate in a file of its own, with its layouts")
    args = parser.parse_args()
    if args.plates < 1:
        parser.error("--plates: expected 1 or more")
    if not 1 <= args.variants <= VARIANTS:
        parser.error("--variants: expected 1 to %d" % VARIANTS)
    os.makedirs(args.folder, exist_ok=True)
    variants, wells = [], []
    for p in range(args.plates):
        prefix = "p%d-" % (p + 1) if args.plates > 1 else ""
        v, w = make_plate(args.seed + p, prefix, args.variants)
        variants += v
        wells += w
    order = sorted(range(len(wells)), key=lambda i: well_sort_key(wells[i]["well"]))
    wells = [wells[i] for i in order]
    rng = random.Random(args.seed - 1)
    with open(os.path.join(args.folder, "plate384.csv"), "w", newline="\n") as f:
        f.write("Time,Temp (C)," + ",".join(w["well"] for w in wells) + "\n")
        for r in range(READS):
            cells = [clock(READ_EVERY * r), "%.1f" % (25.0 + rng.uniform(-0.1, 0.1))]
            cells += ["%.4f" % w["reads"][r] for w in wells]
            f.write(",".join(cells) + "\n")
    write_layout(os.path.join(args.folder, "layout.csv"), wells)
    if args.plates > 1:
        for p in range(args.plates):
            plate = "p%d" % (p + 1)
            write_layout(os.path.join(args.folder, "layout-%s.csv" % plate),
                         [w for w in wells if plate_of(w) == plate])
    if args.files:
        write_plate_files(args.folder, wells, args.plates, rng)
    with open(os.path.join(args.folder, "truth.csv"), "w", newline="\n") as f:
        f.write("variant,km (uM),kcat (1/s)\n")
        for name, km, kcat in variants:
            f.write("%s,%.6g,%.6g\n" % (name, km, kcat))
    with open(os.path.join(args.folder, "wells.csv"), "w", newline="\n") as f:
        f.write("well,variant,nominal s0 (uM),true s0 (uM),enzyme (nM),blank\n")
        for w in wells:
            f.write("%s,%s,%g,%.6g,%.1f,%.6g\n" % (w["well"], w["variant"], w["nominal"],
                                                   w["s0"], w["enzyme"], w["blank"]))


def write_plate_files(folder, wells, plates, rng):
    """Each plate in its own table (wells A1 .. P24) with its layouts: the same reads."""
    for sub in ("plates", "layouts"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    unprefixed = []
    for w in wells:
        plain = dict(w)
        plain["plate"] = plate_of(w)
        plain["well"] = w["well"].rpartition("-")[2]
        unprefixed.append(plain)
    for p in range(plates):
        plate = "p%d" % (p + 1)
        mine = [w for w in unprefixed if w["plate"] == plate]
        with open(os.path.join(folder, "plates", plate + ".csv"), "w", newline="\n") as f:
            f.write("Time,Temp (C)," + ",".join(w["well"] for w in mine) + "\n")
            for r in range(READS):
                cells = [clock(READ_EVERY * r), "%.1f" % (25.0 + rng.uniform(-0.1, 0.1))]
                cells += ["%.4f" % w["reads"][r] for w in mine]
                f.write(",".join(cells) + "\n")
        write_layout(os.path.join(folder, "layouts", plate + ".csv"), mine)
    write_layout(os.path.join(folder, "layout-plates.csv"), unprefixed)


def plate_of(well):
    if "plate" in well:
        return well["plate"]
    return well["well"].split("-")[0] if "-" in well["well"] else "p1"


def write_layout(path, wells):
    with open(path, "w", newline="\n") as f:
        f.write("well,s0 (uM),enzyme (nM),measured,variant,plate,quadrant\n")
        for w in wells:
            f.write("%s,%g,%.1f,product,%s,%s,%d\n" % (w["well"], w["nominal"], w["enzyme"],
                                                       w["variant"], plate_of(w), w["quadrant"]))


def well_sort_key(name):
    """Plate, then row, then column: the order a reader writes its columns in."""
    plate, _, well = name.rpartition("-")
    return (int(plate[1:]) if plate else 0, ROWS.index(well[0]), int(well[1:]))


if __name__ == "__main__":
    main()
