#pragma once
// The specimen's atoms grouped by element, as the map and SNR stores list them: one group per
// distinct element symbol, in the order in which regions and atoms first hold it. The atoms are kept
// as (region, atom) indexes and resolved against the run's specimen when a run is read, so that a
// specimen read since cannot leave a group pointing at deleted atoms.
#include <string>
#include <vector>

class Atom;
class Specimen;

struct ElementAtoms {
    struct AtomSlot {
        int region = 0;
        int atom = 0;
    };
    std::string name;    // the element's name, as the lists and titles show it
    std::string symbol;  // atoms of the same symbol share the group
    std::vector<AtomSlot> atoms;

    // The atom of `slot` in `specimen`; none where the specimen holds no such atom.
    static const Atom* findAtom(const Specimen& specimen, const AtomSlot& slot);
};

std::vector<ElementAtoms> groupAtomsByElement(const Specimen& specimen);
