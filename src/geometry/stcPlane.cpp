/*
 * Plane tests as free functions on a normal and a point, which stcPlane's methods call with its
 * own two fields. intersectLinePlane solves normal·(origin + t·direction − planePoint) = 0 for t.
 * The containment and coincidence tests compare dot products exactly with 0 or 1, so they hold
 * only where the arithmetic cancels exactly.
 */
#include "geometry/stcPlane.h"

int intersectLinePlane(const stcPoint& normal, const stcPoint& planePoint, const stcPoint& origin,
                       const stcPoint& direction, double maxLength, double& t, stcPoint& hit) {
    // num is normal·(planePoint − origin) and den is normal·direction, so t = num/den; e.g. normal
    // (0,0,1), planePoint (0,0,3), origin 0 and direction (0,0,1) give t = 3 and hit (0,0,3).
    const double num = dotProduct(normal, planePoint - origin);
    t = num;
    hit = origin;
    const double den = dotProduct(normal, direction);
    // A zero den means the direction is parallel to the plane, and the line lies in it only when
    // num is also 0.
    if (den == 0.0) {
        if (num == 0.0) {
            t = 0.0;
            return -1;
        }
        return 0;
    }
    t = num / den;
    // The negated comparison rejects a NaN t as well as a negative one.
    if (!(t >= 0.0)) return 0;
    if (maxLength >= 0.0 && t > maxLength) return 0;
    hit = origin + t * direction;
    return 1;
}

bool planeContainsPoint(const stcPoint& normal, const stcPoint& planePoint, const stcPoint& q) {
    stcPoint d = planePoint - q;
    // normalize leaves a zero difference as it is, so q equal to planePoint gives a dot product of
    // 0 and counts as contained.
    d.normalize();
    return dotProduct(normal, d) == 0.0;
}

bool planeContainsLine(const stcPoint& normal, const stcPoint& planePoint, const stcPoint& lineOrigin,
                       const stcPoint& lineDirection) {
    if (dotProduct(normal, lineDirection) != 0.0) return false;
    return dotProduct(normal, planePoint - lineOrigin) == 0.0;
}

bool planesCoincide(const stcPoint& normal, const stcPoint& point, const stcPoint& otherNormal,
                    const stcPoint& otherPoint) {
    // For unit normals, the dot product is exactly 1.0 only when the normals agree; a point of the
    // other plane then decides.
    if (dotProduct(otherNormal, normal) != 1.0) return false;
    return planeContainsPoint(normal, point, otherPoint);
}

void stcPlane::set(const stcPoint& planeNormal, const stcPoint& planePoint) {
    normal = planeNormal;
    point = planePoint;
}

void stcPlane::copy(const stcPlane& other) {
    set(other.normal, other.point);
}

bool stcPlane::isSamePlane(const stcPlane& other) const {
    return planesCoincide(normal, point, other.normal, other.point);
}

bool stcPlane::containsLine(const stcLine& line) const {
    return planeContainsLine(normal, point, line.origin, line.direction);
}

bool stcPlane::containsPoint(const stcPoint& q) const {
    return planeContainsPoint(normal, point, q);
}
