#pragma once
// Stand-in intervals of Heinrich's two schemes: where a scheme has no interval of its own (an
// absorption edge it lacks, or energies beyond those its laws describe), MAC = C * x^n with x the
// scheme's own wavelength variable, fitted to the Chantler table by tools/make_heinrich1966.py into
// HeinrichStandInTable.cpp. Rows are sorted by Z; an element's intervals do not overlap, and where
// none holds a photon energy the scheme's own interval does.
#include <limits>

struct HeinrichStandIn {
    int atomicNumber;
    double lower, upper;  // the interval's bounds in x (see each table)
    double C, n;
};

inline constexpr double kStandInOpenEnd = std::numeric_limits<double>::infinity();

// Heinrich 1966: x = lambda = 12.3779 / E in angstrom; an interval holds lower < lambda <= upper.
extern const HeinrichStandIn heinrich1966StandIns[];
extern const int heinrich1966StandInCount;

// Heinrich 1987: x = 12397 / e with e in eV; an interval holds lower <= e < upper (eV).
extern const HeinrichStandIn heinrich1987StandIns[];
extern const int heinrich1987StandInCount;

// The first row of element Z in `table` (`count` rows) and one past its last.
struct HeinrichStandInRows {
    const HeinrichStandIn* begin;
    const HeinrichStandIn* end;
};
HeinrichStandInRows findHeinrichStandIns(const HeinrichStandIn* table, int count, int atomicNumber);
