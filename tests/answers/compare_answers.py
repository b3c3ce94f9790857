#!/usr/bin/env python3
"""The pictures' scripts against their answer files, line by line: every word the same, every
number the same to a relative 1e-6, or to 1e-9 of the largest number of the file (a residual
near 0 moves by the fit's convergence, far below what a picture shows), a line added or missing
named.

    compare_answers.py EXPECTED_DIR GOT_DIR
"""
import os
import re
import sys

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
RELATIVE = 1e-6
OF_THE_LARGEST = 1e-9


def largest(lines):
    numbers = [abs(float(x)) for line in lines for x in NUMBER.findall(line)]
    finite = [x for x in numbers if x < float("inf")]
    return max(finite) if finite else 0.0


def same(a, b, absolute):
    words_a, words_b = NUMBER.split(a), NUMBER.split(b)
    numbers_a, numbers_b = NUMBER.findall(a), NUMBER.findall(b)
    if words_a != words_b or len(numbers_a) != len(numbers_b):
        return False
    for x, y in zip(numbers_a, numbers_b):
        x, y = float(x), float(y)
        if abs(x - y) > max(absolute, RELATIVE * max(abs(x), abs(y))):
            return False
    return True


def compare(expected, got):
    faults = []
    want = open(expected, encoding="utf-8").read().splitlines()
    have = open(got, encoding="utf-8").read().splitlines()
    absolute = OF_THE_LARGEST * largest(want)
    for k, (a, b) in enumerate(zip(want, have), 1):
        if not same(a, b, absolute):
            faults.append("%s:%d: expected %r, written %r" % (expected, k, a[:160], b[:160]))
            if len(faults) >= 5:
                break
    if len(want) != len(have):
        faults.append("%s: %d lines expected, %d written" % (expected, len(want), len(have)))
    return faults


def main(expected_dir, got_dir):
    faults, files = [], 0
    for folder, _, names in sorted(os.walk(expected_dir)):
        for name in sorted(names):
            expected = os.path.join(folder, name)
            got = os.path.join(got_dir, os.path.relpath(expected, expected_dir))
            files += 1
            if not os.path.exists(got):
                faults.append("%s: not written" % got)
                continue
            faults += compare(expected, got)
    for folder, _, names in os.walk(got_dir):
        for name in names:
            got = os.path.join(folder, name)
            if not os.path.exists(os.path.join(expected_dir, os.path.relpath(got, got_dir))):
                faults.append("%s: written, but no answer file: run `make answers`" % got)
    if files == 0:
        faults.append("%s holds no answer file" % expected_dir)
    print("\n".join(faults) if faults else "%d pictures' scripts as their answer files" % files)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
