#pragma once
#include "geometry/stcLine.h"
#include "geometry/stcVolumeConvex.h"

// Cylinder routines: axis origin A (centre of the bottom cap), unit axis direction U, height h, radius R.
// A height of 0 or below removes the axial limits of the point and segment tests.
bool isPointInCylinder(const stcPoint& p, const stcPoint& axisOrigin, const stcPoint& axisDirection,
                       double height, double radius);
bool isLineInCylinder(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height, double radius,
                      const stcPoint& origin, const stcPoint& direction, double length);
// Against the infinite cylinder; the line's length is not used.
bool cylinderIntersectsLine(const stcPoint& axisOrigin, const stcPoint& axisDirection, double radius,
                            const stcPoint& origin, const stcPoint& direction);
bool cylinderIntersectsPlane(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height,
                             double radius, const stcPoint& normal, const stcPoint& planePoint);
// Crossings with the two caps only, 0, 1 or 2 in ascending distance.
int intersectLineCylinderCaps(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height,
                              double radius, const stcPoint& origin, const stcPoint& direction, double length,
                              double t[2], stcPoint p[2]);
// Crossings with caps and mantle, 0, 1 or 2 in ascending distance. Mantle distances are line
// parameters (distances for a unit direction).
int intersectLineCylinder(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height,
                          double radius, const stcPoint& origin, const stcPoint& direction, double length,
                          double t[2], stcPoint p[2]);

// The cylinder's stcLine part is its axis (origin A, direction U, length h). containsLine and
// containsPoint answer for the solid cylinder through both bases.
class stcCylinder : public stcVolumeConvex, public stcLine {
  public:
    double radius = 1.0;  // angstrom

    // The holder's default: axis from the origin along (1, 1, 1), not normalised, height -1.
    stcCylinder() : stcLine({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, -1.0) {}
    stcCylinder(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height,
                double cylinderRadius)
        : stcLine(axisOrigin, axisDirection, height), radius(cylinderRadius) {}
    stcCylinder(const stcCylinder&) = default;
    stcCylinder& operator=(const stcCylinder&) = default;

    double height() const { return length; }

    bool containsLine(const stcLine& line) const override;
    bool containsPoint(const stcPoint& p) const override;
    bool intersectsPlane(const stcPlane& plane) const override;
    bool intersectsLine(const stcLine& line) const override;
    int intersectLine(const stcLine& line, LineSegment& segment) const override;
    int computeLineIntersections(const stcLine& line, double distances[2], stcPoint points[2]) const override;
    // The exact box of the cylinder; false, outputs untouched, for a height below 0.
    bool getBoundingBox(stcPoint& min, stcPoint& max) const override;
    double getBoundingRadius() const override;
    stcPoint getCenter() const override;
    double getSurfaceArea() const override;
    double getVolume() const override;
};
