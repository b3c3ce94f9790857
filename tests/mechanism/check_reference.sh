#!/usr/bin/env bash
# Writes the full scheme's reference table afresh and fails when the checked-in
# tests/mechanism/full_scheme_reference.tsv differs from it (edited by hand, or stale).
#
#   check_reference.sh [PYTHON]
set -u
python=${1:-python3}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-mechanism.XXXXXX")
trap 'rm -rf "$work"' EXIT
export PYTHONDONTWRITEBYTECODE=1

if ! "$python" "$here/full_scheme_reference.py" --into "$work/table.tsv" >"$work/log" 2>&1; then
    echo "--- full_scheme_reference.py failed:"
    cat "$work/log"
    exit 1
fi
if diff -u "$here/full_scheme_reference.tsv" "$work/table.tsv" >"$work/diff"; then
    exit 0
fi
echo "--- tests/mechanism/full_scheme_reference.tsv differs from what full_scheme_reference.py"
echo "    writes (rerun python3 tests/mechanism/full_scheme_reference.py if that was meant):"
head -n 100 "$work/diff"
exit 1
