/*
 * Point, segment, plane and line tests for a cylinder given by an axis origin, an axis direction
 * taken as a unit vector, a height and a radius, and the stcCylinder methods that feed their own
 * fields into them, with length as the height. Crossings come from the two cap discs first and
 * then, unless both caps already crossed, from the mantle's quadratic, whose roots are merged with
 * a single cap crossing so that at most two results return in ascending order. In several routines
 * a height or line length of 0 or less removes the bound along that direction.
 */
#include "geometry/stcCylinder.h"

#include <cmath>
#include <utility>

#include "Pi.h"

namespace {

// A cap crossing counts only ahead of the origin, within the line's length and within the cap's disc.
int keepCapCrossing(int result, double t, const stcPoint& hit, const stcPoint& capCentre, double radius,
                    double length) {
    if (result == 0) return 0;
    // A length of 0 or less sets no upper bound on t here; the squared-distance comparison keeps a
    // hit exactly on the rim.
    if (t < 0.0 || (length > 0.0 && t > length) || squaredLength(hit - capCentre) > radius * radius) return 0;
    return result;
}

// Swaps each parameter together with its point so the pairs stay matched.
void orderAscending(double t[2], stcPoint p[2]) {
    if (t[0] > t[1]) {
        std::swap(t[0], t[1]);
        std::swap(p[0], p[1]);
    }
}

}  // namespace

bool isPointInCylinder(const stcPoint& p, const stcPoint& axisOrigin, const stcPoint& axisDirection,
                       double height, double radius) {
    const stcPoint d = p - axisOrigin;
    // Axial coordinate of p; a height of 0 or less skips the axial check, making the cylinder
    // endless both ways. Example: axis along z from the origin, height 2, radius 1, point (0.6,
    // 0.8, 1) gives a = 1 and squared radial distance 1, on the mantle and inside.
    const double a = dotProduct(axisDirection, d);
    if (height > 0.0 && (a < 0.0 || a > height)) return false;
    return squaredLength(d - a * axisDirection) <= radius * radius;
}

bool isLineInCylinder(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height, double radius,
                      const stcPoint& origin, const stcPoint& direction, double length) {
    // A negative length is an unbounded line, never held; otherwise both ends inside keep the
    // segment inside the convex body.
    if (length < 0.0) return false;
    return isPointInCylinder(origin, axisOrigin, axisDirection, height, radius) &&
           isPointInCylinder(origin + length * direction, axisOrigin, axisDirection, height, radius);
}

bool cylinderIntersectsLine(const stcPoint& axisOrigin, const stcPoint& axisDirection, double radius,
                            const stcPoint& origin, const stcPoint& direction) {
    // Only the distance between the axis line and the line counts; the height and the line's
    // length are ignored.
    return squaredLineDistance(axisOrigin, axisDirection, origin, direction) <= radius * radius;
}

bool cylinderIntersectsPlane(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height,
                             double radius, const stcPoint& normal, const stcPoint& planePoint) {
    double t1;
    stcPoint hit;
    // An axis segment reaching the plane means the plane cuts the cylinder.
    if (intersectLinePlane(normal, planePoint, axisOrigin, axisDirection, height, t1, hit) != 0) return true;
    // Otherwise the code measures from the top centre when t1 is positive, else from the base
    // centre, along the reversed normal, with 1e100 serving as an unbounded length.
    const stcPoint s = t1 > 0.0 ? axisOrigin + height * axisDirection : axisOrigin;
    double t2;
    if (intersectLinePlane(normal, planePoint, s, -normal, 1e100, t2, hit) == 0) return false;
    if (t2 > radius) return false;
    if (dotProduct(normal, axisDirection) == 0.0) return true;
    return squaredLength(t1 * axisDirection + t2 * normal) / (t1 * t1) * (radius * radius) >= t2 * t2;
}

