#!/usr/bin/env python3
"""Help that agrees everywhere: for every companion, --help exits 0 and names a manual chapter
that exists; each option it lists is accepted (never "unknown option") and is documented in that
chapter; an option it does not list is refused with status 2; --version prints the program, a
version and the commit of this checkout. The fit programs' usage is left to their own tests.

    check_help.py BIN_DIR SOURCE_DIR
"""
import os
import re
import subprocess
import sys

COMPANIONS = ["velkor-report", "velkor-b-report", "velkor-pi-report", "velkor-ei-report",
              "velkor-si-report", "velkor-compare", "velkor-import", "velkor-rates"]


def run(path, *args):
    p = subprocess.run([path, *args], capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def options_of(help_text):
    """(option, takes_value) for each option line: '  -f, --file FILE   ...'."""
    found = []
    for line in help_text.splitlines():
        m = re.match(r"  (?:-\w, )?(--[\w-]+)(?: ([A-Z][A-Z_,]*))?\s", line)
        if m:
            found.append((m.group(1), m.group(2) is not None))
    return found


def main(bin_dir, source):
    commit = subprocess.run(["git", "-C", source, "rev-parse", "--short=7", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    ok = True

    def fail(what):
        nonlocal ok
        print("FAIL:", what)
        ok = False

    for program in COMPANIONS:
        path = os.path.join(bin_dir, program)
        status, out, _ = run(path, "--help")
        if status != 0 or not out.startswith("Usage: " + program):
            fail("%s --help: status %d, first line %r" % (program, status, out[:60]))
            continue
        chapter = re.search(r"Manual: (docs/[\w.-]+\.md)", out)
        if not chapter or not os.path.isfile(os.path.join(source, chapter.group(1))):
            fail("%s --help names no manual chapter that exists" % program)
            continue
        manual = open(os.path.join(source, chapter.group(1)), encoding="utf-8").read()
        options = options_of(out)
        if len(options) < 5:
            fail("%s --help lists %d options" % (program, len(options)))
        for option, takes_value in options:
            if option in ("--help", "--version"):
                continue
            args = [option, "x"] if takes_value else [option]
            _, _, err = run(path, *args)
            if "unknown option" in err:
                fail("%s refuses %s, which its help lists" % (program, option))
            if "`" + option not in manual:
                fail("%s: %s is not in %s" % (program, option, chapter.group(1)))
        status, _, err = run(path, "--no-such-option")
        if status != 2 or "--no-such-option" not in err:
            fail("%s takes an option its help does not list (status %d)" % (program, status))
        status, out, _ = run(path, "--version")
        m = re.fullmatch(r"(\S+) (\d+\.\d+\.\d+) \(commit ([0-9a-f]+)(-dirty)?\)\n", out)
        if status != 0 or not m or m.group(1) != program:
            fail("%s --version printed %r" % (program, out))
        elif commit and not (m.group(3).startswith(commit) or commit.startswith(m.group(3))):
            fail("%s --version names commit %s, the checkout is at %s" % (program, m.group(3), commit))
    return ok


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv[1], sys.argv[2]) else 1)
