/*
 * Rotates vectors by Rz(second)·Ry(first), taking the angles either as plain values, with cosine
 * and sine computed on each call, or from the cosines and sines an AnglePair caches through
 * updateAngleCosines. Rotated directions are then normalised and cleared of rounding residue,
 * while positions are returned exactly as rotated.
 */
#include "geometry/AnglePair.h"

#include <cmath>

namespace {

// Rz(second) Ry(first) v from the angles' cosines and sines.
stcPoint rotate(double c0, double s0, double c1, double s1, const stcPoint& v) {
    // Rows of the product Rz·Ry; e.g. first = pi/2, second = 0 (c0 ≈ 0, s0 = 1, c1 = 1, s1 = 0)
    // turns (1, 0, 0) into about (0, 0, -1).
    return {c1 * c0 * v.x - s1 * v.y + c1 * s0 * v.z, s1 * c0 * v.x + c1 * v.y + s1 * s0 * v.z,
            -s0 * v.x + c0 * v.z};
}

stcPoint rotate(double first, double second, const stcPoint& v) {
    return rotate(std::cos(first), std::sin(first), std::cos(second), std::sin(second), v);
}

}  // namespace

AnglePair& updateAngleCosines(AnglePair& angles) {
    angles.cosFirst = std::cos(angles.first);
    angles.sinFirst = std::sin(angles.first);
    angles.cosSecond = std::cos(angles.second);
    angles.sinSecond = std::sin(angles.second);
    return angles;
}

AnglePair makeAnglePair(double first, double second) {
    AnglePair angles;
    angles.first = first;
    angles.second = second;
    return updateAngleCosines(angles);
}

stcPoint& rotateVectorByAngles(stcPoint& out, const double angles[2], const stcPoint& in) {
    // rotate returns a new value before out is assigned, so out may alias in; clearing follows
    // normalisation so the 1e-14 cut applies to unit-length components.
    out = rotate(angles[0], angles[1], in);
    out.normalize();
    clearTinyComponents(out);
    return out;
}

stcPoint& rotateVectorByAngles(stcPoint& out, const AnglePair& angles, const stcPoint& in) {
    const double pair[2] = {angles.first, angles.second};
    return rotateVectorByAngles(out, pair, in);
}

stcPoint rotatePointByAngles(const AnglePair& angles, const stcPoint& in) {
    return rotate(angles.first, angles.second, in);
}

stcPoint rotatePointByCosines(const AnglePair& angles, const stcPoint& in) {
    return rotate(angles.cosFirst, angles.sinFirst, angles.cosSecond, angles.sinSecond, in);
}
