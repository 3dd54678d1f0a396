#!/usr/bin/env bash
# Prints the headline figures of a finished run from its result files: headline.sh <folder/BaseFileName>
set -euo pipefail
base=$1
value() { sed -n "s/^ *$1 *= *//p" "${base}_ElectronResults.dat"; }
echo "Electrons simulated:          $(value 'Total simulated electrons')"
echo "Backscattering coefficient:   $(value 'Backscattering coefficient')"
echo "Absorbed energy ratio:        $(value 'Absorbed energy ratio per electron')"
# The line with the largest emitted intensity (photons per electron and steradian).
awk -F', *' 'NR > 1 && $8 + 0 > best { best = $8 + 0; name = $4; sub(/ +$/, "", name)
                                       line = "Z=" $3 " " name " (" $5 " keV): " $8 }
             END { print "Strongest line, emitted:      " (line == "" ? "none" : line " photons/e/sr") }' \
    "${base}_XrayIntensities.csv"
