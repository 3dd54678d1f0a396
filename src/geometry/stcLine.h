#pragma once
#include "geometry/stcPoint.h"

class stcVolumeConvex;
struct LineSegment;

// A line from `origin` along `direction` (unit vector, supplied by the caller; nothing normalises it).
// A length of 0 or below makes the line unbounded for its own queries; callers use -1 for that.
// The cylinder derives from this class and answers containsLine/containsPoint as a solid, which is
// why containsSegment reaches containsPoint through the virtual call.
class stcLine {
  public:
    stcPoint origin;
    stcPoint direction;
    double length = 0.0;  // angstrom

    stcLine() = default;
    stcLine(const stcPoint& lineOrigin, const stcPoint& lineDirection, double lineLength)
        : origin(lineOrigin), direction(lineDirection), length(lineLength) {}
    stcLine(const stcLine&) = default;
    stcLine& operator=(const stcLine&) = default;
    virtual ~stcLine() = default;

    virtual void set(const stcPoint& lineOrigin, const stcPoint& lineDirection, double lineLength);
    virtual void copy(const stcLine& other);
    // False, with `end` untouched, for an unbounded line.
    virtual bool getEndPoint(stcPoint& end) const;
    // origin + length x direction, whatever the length.
    virtual stcPoint computeEndPoint() const;
    virtual bool containsLine(const stcLine& other) const;
    virtual bool containsSegment(const stcPoint& otherOrigin, const stcPoint& otherDirection,
                                 double otherLength) const;
    virtual bool containsPoint(const stcPoint& q) const;
    virtual int intersectVolume(const stcVolumeConvex& volume, LineSegment& segment) const;
    // True when this line lies on the line given by the three values.
    virtual bool liesOn(const stcPoint& otherOrigin, const stcPoint& otherDirection,
                        double otherLength) const;
};

// The squared distance between the lines (Oa, Ua) and (Ob, Ub) for unit directions: for skew lines the
// squared triple product (Ub x Ua) . (Ob - Oa), not divided by |Ub x Ua|^2; for parallel lines
// |Ub x (Ob - Oa)|^2.
double squaredLineDistance(const stcPoint& originA, const stcPoint& directionA, const stcPoint& originB,
                           const stcPoint& directionB);
