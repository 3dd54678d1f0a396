#pragma once
#include "geometry/stcPoint.h"

// Two angles (rad) with their cosines and sines: the beam's tilt and rotation, the detector's angle
// to the specimen normal and its azimuth.
struct AnglePair {
    double first = 0.0;
    double second = 0.0;
    double cosFirst = 0.0;
    double sinFirst = 0.0;
    double cosSecond = 0.0;
    double sinSecond = 0.0;
};

// Recomputes the cosines and sines of the pair from its two angles; returns the pair.
AnglePair& updateAngleCosines(AnglePair& angles);
// A pair of the two angles with their cosines and sines.
AnglePair makeAnglePair(double first, double second);

// out = Rz(angles[1]) Ry(angles[0]) in, normalised, with components below 1e-14 in magnitude set to 0.
// Returns out. `out` and `in` may be the same object.
stcPoint& rotateVectorByAngles(stcPoint& out, const double angles[2], const stcPoint& in);
// The same with the pair's two angles (its cosines and sines are not read).
stcPoint& rotateVectorByAngles(stcPoint& out, const AnglePair& angles, const stcPoint& in);
// The same rotation for a position: neither normalised nor cleared of small components, since its
// length is a distance that the rotation must keep.
stcPoint rotatePointByAngles(const AnglePair& angles, const stcPoint& in);
// The same rotation from the pair's cosines and sines as they stand (see updateAngleCosines): for
// many points, with the four trigonometric values computed once.
stcPoint rotatePointByCosines(const AnglePair& angles, const stcPoint& in);
