/*
 * Groups a specimen's atoms by element symbol, and turns a stored (region, atom) slot back into an
 * atom. groupAtomsByElement walks regions in order and, inside each region, atoms in order,
 * appending each slot to the group of its symbol. findAtom checks both indexes against the
 * specimen it is given and returns null when either lies outside it.
 */
#include "viewlogic/SpecimenElements.h"

#include <algorithm>

#include "results/Specimen.h"

const Atom* ElementAtoms::findAtom(const Specimen& specimen, const AtomSlot& slot) {
    // Both bounds are checked against the specimen given, not the one grouped, so a slot taken
    // from an older specimen resolves to null instead of an index past the end.
    if (slot.region < 0 || slot.region >= specimen.getNumberOfRegions()) return nullptr;
    const Region& region = specimen.getRegion(slot.region);
    if (slot.atom < 0 || slot.atom >= region.getNumberOfAtoms()) return nullptr;
    return &region.getAtom(slot.atom);
}

std::vector<ElementAtoms> groupAtomsByElement(const Specimen& specimen) {
    std::vector<ElementAtoms> groups;
    for (int r = 0; r < specimen.getNumberOfRegions(); ++r) {
        const Region& region = specimen.getRegion(r);
        for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
            const AtomData& data = region.getAtom(a).getAtomData();
            // A linear search over the groups found so far; only the symbol decides membership, so
            // atoms of one symbol with differing names join the first group, which keeps the first
            // atom's name.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const ElementAtoms& g) { return g.symbol == data.getSymbol(); });
            if (group == groups.end()) {
                groups.emplace_back();
                // Re-pointed after emplace_back, because growing the vector can invalidate the
                // iterator that find_if returned.
                group = groups.end() - 1;
                group->name = data.getName();
                group->symbol = data.getSymbol();
            }
            // Example: regions [Cu, Ni] and [Ni] give Cu {(0,0)} and then Ni {(0,1), (1,0)}.
            group->atoms.push_back({r, a});
        }
    }
    return groups;
}
