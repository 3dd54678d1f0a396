#include "geometry/AnglePair.h"

#include <cmath>

stcPoint& rotateVectorByAngles(stcPoint& out, const double angles[2], const stcPoint& in) {
    const double c0 = std::cos(angles[0]);
    const double s0 = std::sin(angles[0]);
    const double c1 = std::cos(angles[1]);
    const double s1 = std::sin(angles[1]);
    const stcPoint v = in;
    out.x = c1 * c0 * v.x - s1 * v.y + c1 * s0 * v.z;
    out.y = s1 * c0 * v.x + c1 * v.y + s1 * s0 * v.z;
    out.z = -s0 * v.x + c0 * v.z;
    out.normalize();
    clearTinyComponents(out);
    return out;
}

stcPoint& rotateVectorByAngles(stcPoint& out, const AnglePair& angles, const stcPoint& in) {
    const double pair[2] = {angles.first, angles.second};
    return rotateVectorByAngles(out, pair, in);
}
