/*
 * Binary-searches the Z-sorted rows for the element's first row, then walks on while Z matches. An
 * absent element gives begin equal to end.
 */
#include "models/xray/HeinrichStandIns.h"

#include <algorithm>

HeinrichStandInRows findHeinrichStandIns(const HeinrichStandIn* table, int count, int atomicNumber) {
    const auto byElement = [](const HeinrichStandIn& row, int z) { return row.atomicNumber < z; };
    const HeinrichStandIn* first = std::lower_bound(table, table + count, atomicNumber, byElement);
    const HeinrichStandIn* last = first;
    while (last != table + count && last->atomicNumber == atomicNumber) ++last;
    return {first, last};
}
