#include "viewlogic/SpecimenComposition.h"

#include <algorithm>
#include <cstddef>

#include "geometry/Region.h"

void setEqualMassFractions(Region& region) {
    const int n = region.getNumberOfAtoms();
    for (int i = 0; i < n; ++i) region.getAtom(i).setMassFraction(1.0 / n);
}

std::vector<int> shareRemainderAmongSelected(Region& region, const std::vector<int>& rows) {
    const int atoms = region.getNumberOfAtoms();
    std::vector<bool> selected(static_cast<size_t>(atoms), false);
    int n = 0;
    for (int row : rows) {
        if (row >= 0 && row < atoms) {
            selected[static_cast<size_t>(row)] = true;
            ++n;
        }
    }
    std::vector<int> changed;
    if (n == 0) return changed;
    double others = 0.0;
    for (int i = 0; i < atoms; ++i)
        if (!selected[static_cast<size_t>(i)]) others += region.getAtom(i).getMassFraction();
    // When the others already hold the whole mass, nothing is left: a negative fraction would give
    // negative number densities in the run.
    const double fraction = std::max(1.0 - others, 0.0) / n;
    for (int i = 0; i < atoms; ++i) {
        if (!selected[static_cast<size_t>(i)]) continue;
        region.getAtom(i).setMassFraction(fraction);
        changed.push_back(i);
    }
    return changed;
}
