#include "geometry/VolumeContainment.h"

#include <cmath>

#include "Pi.h"

namespace {

// The six face planes of a box (normal, point); a sphere test against them does not depend on the
// orientation of the normals.
void makeFacePlanes(const stcBox& box, stcPlane planes[6]) {
    planes[0] = stcPlane({0.0, 1.0, 0.0}, box.min);
    planes[1] = stcPlane({0.0, -1.0, 0.0}, box.max);
    planes[2] = stcPlane({-1.0, 0.0, 0.0}, box.min);
    planes[3] = stcPlane({1.0, 0.0, 0.0}, box.max);
    planes[4] = stcPlane({0.0, 0.0, -1.0}, box.min);
    planes[5] = stcPlane({0.0, 0.0, 1.0}, box.max);
}

// Offset of a point from the cylinder's axis line, perpendicular to the axis.
stcPoint offsetFromAxis(const stcPoint& x, const stcCylinder& cylinder) {
    const stcPoint d = x - cylinder.origin;
    return d - dotProduct(d, cylinder.direction) * cylinder.direction;
}

// Largest squared offset from the outer axis over the rim circle of radius r around `centre`, perpendicular
// to the unit vector `rimNormal`, which is not parallel to the outer axis. With e2 the unit vector
// perpendicular to both axes and e1 = e2 x rimNormal, the rim point at angle phi is
// centre + r (cos phi e1 + sin phi e2), and its squared offset is
//   |p|^2 + 2 r (cos phi p.a + sin phi p.e2) + r^2 (|a|^2 cos^2 phi + sin^2 phi)
// with p and a the offsets of centre and e1 (e2 is perpendicular to the outer axis already). This
// trigonometric polynomial of degree 2 has at most two maxima: each is bracketed on a coarse grid and
// then refined by golden-section search, so the result is exact to rounding.
double largestRimOffset2(const stcPoint& centre, const stcPoint& e1, const stcPoint& e2, double r,
                         const stcCylinder& outer) {
    const stcPoint p = offsetFromAxis(centre, outer);
    const stcPoint a = e1 - dotProduct(e1, outer.direction) * outer.direction;
    const double pp = squaredLength(p), alpha = dotProduct(p, a), beta = dotProduct(p, e2),
                 kappa = squaredLength(a);
    const auto offset2 = [&](double phi) {
        const double c = std::cos(phi), s = std::sin(phi);
        return pp + 2.0 * r * (c * alpha + s * beta) + r * r * (kappa * c * c + s * s);
    };
    constexpr int kSteps = 64;
    const double step = 2.0 * PI / kSteps;
    double grid[kSteps];
    for (int i = 0; i < kSteps; ++i) grid[i] = offset2(i * step);
    double largest = grid[0];
    for (int i = 0; i < kSteps; ++i) {
        const double before = grid[(i + kSteps - 1) % kSteps], after = grid[(i + 1) % kSteps];
        if (grid[i] < before || grid[i] < after) continue;
        constexpr double kRatio = 0.6180339887498949;  // golden section
        double low = (i - 1) * step, high = (i + 1) * step;
        double x1 = high - kRatio * (high - low), x2 = low + kRatio * (high - low);
        double f1 = offset2(x1), f2 = offset2(x2);
        for (int k = 0; k < 80 && high - low > 1e-12; ++k) {
            if (f1 < f2) {
                low = x1;
                x1 = x2;
                f1 = f2;
                x2 = low + kRatio * (high - low);
                f2 = offset2(x2);
            } else {
                high = x2;
                x2 = x1;
                f2 = f1;
                x1 = high - kRatio * (high - low);
                f1 = offset2(x1);
            }
        }
        largest = std::fmax(largest, std::fmax(grid[i], std::fmax(f1, f2)));
    }
    return largest;
}

// One rim of a tilted inner cylinder within the outer's axial range and radius.
bool isRimInCylinder(const stcPoint& centre, const stcPoint& e1, const stcPoint& e2, double r,
                     const stcCylinder& outer) {
    const double height = outer.length;
    if (height > 0.0) {
        const double axial = dotProduct(outer.direction, centre - outer.origin);
        const double spread = r * std::fabs(dotProduct(e1, outer.direction));
        if (axial - spread < 0.0 || axial + spread > height) return false;
    }
    return largestRimOffset2(centre, e1, e2, r, outer) <= outer.radius * outer.radius;
}

}  // namespace

