#pragma once
#include "geometry/LineSegment.h"
#include "geometry/stcLine.h"
#include "geometry/stcPlane.h"
#include "geometry/stcPoint.h"

// A convex volume: sphere, axis-aligned box or finite cylinder. Every query is a pure function of
// the shape's parameters and its arguments and allocates nothing: the transport asks them for every
// electron step and photon path. Comparisons are exact, but for the line-box crossing's tolerance.
class stcVolumeConvex {
  public:
    stcVolumeConvex() = default;
    stcVolumeConvex(const stcVolumeConvex&) = default;
    stcVolumeConvex& operator=(const stcVolumeConvex&) = default;
    virtual ~stcVolumeConvex() = default;

    // A bounded line (segment) whose two ends both lie inside; an unbounded line never is.
    virtual bool containsLine(const stcLine& line) const = 0;
    virtual bool containsPoint(const stcPoint& p) const = 0;
    virtual bool intersectsPlane(const stcPlane& plane) const = 0;
    virtual bool intersectsLine(const stcLine& line) const = 0;
    // Fills the four geometric fields of `segment` (never its region index) from the crossings;
    // returns their count.
    virtual int intersectLine(const stcLine& line, LineSegment& segment) const = 0;
    // Crossings of the line with the surface, 0, 1 or 2, in ascending distance.
    virtual int computeLineIntersections(const stcLine& line, double distances[2],
                                         stcPoint points[2]) const = 0;
    virtual bool getBoundingBox(stcPoint& min, stcPoint& max) const = 0;
    virtual double getBoundingRadius() const = 0;
    virtual stcPoint getCenter() const = 0;
    virtual double getSurfaceArea() const = 0;  // square angstrom
    virtual double getVolume() const = 0;       // cubic angstrom

  protected:
    // intersectLine of the three shapes. The qualified calls bind at compile time, so the voxel
    // deposition's temporary boxes pay no virtual call here.
    template <class Shape>
    static int recordCrossings(const Shape& shape, const stcLine& line, LineSegment& segment) {
        double t[2];
        stcPoint p[2];
        const int n = shape.Shape::computeLineIntersections(line, t, p);
        fillSegment(line, n, t, p, n == 1 && shape.Shape::containsPoint(line.origin), segment);
        return n;
    }

  private:
    // The record from `count` crossings (t, p) of `line`. `startsInside` matters only when count is 1:
    // the single crossing is then the exit.
    static void fillSegment(const stcLine& line, int count, const double t[2], const stcPoint p[2],
                            bool startsInside, LineSegment& segment);
};
