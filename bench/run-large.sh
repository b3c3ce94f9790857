#!/usr/bin/env bash
# Whole runs, wall times, on two cores (pinned to cores 0 and 1 where the machine has more):
#
#  1. velkor (nine fits each) on the bundled example, the 1913 data and the two benchmark
#     problems (16 curves of 256 points, spans 25.5; five long curves, spans 100 to 1,400):
#     wall time, user time, peak memory and the number of objective evaluations, with standard
#     output to a file and to /dev/null.
#  2. velkor against its companions on the same problems, best of RUNS wall times each:
#     velkor-report (one fit with all its statistics and the picture) with gnuplot and with a
#     PATH without it, and velkor-compare (every law fitted, ranked and drawn) on the example
#     and the 1913 data, with and without gnuplot, and its time over velkor's (goal on the 1913
#     data: at most 0.25).
#  3. The time unit: the zero-order curves and the 1913 data, in minutes and in seconds (the
#     1913 times x 60): velkor, the whole report, the report's free fit with every profile
#     interval (velkor-report --free-only) and the comparison. The companions' model engine
#     does not step through time, so their runs should take well under a second in any unit.
#  4. A 384-curve plate (make_problem plate, bench/problems.h): the whole report, which makes
#     its held fit with the model engine too beyond 16 curves, and its free fit with every
#     profile interval alone (goal: at most a second).
#
# Runs slower than SLOW seconds are made once, not RUNS times. The machine's load average is
# printed before each part: the machine is shared, and wall times carry the waiting.
#
#   bench/run-large.sh            builds in build-bench/ (BUILD_DIR overrides)
#   RUNS=3 SLOW=10 bench/run-large.sh
set -euo pipefail
export LC_NUMERIC=C  # the decimal point of $EPOCHREALTIME and awk

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-5}
slow=${SLOW:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The build's messages only where it fails.
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKOR_BENCH=ON \
    -DVELKOR_TESTS=OFF && cmake --build "$build" -j2 --target velkor velkor-report \
    velkor-pi-report velkor-ei-report velkor-si-report velkor-compare make_problem; } \
    > "$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
fi

# Two cores, as the development machine has: more would flatter the companions' threads.
pin=()
if [ "$(nproc)" -gt 2 ] && command -v taskset > /dev/null; then pin=(taskset -c 0,1); fi

load() {
    echo "($(nproc) cores${pin[*]:+, pinned to 0,1}; load average $(cut -d' ' -f1-3 /proc/loadavg))"
}

# measure OUT CMD...: runs CMD with standard output to OUT; prints "wall user peak_kib cpu": the
# wall time to the millisecond (/usr/bin/time gives hundredths), the user time and the
# processor time (user + system), both including the children waited for (gnuplot).
measure() {
    local out=$1 start end user peak system
    shift
    start=$EPOCHREALTIME
    if [ -x /usr/bin/time ]; then
        ${pin[@]+"${pin[@]}"} /usr/bin/time -f '%U %M %S' -o "$work/time" "$@" > "$out"
    else
        local TIMEFORMAT='%U n/a %S'
        { time ${pin[@]+"${pin[@]}"} "$@" > "$out"; } 2> "$work/time"
    fi
    end=$EPOCHREALTIME
    read -r user peak system < "$work/time"
    awk "BEGIN { printf \"%.3f $user $peak %.2f\\n\", $end - $start, $user + $system }"
}

# best CMD...: "wall cpu", the best of RUNS wall times and processor times (standard output to
# /dev/null). A run slower than SLOW seconds is not repeated: its times are marked "(1)".
best() {
    local wall cpu best_wall= best_cpu=
    for ((i = 0; i < runs; ++i)); do
        read -r wall _ _ cpu <<< "$(measure /dev/null "$@")"
        if [ -z "$best_wall" ] || awk "BEGIN { exit !($wall < $best_wall) }"; then best_wall=$wall; fi
        if [ -z "$best_cpu" ] || awk "BEGIN { exit !($cpu < $best_cpu) }"; then best_cpu=$cpu; fi
        if awk "BEGIN { exit !($wall > $slow) }"; then
            echo "$best_wall(1) $best_cpu(1)"
            return
        fi
    done
    echo "$best_wall $best_cpu"
}

