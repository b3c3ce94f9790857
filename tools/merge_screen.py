#!/usr/bin/env python3
"""Merges the files of a screen run as independent jobs, one folder each (velkor-report --by
well in every folder): OUT.groups.tsv, every folder's rows under one header with the folder
first, and OUT.groups.jsonl, every folder's lines with a "folder" key first. Folders are taken
in the order given; a folder without the files (a job not run) is named on standard error and
makes the exit status 1, the others are merged all the same. A job stopped before its end
leaves whole lines only, and they are merged as they are. Standard library only.

    merge_screen.py OUT FOLDER... [--prefix report]
"""
import argparse
import json
import os
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out", help="prefix of the merged files")
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--prefix", default="report", help="the reports' -o (default report)")
    args = parser.parse_args()
    missing = 0
    header = None
    with open(args.out + ".groups.tsv", "w", newline="\n") as table, \
            open(args.out + ".groups.jsonl", "w", newline="\n") as lines:
        for folder in args.folders:
            base = os.path.join(folder, args.prefix + ".groups")
            if not (os.path.isfile(base + ".tsv") and os.path.isfile(base + ".jsonl")):
                print("merge_screen.py: %s has no %s.groups.tsv and .jsonl" % (folder, args.prefix),
                      file=sys.stderr)
                missing += 1
                continue
            name = folder.rstrip("/").replace("\t", " ")
            with open(base + ".tsv", newline="") as f:
                rows = f.read().splitlines()
            if rows:
                if header is None:
                    header = rows[0]
                    table.write("folder\t" + header + "\n")
                elif rows[0] != header:
                    print("merge_screen.py: %s has other columns (another law?): left out" % folder,
                          file=sys.stderr)
                    missing += 1
                    continue
                for row in rows[1:]:
                    table.write(name + "\t" + row + "\n")
            with open(base + ".jsonl") as f:
                for line in f:
                    if line.strip():
                        group = json.loads(line)
                        lines.write(json.dumps(dict([("folder", name)] + list(group.items())))
                                    + "\n")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