void setTopCapPlane(const stcCylinder& cylinder, stcPlane& plane) {
    plane.set(cylinder.direction, cylinder.origin + cylinder.length * cylinder.direction);
}

bool isSphereInSphere(const stcSphere& inner, const stcSphere& outer) {
    if (outer.radius < inner.radius) return false;
    if (outer.radius == inner.radius) return outer.centre == inner.centre;
    const double room = outer.radius - inner.radius;
    return room * room >= squaredLength(outer.centre - inner.centre);
}

bool isBoxInVolume(const stcBox& inner, const stcVolumeConvex& outer) {
    const stcPoint& lo = inner.min;
    const stcPoint& hi = inner.max;
    const stcPoint corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, lo.z},
                                 {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, lo.y, hi.z},
                                 {lo.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}};
    for (const stcPoint& corner : corners)
        if (!outer.containsPoint(corner)) return false;
    return true;
}

bool isSphereInBox(const stcSphere& inner, const stcBox& outer) {
    if (!outer.containsPoint(inner.centre)) return false;
    stcPlane faces[6];
    makeFacePlanes(outer, faces);
    for (const stcPlane& face : faces)
        if (sphereIntersectsPlane(inner.centre, inner.radius, face.normal, face.point)) return false;
    return true;
}

bool isCylinderInBox(const stcCylinder& inner, const stcBox& outer) {
    stcPoint low, high;
    if (!inner.getBoundingBox(low, high)) return false;
    return outer.containsPoint(low) && outer.containsPoint(high);
}

bool isSphereInCylinder(const stcSphere& inner, const stcCylinder& outer) {
    if (inner.radius > outer.radius) return false;
    if (2.0 * inner.radius > outer.length) return false;
    if (!outer.containsPoint(inner.centre)) return false;
    if (sphereIntersectsPlane(inner.centre, inner.radius, -outer.direction, outer.origin)) return false;
    stcPlane top;
    setTopCapPlane(outer, top);
    if (sphereIntersectsPlane(inner.centre, inner.radius, top.normal, top.point)) return false;
    const double room = outer.radius - inner.radius;
    return squaredLength(offsetFromAxis(inner.centre, outer)) <= room * room;
}

bool isCylinderInSphere(const stcCylinder& inner, const stcSphere& outer) {
    const double ri = inner.radius, hi = inner.length, ro = outer.radius;
    if (ri > ro) return false;
    if (hi > 2.0 * ro) return false;
    if (ri * ri + (hi / 2.0) * (hi / 2.0) > ro * ro) return false;
    if (!outer.containsLine(inner)) return false;
    const stcPoint w = outer.centre - inner.origin;
    const stcPoint q = w - dotProduct(w, inner.direction) * inner.direction;
    if (q.x == 0.0 && q.y == 0.0 && q.z == 0.0) {
        const double farEnd = std::fmax(squaredLength(inner.computeEndPoint() - outer.centre),
                                        squaredLength(inner.origin - outer.centre));
        return farEnd + ri * ri <= ro * ro;
    }
    // The mantle line farthest from the centre holds the rim points farthest from it.
    stcPoint away = -q;
    away.normalize();
    const stcLine farthest(inner.origin + ri * away, inner.direction, hi);
    return outer.containsLine(farthest);
}

bool isCylinderInCylinder(const stcCylinder& inner, const stcCylinder& outer) {
    const double ri = inner.radius, ro = outer.radius;
    if (ri > ro || inner.length < 0.0) return false;
    const stcPoint& ui = inner.direction;
    const stcPoint& uo = outer.direction;
    if (ui == uo || ui == -uo) {
        // The rims are perpendicular to the outer axis: the axis segment must lie within the outer
        // cylinder and the rims within the radius around the outer axis.
        if (!outer.containsLine(inner)) return false;
        const double room = ro - ri;
        return squaredLineDistance(outer.origin, uo, inner.origin, ui) <= room * room;
    }
    stcPoint e2 = crossProduct(ui, uo);
    if (e2.normalize() == 0.0) return false;  // a zero axis vector
    const stcPoint e1 = crossProduct(e2, ui);
    // The cylinder is the convex hull of its two rims, so it lies inside when both rims do.
    return isRimInCylinder(inner.origin, e1, e2, ri, outer) &&
           isRimInCylinder(inner.computeEndPoint(), e1, e2, ri, outer);
}
