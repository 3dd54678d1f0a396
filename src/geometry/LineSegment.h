#pragma once
#include <cstdint>

#include "geometry/stcPoint.h"

// One stretch of a line: either one volume's crossing by a line (the region index is then not
// touched) or one of the region tree's ordered stretches along a line. Distances are measured from
// the line's origin, in angstrom.
struct LineSegment {
    std::int32_t regionIndex = 0;
    double entryDistance = 0.0;
    double exitDistance = 0.0;
    stcPoint entryPoint;
    stcPoint exitPoint;
};
