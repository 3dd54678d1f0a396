#include "geometry/ScatteringAngles.h"

#include <cmath>

void ScatteringAngles::rotateDirection(stcPoint& direction) const {
    if (theta == 0.0 && phi == 0.0) return;
    const double c = cosTheta;
    const double h = sinTheta * cosPhi;
    const double g = sinTheta * sinPhi;
    const double x = direction.x;
    const double y = direction.y;
    const double z = direction.z;
    const double f = x * x + z * z;
    if (f == 0.0) {
        // Along the y axis the frame below is undefined; x and z serve as the perpendicular pair. The
        // component along y keeps its sign so that the deflection is theta for either orientation.
        direction = {h, c * y, g};
    } else {
        const double w = std::sqrt(f);
        const double v = std::sqrt(x * x * y * y + f * f + y * y * z * z);
        if (z > 0.0) {
            direction.x = c * x + g * x * y / v + h * z / w;
            direction.y = c * y - g * w * w / v;
            direction.z = c * z + g * y * z / v - h * x / w;
        } else {
            // The perpendicular frame turned by pi about the old direction.
            direction.x = c * x - g * x * y / v - h * z / w;
            direction.y = c * y + g * w * w / v;
            direction.z = c * z - g * y * z / v + h * x / w;
        }
    }
    clearTinyComponents(direction);
}