int intersectLineCylinderCaps(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height,
                              double radius, const stcPoint& origin, const stcPoint& direction, double length,
                              double t[2], stcPoint p[2]) {
    // The bottom plane takes the reversed axis as normal and fills slot 0; the top plane fills
    // slot 1.
    int bottom = intersectLinePlane(-axisDirection, axisOrigin, origin, direction, length, t[0], p[0]);
    bottom = keepCapCrossing(bottom, t[0], p[0], axisOrigin, radius, length);
    const stcPoint top = axisOrigin + height * axisDirection;
    int upper = intersectLinePlane(axisDirection, top, origin, direction, length, t[1], p[1]);
    upper = keepCapCrossing(upper, t[1], p[1], top, radius, length);
    // A line lying in a cap's plane (-1) gives no crossing there.
    if (bottom == 1 && upper == 1) {
        orderAscending(t, p);
        return 2;
    }
    if (bottom == 1) return 1;
    // A lone top crossing moves to slot 0, where a single result is read.
    if (upper == 1) {
        std::swap(t[0], t[1]);
        std::swap(p[0], p[1]);
        return 1;
    }
    return 0;
}

int intersectLineCylinder(const stcPoint& axisOrigin, const stcPoint& axisDirection, double height,
                          double radius, const stcPoint& origin, const stcPoint& direction, double length,
                          double t[2], stcPoint p[2]) {
    const int caps =
        intersectLineCylinderCaps(axisOrigin, axisDirection, height, radius, origin, direction, length, t, p);
    // Two cap crossings are already the most a line can have with the cylinder, so the mantle is
    // not tried.
    if (caps == 2) return 2;

    const stcPoint& u = axisDirection;
    const double ud = dotProduct(u, direction);
    // A line along the axis never crosses the mantle; the reverse direction is caught below by g
    // being 0.
    if (ud == 1.0) return caps;
    const stcPoint dp = direction - ud * u;
    const double g = squaredLength(dp);
    if (g == 0.0) return caps;
    const stcPoint w = origin - axisOrigin;
    const stcPoint wp = w - dotProduct(w, u) * u;
    // The radial offset wp + s dp has squared length radius^2 where g s^2 + b s + (|wp|^2 -
    // radius^2) = 0; a negative discriminant means the line passes the mantle by.
    const double b = 2.0 * dotProduct(wp, dp);
    const double disc = b * b - 4.0 * g * (squaredLength(wp) - radius * radius);
    if (disc < 0.0) return caps;

    const stcPoint top = axisOrigin + height * u;
    // The negated comparison also rejects a NaN root; the root's point must lie between the base
    // and top planes.
    const auto valid = [&](double root) {
        if (!(root >= 0.0) || (length > 0.0 && root > length)) return false;
        const stcPoint q = origin + root * direction;
        return dotProduct(u, q - axisOrigin) >= 0.0 && dotProduct(u, q - top) <= 0.0;
    };
    // With one cap crossing already in slot 0, the mantle adds the second crossing.
    const auto addToCap = [&](double root) {
        t[1] = root;
        p[1] = origin + root * direction;
        orderAscending(t, p);
        return 2;
    };

    // A zero discriminant is a tangent line touching the mantle once.
    if (disc == 0.0) {
        const double root = -b / (2.0 * g);
        if (!valid(root)) return caps;
        if (caps == 1) return addToCap(root);
        t[0] = root;
        p[0] = origin + root * direction;
        return 1;
    }

    const double r = std::sqrt(disc);
    // t1 is the larger root. Example: axis along z from the origin, height 2, radius 1, line from
    // (-2, 0, 1) along x: g = 1, b = -4, disc = 16 - 12 = 4, so t1 = 3 and t2 = 1, at (1, 0, 1)
    // and (-1, 0, 1).
    const double t1 = r / (2.0 * g) - b / (2.0 * g);
    const double t2 = -b / (2.0 * g) - r / (2.0 * g);
    const bool valid1 = valid(t1);
    const bool valid2 = valid(t2);
    if (!valid1 && !valid2) return caps;
    if (caps == 1) {
        // A line through a cap's rim can qualify at the cap and at both mantle roots; one of the roots
        // is then the rim point itself, so the one farther from the cap crossing is the other crossing.
        double root = valid1 ? t1 : t2;
        if (valid1 && valid2) root = std::fabs(t1 - t[0]) >= std::fabs(t2 - t[0]) ? t1 : t2;
        return addToCap(root);
    }
    if (valid1 && valid2) {
        t[0] = t1;
        p[0] = origin + t1 * direction;
        t[1] = t2;
        p[1] = origin + t2 * direction;
        orderAscending(t, p);
        return 2;
    }
    // A single valid root, as for a line starting inside, gives one crossing.
    t[0] = valid1 ? t1 : t2;
    p[0] = origin + t[0] * direction;
    return 1;
}

