#pragma once
// How the Specimen Settings dialog shares a region's mass among its elements: every element alike when
// one is added, or the selected elements alike in what the others leave.
#include <vector>

class Region;

// Each of the region's n atoms gets a mass fraction of 1/n; a region without atoms is left as it is.
void setEqualMassFractions(Region& region);

struct RemainderShare {
    std::vector<int> changed;  // the indexes of the atoms given the share, in order
    // Atoms were selected, but what the others leave makes no mass fraction the specimen file takes:
    // the region is left as it was.
    bool nothingLeft = false;
    double others = 0.0;  // the sum of the fractions of the atoms not selected
};

// The atoms at `rows` (the list's selected rows: a row past the region's atoms, as the empty row that
// takes a new element, is passed over) share alike what the other atoms leave: each gets (1 - the sum
// of the others' fractions) / the number selected, when that is a fraction the specimen file takes.
// Nothing changes when no atom is selected, or when nothing is left to share (nothingLeft).
RemainderShare shareRemainderAmongSelected(Region& region, const std::vector<int>& rows);
