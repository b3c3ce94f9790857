#!/usr/bin/env bash
# Writes the model engine's reference curves afresh and fails when the checked-in
# tests/model/reference_curves.tsv differs from them: a value edited by hand, or left stale
# after the grid changed, shows up here.
#
#   check_reference.sh [PYTHON]
set -u
python=${1:-python3}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-model.XXXXXX")
trap 'rm -rf "$work"' EXIT
export PYTHONDONTWRITEBYTECODE=1

if ! "$python" "$here/reference_curves.py" --into "$work/reference_curves.tsv" >"$work/log" 2>&1; then
    echo "--- reference_curves.py failed:"
    cat "$work/log"
    exit 1
fi
if diff -u "$here/reference_curves.tsv" "$work/reference_curves.tsv" >"$work/diff"; then
    exit 0
fi
echo "--- tests/model/reference_curves.tsv differs from what reference_curves.py writes"
echo "    (--- checked in, +++ regenerated; if the grid changed on purpose, rerun"
echo "    python3 tests/model/reference_curves.py --into tests/model/reference_curves.tsv):"
head -n 200 "$work/diff"
exit 1
