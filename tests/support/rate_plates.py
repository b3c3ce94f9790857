"""Simulated plates with known truth for velkor-rates' checks and benches (standard library
only): problem folders as velkor-import writes them (params.txt, a curve file per well,
experiment.json) made from Michaelis-Menten's closed form (closed_form.py).

    initial_rate_plate(rng, ...)  wells of one or more variants, S0 from 0.2 to 5 Km, at most
                                  `conversion` of the lowest S0 used, [E] per well
    triage_wells(rng, design, n)  wells of one of the designs the triage must tell apart
    write_problem(folder, wells)  the folder velkor-rates reads
"""
import json
import math
import os

from closed_form import substrate

DESIGNS = ["zero order", "initial rate only", "informative", "inactive", "saturated"]
EXPECTED = {"zero order": "initial_rate_only", "initial rate only": "initial_rate_only",
            "informative": "informative", "inactive": "no_activity",
            "saturated": "detector_saturated"}


def time_to_use(s0, km, vmax, conversion):
    """The time Michaelis-Menten takes to use `conversion` of S0 (its integrated form)."""
    s = s0 * (1.0 - conversion)
    return (km * math.log(s0 / s) + s0 - s) / vmax


def initial_rate_plate(rng, variants=1, s0_count=8, reads=12, conversion=0.1, noise_share=0.1,
                       km_range=(20.0, 200.0), kcat_range=(5.0, 50.0)):
    """Wells and truth: per variant Km and kcat log-uniform, S0 log-spaced from 0.2 to 5 Km,
    [E] per well within 15 % of a stock chosen so that the lowest S0 loses `conversion` of itself
    over the reads; noise a share `noise_share` of that fall."""
    wells, truth = [], []
    for v in range(variants):
        name = "v%02d" % (v + 1)
        km = math.exp(rng.uniform(math.log(km_range[0]), math.log(km_range[1])))
        kcat = math.exp(rng.uniform(math.log(kcat_range[0]), math.log(kcat_range[1])))
        truth.append({"variant": name, "km": km, "kcat": kcat})
        lowest = 0.2 * km
        stock = 1e-3  # uM
        end = time_to_use(lowest, km, kcat * stock * 1.15, conversion)
        sigma = noise_share * conversion * lowest
        for k in range(s0_count):
            s0 = lowest * 25.0 ** (k / (s0_count - 1.0))
            enzyme = stock * rng.uniform(0.85, 1.15)
            times = [end * i / (reads - 1) for i in range(reads)]
            values = [substrate(s0, km, kcat * enzyme, t) + rng.gauss(0.0, sigma) for t in times]
            wells.append({"name": "%s-%d" % (name, k + 1), "s0": s0, "times": times,
                          "values": values, "enzyme": enzyme, "groups": {"variant": name}})
    return wells, truth


