#pragma once
#include "geometry/stcLine.h"
#include "geometry/stcPoint.h"

// Crossing of the line O + t D (t >= 0) with the plane through `planePoint` with normal `normal`.
// Returns -1 when the line lies in the plane (t = 0, hit = O), 0 when there is no usable crossing
// (parallel, behind the origin, or beyond maxLength), 1 with t and hit set otherwise. A maxLength
// below 0 means unbounded. t is a distance only for a unit direction. t and hit may be written
// even when the result is 0.
int intersectLinePlane(const stcPoint& normal, const stcPoint& planePoint, const stcPoint& origin,
                       const stcPoint& direction, double maxLength, double& t, stcPoint& hit);

// Exact tests, no tolerance.
bool planeContainsPoint(const stcPoint& normal, const stcPoint& planePoint, const stcPoint& q);
bool planeContainsLine(const stcPoint& normal, const stcPoint& planePoint, const stcPoint& lineOrigin,
                       const stcPoint& lineDirection);
// Opposite normals do not make the same plane.
bool planesCoincide(const stcPoint& normal, const stcPoint& point, const stcPoint& otherNormal,
                    const stcPoint& otherPoint);

class stcPlane {
  public:
    stcPoint normal{0.0, 0.0, 1.0};
    stcPoint point;  // any point of the plane

    stcPlane() = default;
    stcPlane(const stcPoint& planeNormal, const stcPoint& planePoint)
        : normal(planeNormal), point(planePoint) {}
    stcPlane(const stcPlane&) = default;
    stcPlane& operator=(const stcPlane&) = default;
    virtual ~stcPlane() = default;

    virtual void set(const stcPoint& planeNormal, const stcPoint& planePoint);
    virtual void copy(const stcPlane& other);
    virtual bool isSamePlane(const stcPlane& other) const;
    // The line's length is not used.
    virtual bool containsLine(const stcLine& line) const;
    virtual bool containsPoint(const stcPoint& q) const;
};
