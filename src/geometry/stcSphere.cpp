/*
 * Sphere tests and line crossings as free functions on a centre and a radius, which stcSphere's
 * methods call with its own fields. Point tests compare squared distances with radius² and need no
 * square root. Line tests split centre − origin into a part along the direction and a
 * perpendicular part, which presumes a unit direction.
 */
#include "geometry/stcSphere.h"

#include <cmath>
#include <utility>

namespace {
bool isPointInSphere(const stcPoint& p, const stcPoint& centre, double radius) {
    return squaredLength(p - centre) <= radius * radius;
}
}  // namespace

bool isLineInSphere(const stcPoint& centre, double radius, const stcPoint& origin, const stcPoint& direction,
                    double length) {
    // A convex body holds a segment exactly when it holds both ends, so only the origin and the
    // far end are tested.
    if (length < 0.0) return false;
    return isPointInSphere(origin, centre, radius) &&
           isPointInSphere(origin + length * direction, centre, radius);
}

bool sphereIntersectsLine(const stcPoint& centre, double radius, const stcPoint& origin,
                          const stcPoint& direction, double length) {
    const double r2 = radius * radius;
    // Endpoints are tested only for a positive length; otherwise only the perpendicular distance
    // decides.
    if (length > 0.0) {
        if (squaredLength(origin - centre) <= r2) return true;
        if (squaredLength(origin + length * direction - centre) <= r2) return true;
    }
    const stcPoint w = centre - origin;
    // w minus its projection on direction is the perpendicular from the line to the centre.
    return squaredLength(w - dotProduct(w, direction) * direction) <= r2;
}

bool sphereIntersectsPlane(const stcPoint& centre, double radius, const stcPoint& normal,
                           const stcPoint& planePoint) {
    double t;
    stcPoint hit;
    // The normal is cast from the centre both ways, limited to radius. For example, with centre 0,
    // radius 2 and plane z = −1 with normal (0,0,1), the first cast gives t = −1 and fails, and
    // the second gives t = 1 ≤ 2.
    if (intersectLinePlane(normal, planePoint, centre, normal, radius, t, hit) != 0) return true;
    return intersectLinePlane(normal, planePoint, centre, -normal, radius, t, hit) != 0;
}

int intersectLineSphere(const stcPoint& centre, double radius, const stcPoint& origin,
                        const stcPoint& direction, double length, double t[2], stcPoint p[2]) {
    const stcPoint w = centre - origin;
    const double s = dotProduct(w, direction);
    const stcPoint q = w - s * direction;
    // a is the squared half-chord; when it is negative, the line misses. foot is the line's
    // closest point to the centre, and the crossings lie k before and after it.
    const double a = radius * radius - squaredLength(q);
    if (a < 0.0) return 0;
    const stcPoint foot = centre - q;
    const double k = std::sqrt(a);
    const double l2 = length * length;

    p[0] = foot - k * direction;
    const double e0 = squaredLength(p[0] - origin);
    // t holds squared distances, compared with length², until a crossing proves valid.
    t[0] = e0;
    const bool ahead0 = dotProduct(p[0] - origin, direction) >= 0.0;
    if (a == 0.0) {
        if ((length > 0.0 && e0 > l2) || !ahead0) return 0;
        t[0] = std::sqrt(e0);
        return 1;
    }
    // For example, with centre (0,0,5), r = 1, origin 0, direction (0,0,1) and length 0, the
    // crossings are at z = 4 and z = 6, giving result 2 and t = {4, 6}; with length 5, z = 6 drops
    // out (36 > 25).
    const bool valid0 = ahead0 && (length <= 0.0 || e0 <= l2);
    if (valid0) t[0] = std::sqrt(e0);

    p[1] = foot + k * direction;
    const double e1 = squaredLength(p[1] - origin);
    t[1] = e1;
    const bool valid1 = dotProduct(p[1] - origin, direction) >= 0.0 && (length <= 0.0 || e1 <= l2);
    if (valid1) t[1] = std::sqrt(e1);

    if (valid0 && valid1) {
        if (t[1] < t[0]) {
            std::swap(t[0], t[1]);
            std::swap(p[0], p[1]);
        }
        return 2;
    }
    // A lone valid second crossing moves into slot 0.
    if (valid1) {
        std::swap(t[0], t[1]);
        std::swap(p[0], p[1]);
        return 1;
    }
    return valid0 ? 1 : 0;
}

bool stcSphere::containsLine(const stcLine& line) const {
    return isLineInSphere(centre, radius, line.origin, line.direction, line.length);
}

bool stcSphere::containsPoint(const stcPoint& p) const {
    return isPointInSphere(p, centre, radius);
}

bool stcSphere::intersectsPlane(const stcPlane& plane) const {
    return sphereIntersectsPlane(centre, radius, plane.normal, plane.point);
}

bool stcSphere::intersectsLine(const stcLine& line) const {
    return sphereIntersectsLine(centre, radius, line.origin, line.direction, line.length);
}

int stcSphere::intersectLine(const stcLine& line, LineSegment& segment) const {
    return recordCrossings(*this, line, segment);
}

int stcSphere::computeLineIntersections(const stcLine& line, double distances[2], stcPoint points[2]) const {
    return intersectLineSphere(centre, radius, line.origin, line.direction, line.length, distances, points);
}

bool stcSphere::getBoundingBox(stcPoint& min, stcPoint& max) const {
    min = {centre.x - radius, centre.y - radius, centre.z - radius};
    max = {centre.x + radius, centre.y + radius, centre.z + radius};
    return true;
}

double stcSphere::getBoundingRadius() const {
    return radius;
}

stcPoint stcSphere::getCenter() const {
    return centre;
}

double stcSphere::getSurfaceArea() const {
    return radius * radius * 12.566370614359172;
}

double stcSphere::getVolume() const {
    return radius * radius * radius * 4.1887902047863905;
}