# The best wall time alone.
best_wall() {
    best "$@" | cut -d' ' -f1
}

ratio() {
    awk "BEGIN { printf \"%.2f\", ${1%(1)} / ${2%(1)} }"
}

# A PATH like the machine's, but without gnuplot: the companions' computation alone.
nogp=$work/no-gnuplot
mkdir -p "$nogp"
for tool in /usr/bin/* /bin/*; do
    case $(basename "$tool") in gnuplot*) ;; *) ln -sf "$tool" "$nogp/" ;; esac
done
without_gnuplot() {
    PATH=$nogp "$@"
}

# The 1913 data with every time x 60 (seconds) and Vmax's range / 60.
in_seconds() {
    local from=$1 to=$2
    for f in "$from"/s0_*.txt; do
        awk '/^#/ || NF != 2 { print; next } { printf "%.10g %s\n", $1 * 60, $2 }' "$f" \
            > "$to/$(basename "$f")"
    done
    awk '$1 == "const" && $2 == "1" { printf "const 1 %.10g %.10g %.10g\n", $3 / 60, $4 / 60, $5 / 60; next }
         { print }' "$from/params.txt" > "$to/problem.txt"
}

# problem_dir NAME: a folder holding the problem, its parameter file named problem.txt.
problem_dir() {
    local dir=$work/$1
    mkdir -p "$dir"
    case $1 in
        example) cp "$root"/examples/*.txt "$dir/" && cp "$dir/params.txt" "$dir/problem.txt" ;;
        mm1913) cp "$root"/examples/mm1913/*.txt "$dir/" && cp "$dir/params.txt" "$dir/problem.txt" ;;
        mm1913-s) in_seconds "$root/examples/mm1913" "$dir" ;;
        zero-min | zero-s)
            cp "$root/examples/zero-order/${1#zero-}"/*.txt "$dir/"
            cp "$dir/params.txt" "$dir/problem.txt" ;;
        *) "$build/bin/make_problem" "$1" "$dir" ;;
    esac
    echo "$dir"
}

echo "1. velkor, whole runs $(load)"
printf '%-8s %-10s %9s %9s %10s %12s\n' problem output wall_s user_s peak_KiB evaluations
problems="example mm1913 large long"
for problem in $problems; do
    dir=$(problem_dir "$problem")
    cd "$dir"
    to_file=$(measure "$dir/stdout.txt" "$build/bin/velkor" -f problem.txt)
    to_null=$(measure /dev/null "$build/bin/velkor" -f problem.txt)
    # Every "%10.5e" line is a quality figure but for the two constants
    # printed after each of the nine fits.
    numbers=$(grep -cE '^ *-?([0-9]\.[0-9]{5}e[-+][0-9]+|nan|inf)$' stdout.txt || true)
    evaluations=$((numbers - 9 * 2))
    read -r wall user peak _ <<< "$to_file"
    printf '%-8s %-10s %9s %9s %10s %12s\n' "$problem" file "$wall" "$user" "$peak" "$evaluations"
    read -r wall user peak _ <<< "$to_null"
    printf '%-8s %-10s %9s %9s %10s %12s\n' "$problem" /dev/null "$wall" "$user" "$peak" "$evaluations"
done

echo
echo "2. velkor and its companions, best of $runs wall times in s $(load)"
printf '%-8s %9s %9s %11s %9s %12s %9s %13s\n' problem velkor report report_nogp compare \
    compare_nogp compare/ compare_nogp/
printf '%-8s %9s %9s %11s %9s %12s %9s %13s\n' '' '' '' '' '' '' velkor velkor
for problem in $problems; do
    cd "$work/$problem"
    read -r fit fit_cpu <<< "$(best "$build/bin/velkor" -f problem.txt)"
    report=$(best_wall "$build/bin/velkor-report" -f problem.txt)
    bare=$(without_gnuplot best_wall "$build/bin/velkor-report" -f problem.txt)
    # The comparison of every law, on the two real problems only.
    compare=- compare_bare=- whole=- computed=-
    case $problem in example | mm1913)
        read -r compare compare_cpu <<< "$(best "$build/bin/velkor-compare" -f problem.txt)"
        read -r compare_bare compare_bare_cpu \
            <<< "$(without_gnuplot best "$build/bin/velkor-compare" -f problem.txt)"
        whole=$(ratio "$compare" "$fit")
        computed=$(ratio "$compare_bare" "$fit") ;;
    esac
    printf '%-8s %9s %9s %11s %9s %12s %9s %13s\n' "$problem" "$fit" "$report" "$bare" \
        "$compare" "$compare_bare" "$whole" "$computed"
    if [ "$problem" = mm1913 ]; then
        mm1913_ratio=$whole mm1913_bare_ratio=$computed
        # Processor times (gnuplot's included) wait for no other process: on a busy machine
        # they say what the wall times would be on an idle one, or nearly.
        mm1913_cpu="velkor $fit_cpu s, compare $compare_cpu s ($(ratio "$compare_cpu" "$fit_cpu")),"
        mm1913_cpu+=" without gnuplot $compare_bare_cpu s ($(ratio "$compare_bare_cpu" "$fit_cpu"))"
    fi
done
verdict() {  # verdict VALUE GOAL: met, or missed by how many times
    awk "BEGIN { v = ${1%(1)}; g = $2; if (v <= g) print \"met\"; else printf \"MISSED (%.2f times the goal)\", v / g }"
}
echo "goal, the 1913 data: compare/velkor at most 0.25: $mm1913_ratio with gnuplot," \
    "$(verdict "$mm1913_ratio" 0.25); $mm1913_bare_ratio without, $(verdict "$mm1913_bare_ratio" 0.25)"
echo "processor time, the 1913 data (best of $runs): $mm1913_cpu"

echo
echo "3. the time unit, best of $runs wall times in s $(load)"
printf '%-9s %10s %10s %11s %9s %9s %12s\n' problem velkor report report_nogp free_fit compare \
    compare_nogp
for problem in zero-min zero-s mm1913 mm1913-s; do
    [ -d "$work/$problem" ] || problem_dir "$problem" > /dev/null
    cd "$work/$problem"
    fit=$(best_wall "$build/bin/velkor" -f problem.txt)
    report=$(best_wall "$build/bin/velkor-report" -f problem.txt)
    bare=$(without_gnuplot best_wall "$build/bin/velkor-report" -f problem.txt)
    free=$(without_gnuplot best_wall "$build/bin/velkor-report" --free-only -f problem.txt)
    compare=$(best_wall "$build/bin/velkor-compare" -f problem.txt)
    compare_bare=$(without_gnuplot best_wall "$build/bin/velkor-compare" -f problem.txt)
    printf '%-9s %10s %10s %11s %9s %9s %12s\n' "$problem" "$fit" "$report" "$bare" "$free" \
        "$compare" "$compare_bare"
done
echo "free_fit: velkor-report --free-only (the free fit with every profile interval, no picture)"

echo
echo "4. a 384-curve plate, best of $runs wall times in s $(load)"
dir=$(problem_dir plate)
cd "$dir"
report=$(best_wall "$build/bin/velkor-report" -f problem.txt)
bare=$(without_gnuplot best_wall "$build/bin/velkor-report" -f problem.txt)
read -r free free_cpu \
    <<< "$(without_gnuplot best "$build/bin/velkor-report" --free-only -f problem.txt)"
printf '%-9s %9s %11s %9s %13s\n' problem report report_nogp free_fit free_fit_cpu
printf '%-9s %9s %11s %9s %13s\n' plate "$report" "$bare" "$free" "$free_cpu"
echo "goal: the free fit with every profile interval at most 1 s: $free, $(verdict "$free" 1)"
echo "done $(load)"