def triage_wells(rng, design, count):
    """`count` wells of one design, each with the truth's verdict. The noise is the detector's,
    alike over the wells of a design, as on one plate."""
    wells = []
    for k in range(count):
        km, vmax, blank, ceiling = 1.0, 1.0, 0.05, None
        if design == "zero order":
            s0, conversion, reads, noise = math.exp(rng.uniform(math.log(100), math.log(1000))), \
                rng.uniform(0.2, 0.5), rng.randint(20, 40), 0.5
        elif design == "initial rate only":
            s0, conversion, reads, noise = math.exp(rng.uniform(math.log(0.2), math.log(5))), \
                rng.uniform(0.03, 0.1), rng.randint(8, 20), 0.0005
        elif design == "informative":
            s0, conversion, reads, noise = math.exp(rng.uniform(math.log(0.5), math.log(3))), \
                rng.uniform(0.6, 0.95), rng.randint(30, 60), 0.005
        elif design == "inactive":
            s0, conversion, reads, noise = math.exp(rng.uniform(math.log(0.2), math.log(5))), \
                0.0, rng.randint(8, 40), 0.01
        else:  # saturated: the product read as a signal that stops at the detector's ceiling
            s0, conversion, reads, noise = math.exp(rng.uniform(0.0, math.log(3))), \
                rng.uniform(0.6, 0.95), rng.randint(20, 40), 0.005
            ceiling = blank + 0.4
        end = time_to_use(s0, km, vmax, conversion) if conversion > 0 else 10.0
        times = [end * i / (reads - 1) for i in range(reads)]
        signal = []
        for t in times:
            s = substrate(s0, km, vmax, t) if conversion > 0 else s0
            read = blank + (s0 - s) + rng.gauss(0.0, noise)
            signal.append(min(read, ceiling) if ceiling is not None else read)
        # The file holds S0 - P, P = (signal - blank) / factor, the factor 1.
        values = [s0 - (read - blank) for read in signal]
        wells.append({"name": "%s-%d" % (design.replace(" ", "-"), k + 1), "s0": s0,
                      "times": times, "values": values, "enzyme": None,
                      "groups": {"design": design}, "product": True, "blank": blank,
                      "expected": EXPECTED[design]})
    return wells


def number(v):
    return repr(float(v))


def write_problem(folder, wells, conc_unit=("uM", 1e-6), time_unit=("s", 1.0)):
    """params.txt, one curve file per well and experiment.json in `folder`."""
    os.makedirs(folder, exist_ok=True)
    s0s = [w["s0"] for w in wells]
    with open(os.path.join(folder, "params.txt"), "w") as out:
        out.write("# A simulated plate for velkor-rates.\nintegration_steps 1000\n"
                  "max_iterations 200\nmax_error 1e-6\n")
        out.write("const 0 %s %s %s\n" % (number(min(s0s) / 10), number(max(s0s)),
                                            number(10 * max(s0s))))
        out.write("const 1 1e-6 1 1e6\n")
        for w in wells:
            out.write("plot %s.txt\n" % w["name"])
    records = []
    for w in wells:
        with open(os.path.join(folder, w["name"] + ".txt"), "w") as out:
            out.write("# %s\n%s\n" % (w["name"], number(w["s0"])))
            for t, v in zip(w["times"], w["values"]):
                out.write("%s %s\n" % (number(t), number(v)))
        product = w.get("product", False)
        records.append({
            "file": w["name"] + ".txt", "name": w["name"], "measurement_id": None,
            "species_id": None, "column": w["name"], "well": None,
            "source_concentration": {"name": conc_unit[0], "mol_per_litre": conc_unit[1]},
            "source_time": {"name": time_unit[0], "seconds": time_unit[1]},
            "time_shift": 0.0, "point_0_added": False,
            "measured": {"what": "product" if product else "substrate", "stoichiometry": 1.0,
                         "species_id": None},
            "signal": {"factor": 1.0, "blank": w["blank"]} if product else None,
            "s0": {"nominal": w["s0"], "from": "layout", "first_sample": w["values"][0]},
            "enzyme": w["enzyme"], "groups": w["groups"], "points": len(w["times"]),
            "left_out": []})
    experiment = {
        "format": "velkor experiment", "version": 1, "written_by": "rate_plates.py",
        "source": {"file": "simulated", "kind": "table", "format": None, "species_id": None,
                   "bytes": 0, "crc32": "00000000"},
        "concentration": {"name": conc_unit[0], "mol_per_litre": conc_unit[1]},
        "time": {"name": time_unit[0], "seconds": time_unit[1]},
        "enzyme": {"name": conc_unit[0], "mol_per_litre": conc_unit[1]},
        "curves": records, "curves_left_out": [],
        "estimate": {"method": "simulated", "km": 1.0, "km_standard_error": None, "vmax": 1.0,
                     "vmax_standard_error": None}}
    with open(os.path.join(folder, "experiment.json"), "w") as out:
        json.dump(experiment, out, indent=1)
