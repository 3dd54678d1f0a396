#!/bin/bash
# Paired speed comparison of an older commit against the current tree. The older commit is
# exported and built beside the tree (under <build>/paired-<commit>); then the two programs run in
# turn, old then new, pinned to one core, and each pair gives a ratio of CPU times (old / new, so
# above 1 means the current tree is faster). Pairing cancels most of the drift of a shared machine;
# the median of the ratios is the figure. The machine's load is printed with every pair.
#
# Usage: bench/paired_compare.sh [-b build] [-p pairs] [-c core] [-e electrons] bench|console <commit>
#   bench    the transport benchmark (BM_BulkCopper20keV: 1000 electrons, bulk Cu 20 keV, defaults)
#   console  the whole quillon_console process on the bundled example (default 2000 electrons)
# The current tree is built in <build> (default build) first.
set -eu

build=build
pairs=5
core=0
electrons=2000
while getopts "b:p:c:e:" option; do
    case $option in
        b) build=$OPTARG ;;
        p) pairs=$OPTARG ;;
        c) core=$OPTARG ;;
        e) electrons=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
mode=$1
commit=$2
case $mode in bench | console) ;; *) echo "paired_compare: unknown mode '$mode'" >&2; exit 2 ;; esac

source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-3}
hash=$(git -C "$source_dir" rev-parse --short "$commit^{commit}")
command -v taskset >/dev/null || { echo "paired_compare: taskset missing (util-linux)" >&2; exit 1; }

# The current tree, then the older commit from an export of its files.
cmake -S "$source_dir" -B "$source_dir/$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$source_dir/$build" -j "$jobs" >/dev/null
new_build=$(cd "$source_dir/$build" && pwd)
old_root=$new_build/paired-$hash
if [ ! -x "$old_root/build/quillon_console" ]; then
    rm -rf "$old_root"
    mkdir -p "$old_root/source"
    git -C "$source_dir" archive "$hash" | tar -x -C "$old_root/source"
    cmake -S "$old_root/source" -B "$old_root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$old_root/build" -j "$jobs" >/dev/null
fi
old_build=$old_root/build

# One run: prints the CPU seconds (user + system) of the measured part.
run_bench() {
    local out
    out=$(taskset -c "$core" "$1/quillon_bench" --benchmark_filter='^BM_BulkCopper20keV' \
        --benchmark_format=csv 2>/dev/null | grep '^"BM_BulkCopper20keV')
    # name,iterations,real_time,cpu_time,time_unit,...: CPU milliseconds per iteration.
    echo "$out" | awk -F, '{ printf "%.4f\n", $4 / 1000.0 }'
}
run_console() {
    local dir=$1/paired-console
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$1/quillon_console" "$dir/"
    ln -s "$1/data" "$dir/data"
    cp "$source_dir"/examples/bulk_cu_20kev.* "$dir/"
    sed -i "s/^ElectronNbr=.*/ElectronNbr=$electrons/" "$dir/bulk_cu_20kev.par"
    (cd "$dir" && taskset -c "$core" /usr/bin/time -f "%U %S" -o time.txt ./quillon_console bulk_cu_20kev.sim \
        >/dev/null 2>stderr.txt) || { echo "paired_compare: the run failed in $dir" >&2; exit 1; }
    awk '{ printf "%.4f\n", $1 + $2 }' "$dir/time.txt"
}

echo "paired_compare: $mode, old $hash against the current tree ($(git -C "$source_dir" rev-parse --short HEAD)$(
    git -C "$source_dir" diff --quiet HEAD || echo ' + changes')), core $core, $pairs pairs"
ratios=()
for ((i = 1; i <= pairs; ++i)); do
    old=$("run_$mode" "$old_build")
    new=$("run_$mode" "$new_build")
    ratio=$(awk -v o="$old" -v n="$new" 'BEGIN { printf "%.3f", o / n }')
    ratios+=("$ratio")
    printf "pair %d: old %s s, new %s s, ratio %s (load %s)\n" "$i" "$old" "$new" "$ratio" \
        "$(cut -d' ' -f1-3 /proc/loadavg)"
done
printf "%s\n" "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END {
    m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "median ratio old/new: %.3f (min %.3f, max %.3f)\n", m, r[1], r[NR] }'
