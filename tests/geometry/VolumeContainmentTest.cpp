/*
 * Checks the containment predicates for spheres, axis-aligned boxes and finite cylinders, and
 * their dispatch through qelVolumeConvex::containsVolume. Hand-made cases pin each boundary
 * convention: touching from inside counts for sphere in sphere, box corners and the cylinder
 * mantle, but not for sphere in box or a sphere touching a cylinder cap. A random sweep over every
 * kind pair then compares containsVolume with dense point samples of the inner volume's surface,
 * checked against the outer volume grown or shrunk by a small margin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "GeometryTestUtil.h"
#include "Pi.h"
#include "geometry/VolumeContainment.h"
#include "geometry/qelVolumeConvex.h"

namespace {

using geometry_test::randomDirection;
using geometry_test::randomPoint;
using geometry_test::uniform;

// Cylinder along +z whose origin is the bottom cap centre. The axial range is 0 to h from the
// origin, as insideWithMargin below measures it.
stcCylinder upright(stcPoint a, double h, double r) {
    return stcCylinder(a, {0, 0, 1}, h, r);
}

// Normalises the axis and moves the origin back by h / 2, so the given point is the cylinder's
// midpoint. For example, centre (5, 5, 5), axis (1, 1, 1) and h = 6 put the origin at 5 - √3 on
// each coordinate.
stcCylinder tilted(stcPoint centre, stcPoint u, double h, double r) {
    u.normalize();
    return stcCylinder(centre - (h / 2) * u, u, h, r);
}

}  // namespace

// There is no tolerance: equal spheres are inside, but a 1e-9 shift of an equal sphere is not.
// Touching from inside (distance 1 plus radius 1 equals 2) counts as inside.
TEST(VolumeContainment, SphereInSphere) {
    const stcSphere outer({0, 0, 0}, 2.0);
    EXPECT_TRUE(isSphereInSphere(stcSphere({0.5, 0, 0}, 1.0), outer));
    EXPECT_TRUE(isSphereInSphere(stcSphere({0, 0, 0}, 2.0), outer));  // equal spheres
    EXPECT_FALSE(isSphereInSphere(stcSphere({1e-9, 0, 0}, 2.0), outer));
    EXPECT_TRUE(isSphereInSphere(stcSphere({1, 0, 0}, 1.0), outer));  // touching from inside
    EXPECT_FALSE(isSphereInSphere(stcSphere({0, 0, 0}, 2.5), outer));
}

// The test is strict: a radius-5 sphere centred in a 10-wide box touches all six faces and is
// rejected.
TEST(VolumeContainment, SphereInBoxMustNotTouchAFace) {
    const stcBox box({0, 0, 0}, {10, 10, 10});
    EXPECT_TRUE(isSphereInBox(stcSphere({5, 5, 5}, 4.9), box));
    EXPECT_FALSE(isSphereInBox(stcSphere({5, 5, 5}, 5.0), box));
    EXPECT_FALSE(isSphereInBox(stcSphere({5, 5, 9.5}, 1.0), box));
    EXPECT_FALSE(isSphereInBox(stcSphere({5, 5, 11}, 0.5), box));
}

// The far corner (2, 3, 6) has length √49 = 7, exactly the radius, and is accepted. In the
// cylinder, corners at (±1, ±1) are √2 ≈ 1.41 from the axis (inside radius 2), while at (±1.5,
// ±1.5) they are ≈ 2.12 (outside).
TEST(VolumeContainment, BoxCornersDecideForEveryOuterKind) {
    const stcSphere sphere({0, 0, 0}, 7.0);
    EXPECT_TRUE(isBoxInVolume(stcBox({0, 0, 0}, {2, 3, 6}), sphere));  // far corner exactly on the surface
    EXPECT_FALSE(isBoxInVolume(stcBox({0, 0, 0}, {2, 3, 6.001}), sphere));
    const stcBox outerBox({0, 0, 0}, {10, 10, 10});
    EXPECT_TRUE(isBoxInVolume(stcBox({0, 0, 0}, {10, 10, 10}), outerBox));
    EXPECT_FALSE(isBoxInVolume(stcBox({1, 1, 1}, {10, 10, 10.5}), outerBox));
    const stcCylinder cylinder = upright({0, 0, 0}, 4.0, 2.0);
    EXPECT_TRUE(isBoxInVolume(stcBox({-1, -1, 0}, {1, 1, 4}), cylinder));
    EXPECT_FALSE(isBoxInVolume(stcBox({-1.5, -1.5, 0}, {1.5, 1.5, 4}), cylinder));
}

// A cylinder is inside a box when its exact bounding box is: a rim crossing any face, x, y or z,
// is outside.
TEST(VolumeContainment, CylinderInBox) {
    const stcBox box({0, 0, 0}, {10, 10, 10});
    // In the tilted rim cases the axis is (1, 0, 1) / √2 with h = 6 and r = 1.5. The bottom cap
    // centre lies at z0 - 3/√2 ≈ z0 - 2.121, and its rim reaches a further 1.5/√2 ≈ 1.061 lower,
    // about 3.182 below z0 in total. So z0 = 3.0 dips to about -0.18, and 3.2 stays at about
    // +0.02.
    struct {
        const char* name;
        stcCylinder cylinder;
        bool inside;
    } cases[] = {
        {"RimCrossesYMin", upright({5, 0.5, 2}, 6, 1), false},
        {"RimCrossesXMin", upright({0.5, 5, 2}, 6, 1), false},
        {"CapCrossesZMax", upright({5, 5, 5}, 6, 1), false},
        {"Inside", upright({5, 5, 2}, 6, 1), true},
        {"FlushWithTopAndBottom", upright({5, 5, 0}, 10, 1), true},
        {"TouchingXMax", upright({9, 5, 2}, 6, 1), true},
        {"TiltedInside", tilted({5, 5, 5}, {1, 1, 1}, 6, 1), true},
        // Axis well inside, but the tilted bottom rim dips below z = 0.
        {"TiltedRimBelowZMin", tilted({5, 5, 3.0}, {1, 0, 1}, 6, 1.5), false},
        {"TiltedRimJustAboveZMin", tilted({5, 5, 3.2}, {1, 0, 1}, 6, 1.5), true},
        {"NegativeHeight", upright({5, 5, 5}, -1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCylinderInBox(c.cylinder, box), c.inside);
    }
}

TEST(VolumeContainment, SphereInCylinder) {
    // The outer cylinder runs from z = 0 to 10 with radius 3. A sphere at x = 1 with radius 2
    // reaches exactly the mantle and passes, while a sphere touching the bottom cap at z = 0
    // fails.
    const stcCylinder outer = upright({0, 0, 0}, 10, 3);
    EXPECT_TRUE(isSphereInCylinder(stcSphere({0, 0, 5}, 2), outer));
    EXPECT_TRUE(isSphereInCylinder(stcSphere({1, 0, 5}, 2), outer));  // touching the mantle from inside
    EXPECT_FALSE(isSphereInCylinder(stcSphere({1.5, 0, 5}, 2), outer));
    EXPECT_FALSE(isSphereInCylinder(stcSphere({0, 0, 2}, 2), outer));  // touching the bottom cap
    EXPECT_FALSE(isSphereInCylinder(stcSphere({0, 0, 9}, 2), outer));
    EXPECT_FALSE(isSphereInCylinder(stcSphere({0, 0, 5}, 3.5), outer));
}

TEST(VolumeContainment, CylinderInSphere) {
    // The inner cylinder spans z = -1 to 1 with radius 1, and its rim points lie √2 ≈ 1.414 from
    // the origin, between 1.4 and 1.5. From a centre at (0.3, 0, 0), the farthest rim point (-1,
    // 0, ±1) is √2.69 ≈ 1.640 away, inside 1.75. From (0.5, 0, 0) it is √3.25 ≈ 1.803, outside.
    const stcCylinder cylinder({0, 0, -1}, {0, 0, 1}, 2.0, 1.0);
    EXPECT_TRUE(isCylinderInSphere(cylinder, stcSphere({0, 0, 0}, 1.5)));
    EXPECT_FALSE(isCylinderInSphere(cylinder, stcSphere({0, 0, 0}, 1.4)));
    // Off the axis: the mantle line farthest from the centre decides.
    EXPECT_TRUE(isCylinderInSphere(cylinder, stcSphere({0.3, 0, 0}, 1.75)));
    EXPECT_FALSE(isCylinderInSphere(cylinder, stcSphere({0.5, 0, 0}, 1.75)));
}

TEST(VolumeContainment, CylinderInCylinder) {
    // The outer cylinder has radius 2 and runs from z = 0 to 10. A horizontal 3.5-long cylinder of
    // radius 0.5 reaches √(1.75² + 0.5²) ≈ 1.82 from the axis, so it fits, while a length of 4.5
    // already puts the cap centres at 2.25. With the (1, 0, 0.2) axis and length 3.6, the cap
    // centre sits at x ≈ 1.765, and its rim point at y = 1 lies √(1.765² + 1) ≈ 2.03 out.
    const stcCylinder outer = upright({0, 0, 0}, 10, 2);
    struct {
        const char* name;
        stcCylinder inner;
        bool inside;
    } cases[] = {
        {"Coaxial", upright({0, 0, 1}, 8, 1), true},
        {"SameCylinder", upright({0, 0, 0}, 10, 2), true},
        {"ReversedAxis", stcCylinder({0, 0, 9}, {0, 0, -1}, 8, 1), true},
        {"ParallelTouchingTheMantle", upright({1, 0, 1}, 8, 1), true},
        // Parallel axes used to pass without any radius test.
        {"ParallelPokingOut", upright({1.5, 0, 1}, 8, 1), false},
        {"ParallelWider", upright({0, 0, 1}, 8, 3), false},
        {"ParallelAboveTheTop", upright({0, 0, 3}, 8, 1), false},
        {"TiltedInside", tilted({0, 0, 5}, {0, 1, 4}, 6, 0.5), true},
        // Axis inside, but a rim crosses the outer top cap or the mantle.
        {"TiltedRimThroughTheTopCap", tilted({0, 0, 6.9}, {1, 0, 1}, 4, 1), false},
        {"TiltedRimThroughTheMantle", tilted({0, 0, 5}, {1, 0, 0.2}, 3.6, 1), false},
        {"TiltedRimNearTheMantle", tilted({0, 0, 5}, {1, 0, 0.2}, 3.2, 1), true},
        {"Across", tilted({0, 0, 5}, {1, 0, 0}, 3.5, 0.5), true},
        {"AcrossTooLong", tilted({0, 0, 5}, {1, 0, 0}, 4.5, 0.5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCylinderInCylinder(c.inner, outer), c.inside);
    }
}

TEST(VolumeContainment, HolderDispatchAndEmptyHolders) {
    // A default-constructed qelVolumeConvex holds no shape. Containment involving it is expected
    // to fail in both directions.
    qelVolumeConvex outer(qelVolumeConvex::kBox), inner(qelVolumeConvex::kSphere), empty;
    outer.getBox()->min = {0, 0, 0};
    outer.getBox()->max = {10, 10, 10};
    inner.getSphere()->centre = {5, 5, 5};
    inner.getSphere()->radius = 1;
    EXPECT_TRUE(outer.containsVolume(inner));
    EXPECT_FALSE(inner.containsVolume(outer));
    EXPECT_FALSE(outer.containsVolume(empty));
    EXPECT_FALSE(empty.containsVolume(inner));
    qelVolumeConvex box(qelVolumeConvex::kBox), cylinder(qelVolumeConvex::kCylinder);
    box.getBox()->min = {4, 4, 4};
    box.getBox()->max = {6, 6, 6};
    cylinder.getCylinder()->set({5, 5, 1}, {0, 0, 1}, 8);
    cylinder.getCylinder()->radius = 2;
    EXPECT_TRUE(outer.containsVolume(box));
    EXPECT_TRUE(outer.containsVolume(cylinder));
    // The cylinder of radius 2 around x = y = 5 spanning z = 1 to 9 holds the box from 4 to 6,
    // whose corners are √2 from its axis.
    EXPECT_TRUE(cylinder.containsVolume(box));
    EXPECT_FALSE(box.containsVolume(cylinder));
}

namespace {

// Points that make up an inner volume for containment: a box's corners, a cylinder's two rims, a
// sphere's surface (sampled).
std::vector<stcPoint> hullPoints(const qelVolumeConvex& v, std::mt19937_64& rng) {
    // Only the box corners are exact. The cylinder rims get 720 points each, one every half
    // degree, and the sphere is only sampled randomly, which is why the completeness check below
    // skips inner spheres.
    std::vector<stcPoint> points;
    if (const stcBox* b = v.getBox()) {
        for (int k = 0; k < 8; ++k)
            points.push_back(
                {k & 1 ? b->max.x : b->min.x, k & 2 ? b->max.y : b->min.y, k & 4 ? b->max.z : b->min.z});
    } else if (const stcCylinder* c = v.getCylinder()) {
        // Crossing with x, or with y when the axis is nearly along x, keeps the cross product away
        // from zero. e1 and e2 then span the rim plane perpendicular to the axis.
        stcPoint e1 = crossProduct(c->direction,
                                   std::fabs(c->direction.x) < 0.9 ? stcPoint{1, 0, 0} : stcPoint{0, 1, 0});
        e1.normalize();
        const stcPoint e2 = crossProduct(c->direction, e1);
        for (int k = 0; k < 720; ++k) {
            const double phi = 2 * PI * k / 720;
            const stcPoint rim = c->radius * std::cos(phi) * e1 + c->radius * std::sin(phi) * e2;
            points.push_back(c->origin + rim);
            points.push_back(c->computeEndPoint() + rim);
        }
    } else if (const stcSphere* s = v.getSphere()) {
        for (int k = 0; k < 500; ++k) points.push_back(s->centre + s->radius * randomDirection(rng));
    }
    return points;
}

// The outer volume shrunk (margin > 0) or grown (margin < 0) by a margin.
bool insideWithMargin(const qelVolumeConvex& outer, const stcPoint& p, double margin) {
    // A negative margin grows the outer volume, so margin -1e-9 accepts points lying on its
    // surface despite round-off. A positive margin demands clearance from every face.
    if (const stcBox* b = outer.getBox())
        return isPointInBox(p, b->min + stcPoint{margin, margin, margin},
                            b->max - stcPoint{margin, margin, margin});
    if (const stcSphere* s = outer.getSphere())
        return std::sqrt(squaredLength(p - s->centre)) <= s->radius - margin;
    const stcCylinder* c = outer.getCylinder();
    const stcPoint d = p - c->origin;
    const double axial = dotProduct(d, c->direction);
    // The margin applies to both axial ends and to the radius alike.
    return axial >= margin && axial <= c->length - margin &&
           std::sqrt(squaredLength(d - axial * c->direction)) <= c->radius - margin;
}

// The centre lies within ±scale / 3 on each axis, and every size is a positive fraction of scale,
// so no shape is degenerate.
void randomizeShape(qelVolumeConvex& v, int kind, double scale, std::mt19937_64& rng) {
    v.createVolume(kind);
    const stcPoint centre = randomPoint(rng, -scale / 3, scale / 3);
    if (stcSphere* s = v.getSphere()) {
        *s = stcSphere(centre, uniform(rng, 0.3, 1.0) * scale);
    } else if (stcBox* b = v.getBox()) {
        const stcPoint half{uniform(rng, 0.2, 1) * scale, uniform(rng, 0.2, 1) * scale,
                            uniform(rng, 0.2, 1) * scale};
        *b = stcBox(centre - half, centre + half);
    } else if (stcCylinder* c = v.getCylinder()) {
        // Axis-aligned now and then, as specimens usually are.
        stcPoint u = rng() % 3 == 0 ? stcPoint{0, 0, 1} : randomDirection(rng);
        // The height falls between 0.3 and 2 times scale, with the axis split evenly around the
        // centre.
        const double h = uniform(rng, 0.3, 2) * scale;
        *c = stcCylinder(centre - (h / 2) * u, u, h, uniform(rng, 0.2, 1) * scale);
    }
}

}  // namespace

// Over random pairs of every kind: "inside" is never claimed when a hull point of the inner volume
// lies outside (soundness); for inner boxes and cylinders, whose hull points are exact or dense, every
// pair whose hull lies inside with a margin is found inside (completeness).
TEST(VolumeContainment, RandomPairsAgreeWithSampling) {
    std::mt19937_64 rng(99);
    int insideCount = 0;
    // Outer volumes have scale 6 and inner ones 2.5. i % 3 and (i / 3) % 3 run through all nine
    // kind pairs in every nine iterations.
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        qelVolumeConvex outer, inner;
        randomizeShape(outer, i % 3, 6.0, rng);
        randomizeShape(inner, (i / 3) % 3, 2.5, rng);
        const bool inside = outer.containsVolume(inner);
        insideCount += inside;
        const std::vector<stcPoint> hull = hullPoints(inner, rng);
        bool allInside = true, allWellInside = true;
        for (const stcPoint& p : hull) {
            // The 1e-4 margin keeps the completeness check from failing on pairs that touch the
            // outer surface only within round-off.
            allInside = allInside && insideWithMargin(outer, p, -1e-9);
            allWellInside = allWellInside && insideWithMargin(outer, p, 1e-4);
        }
        if (inside) {
            EXPECT_TRUE(allInside) << "inner kind " << inner.getKind() << " outer kind " << outer.getKind();
        }
        if (allWellInside && inner.getKind() != qelVolumeConvex::kSphere) {
            EXPECT_TRUE(inside) << "inner kind " << inner.getKind() << " outer kind " << outer.getKind();
        }
    }
    // Requires at least 300 of the 3000 pairs to be inside, so both the soundness and the
    // completeness checks are actually exercised.
    EXPECT_GT(insideCount, 300);  // the sample exercises both answers
}
