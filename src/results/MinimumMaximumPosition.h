#pragma once
// The extremes that one trajectory reached, in the specimen frame and in the beam frame (angstrom).
// They start at 0, so they always include the origin.
#include "geometry/stcPoint.h"

class MinimumMaximumPosition {
  public:
    MinimumMaximumPosition() = default;
    MinimumMaximumPosition(const MinimumMaximumPosition&) = default;
    MinimumMaximumPosition& operator=(const MinimumMaximumPosition&) = default;
    virtual ~MinimumMaximumPosition() = default;

    // Lowers the minima and raises the maxima of each frame to take in the point.
    void include(const stcPoint& specimenPosition_A, const stcPoint& beamPosition_A);

    stcPoint specimenMinimum_A;
    stcPoint specimenMaximum_A;
    stcPoint beamMinimum_A;
    stcPoint beamMaximum_A;
};
