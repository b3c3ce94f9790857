#!/usr/bin/env bash
# The fit programs' bytes and the report's section on their fit, against an earlier build.
#
#   tools/compare_with_commit.sh REF_BUILD [NEW_BUILD]
#
# REF_BUILD and NEW_BUILD (default build/) are build folders holding bin/velkor, velkor-b,
# velkor-report, velkor-b-report and velkor-import; make the reference from a commit with, say,
#
#   git worktree add --detach /work/wt/ref 2b0b591
#   cmake -S /work/wt/ref -B /work/wt/ref/build -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=OFF
#   cmake --build /work/wt/ref/build -j2 --target velkor velkor-b velkor-report \
#       velkor-b-report velkor-import
#
# 1. velkor and velkor-b on the bundled examples (examples/params.txt, params-b.txt, mm1913,
#    zero-order/min and s): standard output, standard error, out.dat and the exit status,
#    byte for byte.
# 2. The report of each of those folders and of the imported examples (EnzymeML, the plate,
#    the long table, the replicates; each imported once, by the reference's import, and read
#    by both reports): the summary's section on the fit program's fit (from "PROGRAM fit of
#    FILE: Km fitted, the other constants held" to the blank line after "Km with ... at
#    ends"), and in PREFIX.json the keys km, km_standard_error, km_ci95, km_at_*_range_ends,
#    quality and residual_test, digit for digit.
# Prints one line per comparison and exits 1 when any differs.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
ref=$(cd "$1/bin" && pwd) || exit 2
new=$(cd "${2:-$root/build}/bin" && pwd) || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-compare-commit.XXXXXX")
trap 'rm -rf "$work"' EXIT
differ=0

same() {  # same LABEL FILE_A FILE_B
    if cmp -s "$2" "$3"; then
        echo "same       $1"
    else
        echo "DIFFERENT  $1"
        diff "$2" "$3" | head -n 10 | sed 's/^/    /'
        differ=1
    fi
}

# fit NAME FOLDER PROGRAM PARAMS: one run of PROGRAM of each build in a copy of FOLDER.
fit() {
    local name=$1 folder=$2 program=$3 params=$4 side bin
    for side in ref new; do
        [ $side = ref ] && bin=$ref || bin=$new
        mkdir -p "$work/$side/$name"
        cp -r "$folder"/. "$work/$side/$name"
        rm -f "$work/$side/$name/out.dat"
        (cd "$work/$side/$name" && "$bin/$program" -f "$params" > stdout 2> stderr
         echo $? > status)
    done
    for part in stdout stderr out.dat status; do
        same "$program $name: $part" "$work/ref/$name/$part" "$work/new/$name/$part"
    done
}

# section OUT: the summary's lines on the fit program's fit.
section() {
    awk '/^velkor(-b)? fit of .*: Km fitted, the other constants held/ { on = 1 }
         on && /^$/ { exit } on { print }' "$1"
}

# report NAME FOLDER PROGRAM PARAMS: each build's report of FOLDER, the held fit compared.
report() {
    local name=$1 folder=$2 program=$3 params=$4 side bin
    for side in ref new; do
        [ $side = ref ] && bin=$ref || bin=$new
        mkdir -p "$work/$side/r-$name"
        cp -r "$folder"/. "$work/$side/r-$name"
        (cd "$work/$side/r-$name" && "$bin/$program" -f "$params" > summary 2> stderr
         echo $? > status
         section summary > section
         python3 - report.json > held.json << 'PY'
import json, sys
report = json.load(open(sys.argv[1]))
keys = ["km", "km_standard_error", "km_ci95", "quality", "residual_test"]
keys += sorted(k for k in report if k.startswith("km_at_") and k.endswith("_range_ends"))
for k in keys:
    print(k, json.dumps(report.get(k, "(missing)"), sort_keys=True))
PY
        )
    done
    if [ ! -s "$work/ref/r-$name/section" ]; then
        echo "DIFFERENT  $program $name: no section on the fit program's fit in the reference"
        differ=1
    fi
    same "$program $name: the held fit's section" "$work/ref/r-$name/section" \
        "$work/new/r-$name/section"
    same "$program $name: the held fit's JSON keys" "$work/ref/r-$name/held.json" \
        "$work/new/r-$name/held.json"
}

# The bundled folders.
examples=$root/examples
mkdir -p "$work/src/example" "$work/src/example-b"
cp "$examples"/params.txt "$examples"/s0_*.txt "$work/src/example"
cp "$examples"/params-b.txt "$examples"/s0_*.txt "$work/src/example-b"
fit example "$work/src/example" velkor params.txt
fit example-b "$work/src/example-b" velkor-b params-b.txt
fit mm1913 "$examples/mm1913" velkor params.txt
fit zero-order-min "$examples/zero-order/min" velkor params.txt
fit zero-order-s "$examples/zero-order/s" velkor params.txt

report example "$work/src/example" velkor-report params.txt
report example-b "$work/src/example-b" velkor-b-report params-b.txt
report mm1913 "$examples/mm1913" velkor-report params.txt
report zero-order-min "$examples/zero-order/min" velkor-report params.txt
report zero-order-s "$examples/zero-order/s" velkor-report params.txt

# The imported examples, as the manual imports them.
imported() {  # imported NAME SOURCE [OPTIONS...]
    local name=$1 source=$2
    shift 2
    "$ref/velkor-import" "$source" "$@" -o "$work/src/$name" > /dev/null ||
        { echo "DIFFERENT  import of $name failed"; differ=1; return; }
    report "$name" "$work/src/$name" velkor-report params.txt
}
imported enzymeml "$examples/enzymeml/enzymeml-v2-example.json" --species s1
imported plate "$examples/plate/plate.csv" --signal-per-conc 0.00622 --blank Blank
imported long "$examples/long/progress.csv"
imported replicates "$examples/replicates/replicates.csv"

[ $differ = 0 ] && echo "all the same" || echo "some differ"
exit $differ
