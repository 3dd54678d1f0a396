#pragma once
// How the Specimen Settings dialog shares a region's mass among its elements: every element alike when
// one is added, or the selected elements alike in what the others leave.
#include <vector>

class Region;

// Each of the region's n atoms gets a mass fraction of 1/n; a region without atoms is left as it is.
void setEqualMassFractions(Region& region);

// The atoms at `rows` (the list's selected rows: a row past the region's atoms, as the empty row that
// takes a new element, is passed over) share alike what the other atoms leave: each gets (1 - the sum
// of the others' fractions, or 0 when they hold 1 or more) / the number selected. Returns the indexes of the
// atoms changed, in order; none, with the region untouched, when no atom is selected.
std::vector<int> shareRemainderAmongSelected(Region& region, const std::vector<int>& rows);
