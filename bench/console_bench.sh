#!/bin/sh
# Whole-process speed of quillon_console: the bundled bulk Cu 20 keV example with 1000 electrons,
# from start-up to the last result file. Prints electrons per second and the peak resident memory.
# Usage: bench/console_bench.sh [build folder] [electrons]
set -eu

build=${1:-build}
electrons=${2:-1000}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
timer=/usr/bin/time

[ -x "$build/quillon_console" ] || { echo "console_bench: $build/quillon_console not built" >&2; exit 1; }
[ -x "$timer" ] || { echo "console_bench: $timer missing (Debian package 'time'; make deps)" >&2; exit 1; }

# The program works in its own folder: a private copy keeps the results out of the build folder.
run_dir=$build/bench-console
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp "$build/quillon_console" "$run_dir/"
ln -s "$build/data" "$run_dir/data"
cp "$source_dir"/examples/bulk_cu_20kev.* "$run_dir/"
sed -i "s/^ElectronNbr=.*/ElectronNbr=$electrons/" "$run_dir/bulk_cu_20kev.par"
grep -q "^ElectronNbr=$electrons\$" "$run_dir/bulk_cu_20kev.par"

"$timer" -v -o "$run_dir/time.txt" "$run_dir/quillon_console" bulk_cu_20kev.sim >"$run_dir/stdout.txt" 2>"$run_dir/stderr.txt" || {
    echo "console_bench: the run failed:" >&2
    cat "$run_dir/stderr.txt" >&2
    exit 1
}

awk -v electrons="$electrons" '
    /Elapsed \(wall clock\) time/ {
        n = split($NF, part, ":")
        wall = 0
        for (i = 1; i <= n; ++i) wall = wall * 60 + part[i]
    }
    /User time \(seconds\)/ { user = $NF }
    /System time \(seconds\)/ { sys = $NF }
    /Maximum resident set size \(kbytes\)/ { rss = $NF }
    END {
        if (wall <= 0 || rss == "") { print "console_bench: no figures from /usr/bin/time" > "/dev/stderr"; exit 1 }
        printf "quillon_console, bulk Cu 20 keV, %d electrons (whole process)\n", electrons
        printf "  wall %.2f s (user %.2f s, system %.2f s)\n", wall, user, sys
        printf "  %.0f electrons/s (%.0f per CPU second)\n", electrons / wall, electrons / (user + sys)
        printf "  peak memory (max RSS) %.1f MiB\n", rss / 1024
    }' "$run_dir/time.txt"