bool stcCylinder::containsLine(const stcLine& line) const {
    return isLineInCylinder(origin, direction, length, radius, line.origin, line.direction, line.length);
}

bool stcCylinder::containsPoint(const stcPoint& p) const {
    return isPointInCylinder(p, origin, direction, length, radius);
}

bool stcCylinder::intersectsPlane(const stcPlane& plane) const {
    return cylinderIntersectsPlane(origin, direction, length, radius, plane.normal, plane.point);
}

bool stcCylinder::intersectsLine(const stcLine& line) const {
    return cylinderIntersectsLine(origin, direction, radius, line.origin, line.direction);
}

int stcCylinder::intersectLine(const stcLine& line, LineSegment& segment) const {
    return recordCrossings(*this, line, segment);
}

int stcCylinder::computeLineIntersections(const stcLine& line, double distances[2],
                                          stcPoint points[2]) const {
    return intersectLineCylinder(origin, direction, length, radius, line.origin, line.direction, line.length,
                                 distances, points);
}

// A negative length gives no box.
bool stcCylinder::getBoundingBox(stcPoint& min, stcPoint& max) const {
    if (length < 0.0) return false;
    const stcPoint end = computeEndPoint();
    const stcPoint axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    double* lows[3] = {&min.x, &min.y, &min.z};
    double* highs[3] = {&max.x, &max.y, &max.z};
    const double starts[3] = {origin.x, origin.y, origin.z};
    const double ends[3] = {end.x, end.y, end.z};
    const double us[3] = {direction.x, direction.y, direction.z};
    for (int k = 0; k < 3; ++k) {
        // The component along axis k of the unit vector in the cap plane that points most against
        // that axis: -sqrt(1 - U_k^2) for a unit U.
        const stcPoint w = crossProduct(crossProduct(direction, -axes[k]), direction);
        const double norm = std::sqrt(squaredLength(w));
        const double wk = k == 0 ? w.x : (k == 1 ? w.y : w.z);
        const double r = norm != 0.0 ? wk / norm : wk;
        // The extreme along axis k lies on the rim of the cap lower on that axis; r is at most 0,
        // so adding r * radius lowers the minimum. Example: a z axis gives r = -1 for x, so x
        // spans origin.x - radius to end.x + radius, and r = 0 for z, where the cross product
        // vanishes.
        if (us[k] >= 0.0) {
            *lows[k] = starts[k] + r * radius;
            *highs[k] = ends[k] - r * radius;
        } else {
            *lows[k] = ends[k] + r * radius;
            *highs[k] = starts[k] - r * radius;
        }
    }
    return true;
}

double stcCylinder::getBoundingRadius() const {
    // Distance from the centre to a cap's rim: height 2 and radius 1 give sqrt(2).
    return std::sqrt((length / 2.0) * (length / 2.0) + radius * radius);
}

stcPoint stcCylinder::getCenter() const {
    return origin + (length * 0.5) * direction;
}

double stcCylinder::getSurfaceArea() const {
    // Two caps of pi r^2 plus a mantle of 2 pi r h; radius 1 and height 2 give 6 pi.
    return (radius + length) * (radius * (2.0 * PI));
}

double stcCylinder::getVolume() const {
    return radius * radius * PI * length;
}
