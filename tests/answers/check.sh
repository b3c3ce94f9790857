#!/usr/bin/env bash
# The pictures' scripts of every bundled example written again and compared with their answer
# files (tests/answers/expected; `make answers` writes them anew).
#
#   check.sh BIN_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-answers-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
bash "$here/make_answers.sh" "$1" "$work/got"
python3 "$here/compare_answers.py" "$here/expected" "$work/got"
