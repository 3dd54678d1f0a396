#pragma once
#include "geometry/stcPoint.h"

// The angles of one elastic collision, filled by the region's collision sampling.
struct ScatteringAngles {
    double theta = 0.0;  // polar angle, rad
    double phi = 0.0;    // azimuthal angle, rad
    double cosTheta = 1.0;
    double sinTheta = 0.0;
    double cosPhi = 1.0;
    double sinPhi = 0.0;

    // Turns `direction` (unit) in place by theta about a frame built around the y axis, azimuth phi.
    // Components below 1e-14 in magnitude come out as 0; the result is not renormalised.
    void rotateDirection(stcPoint& direction) const;
};
