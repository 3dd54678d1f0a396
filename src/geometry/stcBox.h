#pragma once
#include "geometry/stcVolumeConvex.h"

// Box routines; the box's faces are parallel to the coordinate planes, corners `min` and `max`.
bool isPointInBox(const stcPoint& p, const stcPoint& min, const stcPoint& max);
bool isLineInBox(const stcPoint& min, const stcPoint& max, const stcPoint& origin, const stcPoint& direction,
                 double length);
// True when the line, within its length, reaches the plane of any face, wherever on that plane.
bool boxIntersectsLine(const stcPoint& min, const stcPoint& max, const stcPoint& origin,
                       const stcPoint& direction, double length);
// True when the plane meets one of the twelve edges.
bool boxIntersectsPlane(const stcPoint& min, const stcPoint& max, const stcPoint& normal,
                        const stcPoint& planePoint);
// Crossings with the faces, 0, 1 or 2 in ascending distance, within the line's length (a length below 0
// is unbounded, 0 accepts only the origin). A hit on an edge or corner counts once for the two or three
// faces that meet there; a line that only touches the box gives its touching point twice.
int intersectLineBox(const stcPoint& min, const stcPoint& max, const stcPoint& origin,
                     const stcPoint& direction, double length, double t[2], stcPoint p[2]);

class stcBox : public stcVolumeConvex {
  public:
    stcPoint min;                 // lower corner
    stcPoint max{1.0, 1.0, 1.0};  // upper corner

    stcBox() = default;
    stcBox(const stcPoint& lower, const stcPoint& upper) : min(lower), max(upper) {}
    stcBox(const stcBox&) = default;
    stcBox& operator=(const stcBox&) = default;

    bool containsLine(const stcLine& line) const override;
    bool containsPoint(const stcPoint& p) const override;
    bool intersectsPlane(const stcPlane& plane) const override;
    bool intersectsLine(const stcLine& line) const override;
    int intersectLine(const stcLine& line, LineSegment& segment) const override;
    int computeLineIntersections(const stcLine& line, double distances[2], stcPoint points[2]) const override;
    bool getBoundingBox(stcPoint& lower, stcPoint& upper) const override;
    double getBoundingRadius() const override;
    stcPoint getCenter() const override;
    double getSurfaceArea() const override;
    double getVolume() const override;
};
