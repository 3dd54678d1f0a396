/*
 * Point, segment, plane and line tests for a box whose faces lie on the coordinate planes through
 * its two corners, and the stcBox methods that pass the box's own corners and the line or plane
 * fields on to them. The face and edge tests run each face plane or each of the twelve edges
 * through intersectLinePlane and stop at the first hit. Crossings come from a slab computation
 * over the three axes. The centre, bounding radius, area and volume are taken directly from the
 * corner differences.
 */
#include "geometry/stcBox.h"

#include <cmath>
#include <limits>

namespace {

// One face of the box: its outward normal and a corner lying on it, the pair intersectLinePlane
// takes as the face's plane.
struct Face {
    stcPoint normal;
    stcPoint point;
    int axis;
};

// The six faces in the order they are tried: x min, x max, y min, y max, z min, z max.
void makeFaces(const stcPoint& min, const stcPoint& max, Face faces[6]) {
    faces[0] = {{-1.0, 0.0, 0.0}, min, 0};
    faces[1] = {{1.0, 0.0, 0.0}, {max.x, min.y, min.z}, 0};
    faces[2] = {{0.0, -1.0, 0.0}, min, 1};
    faces[3] = {{0.0, 1.0, 0.0}, {min.x, max.y, min.z}, 1};
    faces[4] = {{0.0, 0.0, -1.0}, min, 2};
    faces[5] = {{0.0, 0.0, 1.0}, {min.x, min.y, max.z}, 2};
}

// Axis 0, 1 and 2 read x, y and z; any other value reads z.
double component(const stcPoint& p, int axis) {
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

}  // namespace

// Bounds are inclusive, so a point on a face, edge or corner counts as inside.
bool isPointInBox(const stcPoint& p, const stcPoint& min, const stcPoint& max) {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

bool isLineInBox(const stcPoint& min, const stcPoint& max, const stcPoint& origin, const stcPoint& direction,
                 double length) {
    // A negative length marks an unbounded line, which no box can hold; for a segment, the box
    // being convex, both ends inside put all of it inside.
    if (length < 0.0) return false;
    return isPointInBox(origin, min, max) && isPointInBox(origin + length * direction, min, max);
}

bool boxIntersectsLine(const stcPoint& min, const stcPoint& max, const stcPoint& origin,
                       const stcPoint& direction, double length) {
    Face faces[6];
    makeFaces(min, max, faces);
    for (const Face& face : faces) {
        double t;
        stcPoint hit;
        // Any nonzero result counts, including one for a line lying in the face's plane.
        if (intersectLinePlane(face.normal, face.point, origin, direction, length, t, hit) != 0) return true;
    }
    return false;
}

bool boxIntersectsPlane(const stcPoint& min, const stcPoint& max, const stcPoint& normal,
                        const stcPoint& planePoint) {
    const stcPoint ex{1.0, 0.0, 0.0}, ey{0.0, 1.0, 0.0}, ez{0.0, 0.0, 1.0};
    const double dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    const struct {
        stcPoint start;
        stcPoint axis;
        double length;
    } edges[12] = {
        {{min.x, min.y, min.z}, ex, dx}, {{min.x, max.y, min.z}, ex, dx}, {{min.x, min.y, max.z}, ex, dx},
        {{min.x, max.y, max.z}, ex, dx}, {{min.x, min.y, min.z}, ey, dy}, {{max.x, min.y, min.z}, ey, dy},
        {{min.x, min.y, max.z}, ey, dy}, {{max.x, min.y, max.z}, ey, dy}, {{min.x, min.y, min.z}, ez, dz},
        {{max.x, min.y, min.z}, ez, dz}, {{min.x, max.y, min.z}, ez, dz}, {{max.x, max.y, min.z}, ez, dz},
    };
    // Each edge is a start corner plus a unit axis direction, with the box's extent on that axis
    // as its length.
    for (const auto& edge : edges) {
        double t;
        stcPoint hit;
        if (intersectLinePlane(normal, planePoint, edge.start, edge.axis, edge.length, t, hit) != 0)
            return true;
    }
    return false;
}

int intersectLineBox(const stcPoint& min, const stcPoint& max, const stcPoint& origin,
                     const stcPoint& direction, double length, double t[2], stcPoint p[2]) {
    // The line's parameter interval inside each pair of parallel faces, intersected over the three
    // axes. Comparing parameters rather than hit points keeps a line through an edge or a corner from
    // being seen as two separate hits when the two faces' hit points differ by rounding.
    double tIn = -std::numeric_limits<double>::infinity();
    double tOut = std::numeric_limits<double>::infinity();
    int inAxis = -1, outAxis = -1;
    double inFace = 0.0, outFace = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double low = component(min, axis), high = component(max, axis);
        const double o = component(origin, axis), d = component(direction, axis);
        // Corners swapped on this axis, or a NaN coordinate, fail this test and give no crossings.
        if (!(low <= high)) return 0;
        if (d == 0.0) {
            // Parallel to both faces: inside or on them, or never in the box.
            if (o < low || o > high) return 0;
            continue;
        }
        // Example: box [0, 1] on x, origin x = -1, direction x = 1 give tLow 1 and tHigh 2; with y
        // and z directions 0 and the origin inside those ranges, the result is t = {1, 2} at x = 0
        // and x = 1.
        const double tLow = (low - o) / d, tHigh = (high - o) / d;
        const double enter = d > 0.0 ? tLow : tHigh, leave = d > 0.0 ? tHigh : tLow;
        // The latest entry and the earliest exit over all axes bound the interval; the strict
        // comparison keeps the first axis on a tie.
        if (enter > tIn) {
            tIn = enter;
            inAxis = axis;
            inFace = d > 0.0 ? low : high;
        }
        if (leave < tOut) {
            tOut = leave;
            outAxis = axis;
            outFace = d > 0.0 ? high : low;
        }
    }
    // inAxis stays -1 only for a zero direction, and tIn above tOut means the slabs never overlap.
    if (inAxis < 0 || tIn > tOut) return 0;
    const auto onLine = [&](double s) { return s >= 0.0 && (length < 0.0 || s <= length); };
    // The hit lies on the face that bounds the interval; its coordinate there is the face's own.
    const auto hitPoint = [&](double s, int axis, double face) {
        stcPoint hit = origin + s * direction;
        (axis == 0 ? hit.x : (axis == 1 ? hit.y : hit.z)) = face;
        return hit;
    };
    // An origin inside the box gives tIn below 0, so only the exit is recorded, in slot 0.
    int count = 0;
    if (onLine(tIn)) {
        t[count] = tIn;
        p[count++] = hitPoint(tIn, inAxis, inFace);
    }
    if (onLine(tOut)) {
        t[count] = tOut;
        p[count++] = hitPoint(tOut, outAxis, outFace);
    }
    return count;
}

bool stcBox::containsLine(const stcLine& line) const {
    return isLineInBox(min, max, line.origin, line.direction, line.length);
}

bool stcBox::containsPoint(const stcPoint& p) const {
    return isPointInBox(p, min, max);
}

bool stcBox::intersectsPlane(const stcPlane& plane) const {
    return boxIntersectsPlane(min, max, plane.normal, plane.point);
}

bool stcBox::intersectsLine(const stcLine& line) const {
    return boxIntersectsLine(min, max, line.origin, line.direction, line.length);
}

int stcBox::intersectLine(const stcLine& line, LineSegment& segment) const {
    return recordCrossings(*this, line, segment);
}

int stcBox::computeLineIntersections(const stcLine& line, double distances[2], stcPoint points[2]) const {
    return intersectLineBox(min, max, line.origin, line.direction, line.length, distances, points);
}

// Always succeeds, the box being its own bounding box.
bool stcBox::getBoundingBox(stcPoint& lower, stcPoint& upper) const {
    lower = min;
    upper = max;
    return true;
}

// Half the diagonal, the distance from the centre to each corner: a unit cube gives sqrt(0.75),
// about 0.866.
double stcBox::getBoundingRadius() const {
    const double hx = (max.x - min.x) / 2.0, hy = (max.y - min.y) / 2.0, hz = (max.z - min.z) / 2.0;
    return std::sqrt(hx * hx + hy * hy + hz * hz);
}

stcPoint stcBox::getCenter() const {
    return min + (max - min) * 0.5;
}

// Each pair of opposite faces enters twice: 1 x 2 x 3 gives 2 * (3 + 2 + 6) = 22.
double stcBox::getSurfaceArea() const {
    const double dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    return 2.0 * (dz * dx + dy * dx + dz * dy);
}

double stcBox::getVolume() const {
    const double dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    return dy * dx * dz;
}
