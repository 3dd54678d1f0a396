/*
 * Answers point and segment membership with exact comparisons: a point is on the line when its
 * unit offset from the origin dots with the direction to exactly 1 or -1, and a segment is held
 * when its direction is exactly parallel or antiparallel and both its ends are on the line.
 */
#include "geometry/stcLine.h"

#include <cmath>

#include "geometry/stcVolumeConvex.h"

void stcLine::set(const stcPoint& lineOrigin, const stcPoint& lineDirection, double lineLength) {
    origin = lineOrigin;
    direction = lineDirection;
    length = lineLength;
}

void stcLine::copy(const stcLine& other) {
    set(other.origin, other.direction, other.length);
}

bool stcLine::getEndPoint(stcPoint& end) const {
    if (length <= 0.0) return false;
    end = computeEndPoint();
    return true;
}

stcPoint stcLine::computeEndPoint() const {
    return origin + length * direction;
}

bool stcLine::containsLine(const stcLine& other) const {
    return containsSegment(other.origin, other.direction, other.length);
}

bool stcLine::containsSegment(const stcPoint& otherOrigin, const stcPoint& otherDirection,
                              double otherLength) const {
    // A bounded line cannot hold an unbounded one; an unbounded line may hold either.
    if (length > 0.0 && otherLength <= 0.0) return false;
    const double c = dotProduct(otherDirection, direction);
    if (c != 1.0 && c != -1.0) return false;
    if (!containsPoint(otherOrigin)) return false;
    if (length <= 0.0) return true;
    return containsPoint(otherOrigin + otherLength * otherDirection);
}

bool stcLine::containsPoint(const stcPoint& q) const {
    const stcPoint d = q - origin;
    // Returning here also keeps the normalisation below from dividing by a zero norm.
    if (d.x == 0.0 && d.y == 0.0 && d.z == 0.0) return true;
    const double squared = squaredLength(d);
    const double n = std::sqrt(squared);
    const stcPoint u{d.x / n, d.y / n, d.z / n};
    const double c = dotProduct(direction, u);
    if (c != 1.0 && c != -1.0) return false;
    // An unbounded line takes both senses; a bounded one only the forward side up to length: for
    // length 5 along (1,0,0), the point (3,0,0) gives c 1 and 9 <= 25, while (-3,0,0) gives c -1
    // and is refused.
    if (length <= 0.0) return true;
    if (c == -1.0) return false;
    return squared <= length * length;
}

int stcLine::intersectVolume(const stcVolumeConvex& volume, LineSegment& segment) const {
    return volume.intersectLine(*this, segment);
}

bool stcLine::liesOn(const stcPoint& otherOrigin, const stcPoint& otherDirection, double otherLength) const {
    // The temporary is a plain stcLine, so the line test applies even when this object is a
    // cylinder.
    const stcLine other(otherOrigin, otherDirection, otherLength);
    return other.containsSegment(origin, direction, length);
}

double squaredLineDistance(const stcPoint& originA, const stcPoint& directionA, const stcPoint& originB,
                           const stcPoint& directionB) {
    const stcPoint c = crossProduct(directionB, directionA);
    const stcPoint d = originB - originA;
    // Example: the x axis and the y direction through (0,0,2) give c (0,0,-1), v -2 and a result
    // of 4.
    if (c.x != 0.0 || c.y != 0.0 || c.z != 0.0) {
        const double v = dotProduct(c, d);
        return v * v;
    }
    return squaredLength(crossProduct(directionB, d));
}
