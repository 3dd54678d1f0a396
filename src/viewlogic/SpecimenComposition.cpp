/*
 * Rewrites a region's mass fractions in place, in one of two ways. setEqualMassFractions gives
 * every atom the same share. shareRemainderAmongSelected lets the selected rows split whatever the
 * unselected atoms leave, and it writes nothing until the share passes the specimen file's range
 * check. The returned RemainderShare reports the indexes written, the sum held by the unselected
 * atoms, and whether the share was refused.
 */
#include "viewlogic/SpecimenComposition.h"

#include <cstddef>

#include "geometry/Region.h"
#include "results/SpecimenParameters.h"

// For 4 atoms each gets 0.25; with no atoms the loop body never runs, so 1.0 / 0 is never
// evaluated.
void setEqualMassFractions(Region& region) {
    const int n = region.getNumberOfAtoms();
    for (int i = 0; i < n; ++i) region.getAtom(i).setMassFraction(1.0 / n);
}

RemainderShare shareRemainderAmongSelected(Region& region, const std::vector<int>& rows) {
    const int atoms = region.getNumberOfAtoms();
    std::vector<bool> selected(static_cast<size_t>(atoms), false);
    int n = 0;
    for (int row : rows) {
        // Duplicate and out-of-range rows count once or not at all: rows {1, 1, 5} in a 3-atom
        // region select only atom 1, so n is 1.
        if (row >= 0 && row < atoms && !selected[static_cast<size_t>(row)]) {
            selected[static_cast<size_t>(row)] = true;
            ++n;
        }
    }
    RemainderShare share;
    // Returning here leaves others at 0 and nothingLeft false, which tells the caller that no row
    // was selected, as opposed to a refused share.
    if (n == 0) return share;
    for (int i = 0; i < atoms; ++i)
        if (!selected[static_cast<size_t>(i)]) share.others += region.getAtom(i).getMassFraction();
    // When the others already hold the whole mass, a share of 0 would leave elements that neither the
    // run nor the reader takes.
    const double fraction = (1.0 - share.others) / n;
    // The check comes before any write, so a refused share leaves every atom untouched. Example:
    // others hold 0.7 and two atoms are selected, so each gets 0.15.
    if (!SpecimenParameters::kMassFractionRange.contains(fraction)) {
        share.nothingLeft = true;
        return share;
    }
    for (int i = 0; i < atoms; ++i) {
        if (!selected[static_cast<size_t>(i)]) continue;
        region.getAtom(i).setMassFraction(fraction);
        share.changed.push_back(i);
    }
    return share;
}
