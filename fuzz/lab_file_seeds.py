#!/usr/bin/env python3
"""Seeds of the fuzz corpora made from the lab files of tests/formats/make_lab_files.py, one
or more per layout they stand for (plate maps, free-text headers, EnzymeML v1 details, SoftMax
Pro reduced data, number formats, selection, the time unit):

    python3 fuzz/lab_file_seeds.py

writes them into fuzz/corpus/<kind>/ under the names below. Archives are written as their
parts (archive_parts.h), so that the fuzzer works on the XML and CSV inside. Standard library
only.
"""
import os
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def parts(path):
    """An archive as text parts: '@@ NAME' and the entry, in the archive's order."""
    with zipfile.ZipFile(path) as z:
        return b"".join(b"@@ " + name.encode() + b"\n" + z.read(name) + b"\n"
                        for name in z.namelist())


def main():
    with tempfile.TemporaryDirectory() as lab:
        subprocess.run([sys.executable, os.path.join(HERE, "..", "tests", "formats",
                                                     "make_lab_files.py"), lab], check=True)

        def read(name):
            with open(os.path.join(lab, name), "rb") as f:
                return f.read()

        # kind, seed name, bytes: the option byte first (table, plate export, layout) or last
        # (archives), as each target reads it.
        seeds = [
            # 1. Plate maps as grids, in CSV (the layout target: layout, "@@", table) and in
            # workbooks (sheet per field; Magellan's Well assignment).
            ("layout", "grids-softmax", b"\x01" + read("plate-map.csv") + b"\n@@\n" +
             read("softmax-time-utf16le.txt")),
            ("layout", "grids-384", b"\x00" + read("plate384-map.csv") + b"\n@@\n" +
             read("plate384.csv")),
            ("layout_workbook", "plate-map", parts(os.path.join(lab, "plate-map.xlsx")) + b"\x02"),
            ("layout_workbook", "well-assignment",
             parts(os.path.join(lab, "magellan-assigned.xlsx")) + b"\x01"),
            # 2. Free-text headers.
            ("table", "free-text-headers", b"\x04" + read("free-text-headers.csv")),
            # 3. EnzymeML v1: initConcID and a protein's own amount; a mechanism of complexes.
            ("enzymeml_archive", "initconcid", parts(os.path.join(lab, "initconcid.omex")) + b"\x00"),
            ("enzymeml_archive", "cephalexin", parts(os.path.join(lab, "cephalexin.omex")) + b"\x00"),
            # 4. SoftMax Pro: a reduced grid after the last read, a Group: block.
            ("plate_export", "softmax-reduced", b"\x03" + read("softmax-reduced.txt")),
            # 5. Text cells x 1000 among numbers in a format; a product's rising course.
            ("workbook", "gen5-resaved", parts(os.path.join(lab, "gen5-resaved.xlsx")) + b"\x02"),
            ("plate_export", "product-rising", b"\x43" + read("product-rising.csv")),
            # 6. Checks only on chosen wells; a map naming wells the data lack.
            ("layout", "partial", b"\x01" + read("plate-partial-map.csv") + b"\n@@\n" +
             read("plate-partial.csv")),
            # 7, 8. Jittered reads over 3 h; a re-read 0.2 s after a read, in minutes.
            ("plate_export", "long-run", b"\x00" + read("long-run.csv")),
            ("plate_export", "reread-min", b"\x04" + read("reread.csv")),
            # Round three. Standards that calibrate the signal (a line, a quadratic).
            ("layout", "standards-tnb", b"\x01" + read("standards-tnb-layout.csv") + b"\n@@\n" +
             read("standards-tnb.csv")),
            ("layout", "standards-pnp", b"\x00" + read("standards-pnp-layout.csv") + b"\n@@\n" +
             read("standards-pnp.csv")),
            # Several sources (the sources target: options, "@@", a layout, "@@", each source):
            # a layout whose plate column names them, one shared, and standards with a
            # selection of reads.
            ("sources", "plate-column", b"--conc-unit uM\n@@\n" +
             read("plates-layout.csv").replace(b"plate-a", b"p1").replace(b"plate-b", b"p2")
             .replace(b"plate-c", b"p3") + b"\n@@\n" +
             b"\n@@\n".join(read(os.path.join("plates", p + ".csv"))
                             for p in ("plate-a", "plate-b", "plate-c"))),
            ("sources", "shared-layout", b"--first 5 --wells A1-A3\n@@\n" +
             read(os.path.join("plate-layouts", "plate-a.csv")) + b"\n@@\n" +
             read(os.path.join("plates", "plate-a.csv")) + b"\n@@\n" +
             read(os.path.join("plates", "plate-b.csv"))),
            ("sources", "standards-selection",
             b"--blank B1 --window 0,5min --exclude A1:2;A3:4-5 --max-signal 1.2\n@@\n" +
             read("standards-tnb-layout.csv") + b"\n@@\n" + read("standards-tnb.csv")),
            ("sources", "standards-extrapolate", b"--extrapolate --time-unit min\n@@\n" +
             read("standards-pnp-layout.csv") + b"\n@@\n" + read("standards-pnp.csv")),
        ]
        for kind, name, data in seeds:
            os.makedirs(os.path.join(CORPUS, kind), exist_ok=True)
            with open(os.path.join(CORPUS, kind, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
