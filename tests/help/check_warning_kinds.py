#!/usr/bin/env python3
"""Warning kinds that agree with the manual: every kind the companions can write (the kind
argument of each warning made in checks/, analysis/, report/ and compare/) is written in backticks in
docs/03-report.md, and every kind of that chapter's table of kinds is one the sources write.

    check_warning_kinds.py SOURCE_DIR

A warning is made by warn(...), FileWarnings' always(...) and line(...), Warning{...} or
warnings.emplace_back(...); its kind is the first argument that is a string literal of one
lower-case word (letters, digits and underscores), which is never a message (they have blanks).
"""
import os
import re
import sys

FOLDERS = ["checks", "analysis", "report", "compare"]
CALLS = re.compile(r"(?:\bwarn|\.always|\.line|\bwarnings\.emplace_back|\bWarning\s*(?=\{))\s*[({]")
KIND = re.compile(r"[a-z][a-z0-9]*(?:_[a-z0-9]+)*")
# Fewer kinds than this means the pattern above no longer finds the calls.
FEWEST_KINDS = 20


def arguments(text, start):
    """The top-level string literals of the call whose bracket opens at text[start], in order."""
    depth, i, literals = 0, start, []
    while i < len(text):
        c = text[i]
        if c in "\"'":
            end = i + 1
            while text[end] != c:
                end += 2 if text[end] == "\\" else 1
            if c == '"' and depth == 1:
                literals.append(text[i + 1:end])
            i = end + 1
            continue
        if text.startswith("//", i):
            i = text.index("\n", i)
            continue
        if c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
            if depth == 0:
                return literals
        i += 1
    return literals


def kinds_in_sources(source):
    kinds = {}
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                text = open(path, encoding="utf-8").read()
                for call in CALLS.finditer(text):
                    for literal in arguments(text, call.end() - 1):
                        if KIND.fullmatch(literal):
                            kinds.setdefault(literal, os.path.relpath(path, source))
                            break
    return kinds


def kinds_in_table(manual):
    """The first column of the table under the heading 'The kinds'."""
    section = re.search(r"^#+ The kinds\n(.*?)(?=^#)", manual + "\n#", re.S | re.M)
    if not section:
        return None
    return set(re.findall(r"^\| `([a-z0-9_]+)` \|", section.group(1), re.M))


def main(source):
    manual = open(os.path.join(source, "docs", "03-report.md"), encoding="utf-8").read()
    kinds = kinds_in_sources(source)
    ok = True
    if len(kinds) < FEWEST_KINDS:
        print("FAIL: only %d warning kinds found in %s: the pattern misses the calls"
              % (len(kinds), ", ".join(FOLDERS)))
        ok = False
    for kind, where in sorted(kinds.items()):
        if "`" + kind + "`" not in manual:
            print("FAIL: warning kind %s (%s) is not in docs/03-report.md" % (kind, where))
            ok = False
    table = kinds_in_table(manual)
    if table is None:
        print("FAIL: docs/03-report.md has no section 'The kinds'")
        return False
    for kind in sorted(table - set(kinds)):
        print("FAIL: docs/03-report.md lists the kind %s, which no source writes" % kind)
        ok = False
    for kind in sorted(set(kinds) - table):
        print("FAIL: the kind %s is not in the table of kinds of docs/03-report.md" % kind)
        ok = False
    if ok:
        print("%d warning kinds, each in docs/03-report.md" % len(kinds))
    return ok


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv[1]) else 1)
