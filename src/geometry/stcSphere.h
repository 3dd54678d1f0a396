#pragma once
#include "geometry/stcVolumeConvex.h"

// Sphere routines; distances along the line are Euclidean lengths from its origin.
bool isLineInSphere(const stcPoint& centre, double radius, const stcPoint& origin, const stcPoint& direction,
                    double length);
// True when the segment reaches into the sphere or, for any length, when the infinite line passes within
// the radius of the centre (the position of the closest point along a bounded segment is not tested).
bool sphereIntersectsLine(const stcPoint& centre, double radius, const stcPoint& origin,
                          const stcPoint& direction, double length);
// True when the plane lies within the radius of the centre on either side (unit normal).
bool sphereIntersectsPlane(const stcPoint& centre, double radius, const stcPoint& normal,
                           const stcPoint& planePoint);
// Crossings with the sphere's surface, 0, 1 or 2 in ascending distance; a tangent line gives 1.
int intersectLineSphere(const stcPoint& centre, double radius, const stcPoint& origin,
                        const stcPoint& direction, double length, double t[2], stcPoint p[2]);

class stcSphere : public stcVolumeConvex {
  public:
    stcPoint centre;
    double radius = 0.0;  // angstrom

    stcSphere() = default;
    stcSphere(const stcPoint& sphereCentre, double sphereRadius)
        : centre(sphereCentre), radius(sphereRadius) {}
    stcSphere(const stcSphere&) = default;
    stcSphere& operator=(const stcSphere&) = default;

    bool containsLine(const stcLine& line) const override;
    bool containsPoint(const stcPoint& p) const override;
    bool intersectsPlane(const stcPlane& plane) const override;
    bool intersectsLine(const stcLine& line) const override;
    int intersectLine(const stcLine& line, LineSegment& segment) const override;
    int computeLineIntersections(const stcLine& line, double distances[2], stcPoint points[2]) const override;
    bool getBoundingBox(stcPoint& min, stcPoint& max) const override;
    double getBoundingRadius() const override;
    stcPoint getCenter() const override;
    double getSurfaceArea() const override;
    double getVolume() const override;
};
