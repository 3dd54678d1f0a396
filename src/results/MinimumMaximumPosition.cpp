/*
 * Widens two axis-aligned boxes, one per frame, to take in a point. Each coordinate is compared on
 * its own, so a box corner need not be a point that was actually reached.
 */
#include "results/MinimumMaximumPosition.h"

#include <algorithm>

namespace {

void widen(stcPoint& minimum, stcPoint& maximum, const stcPoint& p) {
    minimum.x = std::min(minimum.x, p.x);
    minimum.y = std::min(minimum.y, p.y);
    minimum.z = std::min(minimum.z, p.z);
    maximum.x = std::max(maximum.x, p.x);
    maximum.y = std::max(maximum.y, p.y);
    maximum.z = std::max(maximum.z, p.z);
}

}  // namespace

void MinimumMaximumPosition::include(const stcPoint& specimenPosition_A, const stcPoint& beamPosition_A) {
    widen(specimenMinimum_A, specimenMaximum_A, specimenPosition_A);
    widen(beamMinimum_A, beamMaximum_A, beamPosition_A);
}
