/*
 * Tests of stcCylinder, built from a base point, a unit axis, a height and a radius. A parameter
 * table drives computeLineIntersections on an upright cylinder. It checks each crossing's distance
 * and that each point lies on a cap disc or on the mantle. Further tests cover a negative height
 * giving an infinite cylinder, containment queries reached through an stcLine reference, plane and
 * line meeting, the measures, and tilted bounding boxes checked against sampled rims.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "GeometryTestUtil.h"
#include "Pi.h"
#include "geometry/stcCylinder.h"

namespace {

// Expected crossings for one case. t1 is read only when the count is 2. A p0 of all zeros skips
// the point comparison and leaves just the on-surface check.
struct CylinderCrossingCase {
    const char* name;
    stcPoint origin, direction;
    double length;
    int count;
    double t0, t1;
    stcPoint p0, p1;
};

// A = (0,0,0), U = (0,0,1), h = 2, R = 1.
const CylinderCrossingCase kCylinderCases[] = {
    {"AlongTheAxisThroughBothCaps", {0, 0, -1}, {0, 0, 1}, -1.0, 2, 1.0, 3.0, {0, 0, 0}, {0, 0, 2}},
    {"DownTheAxis", {0.5, 0, 5}, {0, 0, -1}, -1.0, 2, 3.0, 5.0, {0.5, 0, 2}, {0.5, 0, 0}},
    {"ThroughTheMantle", {-3, 0, 1}, {1, 0, 0}, -1.0, 2, 2.0, 4.0, {-1, 0, 1}, {1, 0, 1}},
    {"AboveTheTopCap", {-3, 0, 3}, {1, 0, 0}, -1.0, 0, 0, 0, {}, {}},
    {"CapThenMantle", {0, 0, -1}, {0.6, 0, 0.8}, -1.0, 2, 1.25, 1.0 / 0.6, {0.75, 0, 0}, {}},
    {"FromInsideThroughTheMantle", {0, 0, 1}, {0, 1, 0}, -1.0, 1, 1.0, 0, {0, 1, 1}, {}},
    {"FromInsideThroughTheTopCap", {0, 0, 1}, {0, 0, 1}, -1.0, 1, 1.0, 0, {0, 0, 2}, {}},
    {"BoundedEndsInside", {-3, 0, 1}, {1, 0, 0}, 2.5, 1, 2.0, 0, {-1, 0, 1}, {}},
    {"Misses", {-3, 1.5, 1}, {1, 0, 0}, -1.0, 0, 0, 0, {}, {}},
    {"TangentToTheMantle", {-3, 1, 1}, {1, 0, 0}, -1.0, 1, 3.0, 0, {0, 1, 1}, {}},
};

// Names a failing parameter by its case name in gtest output.
void PrintTo(const CylinderCrossingCase& c, std::ostream* os) {
    *os << c.name;
}

class CylinderCrossings : public ::testing::TestWithParam<CylinderCrossingCase> {};

// Crossings come back nearest first. For CapThenMantle, direction (0.6, 0, 0.8) from z = -1 meets
// z = 0 at t = 1.25 with x = 0.75, inside the unit disc, and then the mantle x = 1 at t = 1/0.6 ≈
// 1.667. A line starting inside, as in FromInsideThroughTheMantle, reports only its exit, and the
// tangent in TangentToTheMantle counts once.
TEST_P(CylinderCrossings, CountDistancesAndPoints) {
    const CylinderCrossingCase& c = GetParam();
    const stcCylinder cylinder({0, 0, 0}, {0, 0, 1}, 2.0, 1.0);
    double t[2];
    stcPoint p[2];
    const int n = cylinder.computeLineIntersections(stcLine(c.origin, c.direction, c.length), t, p);
    ASSERT_EQ(n, c.count);
    // Distances are compared only for the crossings actually reported.
    if (n >= 1) {
        EXPECT_NEAR(t[0], c.t0, 1e-14);
    }
    if (n == 2) {
        EXPECT_NEAR(t[1], c.t1, 1e-14);
    }
    for (int i = 0; i < n; ++i) {
        // Every crossing lies on the surface: a cap disc or the mantle.
        const double r2 = p[i].x * p[i].x + p[i].y * p[i].y;
        // A cap point sits at z = 0 or z = 2, within 1e-14, and no farther from the axis than the
        // radius.
        const bool onCap =
            (std::fabs(p[i].z) < 1e-14 || std::fabs(p[i].z - 2.0) < 1e-14) && r2 <= 1.0 + 1e-14;
        const bool onMantle = std::fabs(r2 - 1.0) < 1e-14 && p[i].z >= 0.0 && p[i].z <= 2.0;
        EXPECT_TRUE(onCap || onMantle) << i;
    }
    if (c.p0.x != 0 || c.p0.y != 0 || c.p0.z != 0) {
        EXPECT_NEAR(p[0].x, c.p0.x, 1e-14);
        EXPECT_NEAR(p[0].y, c.p0.y, 1e-14);
        EXPECT_NEAR(p[0].z, c.p0.z, 1e-14);
    }
}

// Each case's name becomes its test's suffix.
INSTANTIATE_TEST_SUITE_P(UprightCylinder, CylinderCrossings, ::testing::ValuesIn(kCylinderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// A height of -1 leaves the cylinder unbounded along its axis, so only the distance from the axis
// decides containment.
TEST(stcCylinder, NegativeHeightIsInfiniteAndHasNoBoundingBox) {
    const stcCylinder cylinder({0, 0, 0}, {0, 0, 1}, -1.0, 1.0);
    // These sentinel values show that a refused getBoundingBox writes neither output.
    stcPoint low{7, 7, 7}, high{8, 8, 8};
    EXPECT_FALSE(cylinder.getBoundingBox(low, high));
    EXPECT_EQ(low, (stcPoint{7, 7, 7}));
    EXPECT_EQ(high, (stcPoint{8, 8, 8}));
    EXPECT_TRUE(cylinder.containsPoint({0.5, 0.5, 1e6}));
    EXPECT_TRUE(cylinder.containsPoint({0, 1, -1e6}));
    EXPECT_FALSE(cylinder.containsPoint({0, 1.01, 0}));
}

// The cylinder answers its line part's containment slots as a solid.
TEST(stcCylinder, LineSlotsAnswerForTheSolid) {
    const stcCylinder cylinder({0, 0, 0}, {0, 0, 1}, 2.0, 1.0);
    // Binding to the base type sends these calls through stcLine's interface. The cylinder's
    // overrides then answer for the solid, not for the axis segment.
    const stcLine& axis = cylinder;
    EXPECT_TRUE(axis.containsPoint({0.5, 0, 1}));  // off the axis, inside the solid
    EXPECT_FALSE(axis.containsPoint({0, 0, 2.5}));
    EXPECT_TRUE(axis.containsLine(stcLine({0.5, 0, 0.5}, {0, 0, 1}, 1.0)));
    EXPECT_FALSE(axis.containsLine(stcLine({0.5, 0, 0.5}, {0, 0, 1}, 2.0)));
    // containsSegment reaches the solid's answer through the virtual point test.
    EXPECT_TRUE(axis.containsSegment({0.5, 0, 0.5}, {0, 0, 1}, 1.0));
    // An unbounded line cannot fit inside a cylinder of height 2.
    EXPECT_FALSE(axis.containsLine(stcLine({0, 0, 0.5}, {0, 0, 1}, -1.0)));
}

TEST(stcCylinder, PlaneAndLineMeeting) {
    const stcCylinder cylinder({0, 0, 0}, {0, 0, 1}, 2.0, 1.0);
    EXPECT_TRUE(cylinder.intersectsPlane(stcPlane({0, 0, 1}, {0, 0, 1})));  // across the axis
    // A plane along the axis counts only from the side its normal points to.
    EXPECT_TRUE(cylinder.intersectsPlane(stcPlane({-1, 0, 0}, {0.5, 0, 0})));
    EXPECT_FALSE(cylinder.intersectsPlane(stcPlane({1, 0, 0}, {0.5, 0, 0})));
    // The plane x = 1.5 lies beyond the radius of 1.
    EXPECT_FALSE(cylinder.intersectsPlane(stcPlane({-1, 0, 0}, {1.5, 0, 0})));
    EXPECT_FALSE(cylinder.intersectsPlane(stcPlane({0, 0, 1}, {0, 0, 3})));
    EXPECT_TRUE(cylinder.intersectsLine(stcLine({5, 0.5, 100}, {-1, 0, 0}, 1.0)));  // infinite cylinder
    // At y = 1.5 the line passes outside the radius.
    EXPECT_FALSE(cylinder.intersectsLine(stcLine({5, 1.5, 1}, {-1, 0, 0}, -1.0)));
    EXPECT_TRUE(cylinder.intersectsLine(stcLine({0.5, 0.5, 5}, {0, 0, 1}, -1.0)));  // parallel inside
}

TEST(stcCylinder, Measures) {
    // The axis runs along +y from (1,1,1), so the rims lie in y = 1 and y = 5 and spread 1.5 in x
    // and z, giving the box (-0.5,1,-0.5) to (2.5,5,2.5). The bounding radius is the centre-to-rim
    // distance sqrt(2² + 1.5²) = 2.5.
    const stcCylinder cylinder({1, 1, 1}, {0, 1, 0}, 4.0, 1.5);
    EXPECT_DOUBLE_EQ(cylinder.getVolume(), PI * 1.5 * 1.5 * 4.0);
    EXPECT_DOUBLE_EQ(cylinder.getSurfaceArea(), 2 * PI * 1.5 * (1.5 + 4.0));
    EXPECT_DOUBLE_EQ(cylinder.getBoundingRadius(), std::sqrt(4.0 + 2.25));
    EXPECT_EQ(cylinder.getCenter(), (stcPoint{1, 3, 1}));
    stcPoint low, high;
    ASSERT_TRUE(cylinder.getBoundingBox(low, high));
    EXPECT_EQ(low, (stcPoint{-0.5, 1, -0.5}));
    EXPECT_EQ(high, (stcPoint{2.5, 5, 2.5}));
}

// The exact bounding box of tilted cylinders against dense sampling of their two rims: every sample
// lies inside, and the box is no larger than the samples' extent by more than the sampling error.
TEST(stcCylinder, TiltedBoundingBoxMatchesSampling) {
    // A fixed seed keeps the twenty random cylinders the same on every run.
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const stcPoint a = geometry_test::randomPoint(rng, -10, 10);
        const stcPoint u = geometry_test::randomDirection(rng);
        const double h = geometry_test::uniform(rng, 0.0, 8.0), r = geometry_test::uniform(rng, 0.1, 4.0);
        const stcCylinder cylinder(a, u, h, r);
        stcPoint low, high;
        ASSERT_TRUE(cylinder.getBoundingBox(low, high));
        // Crossing u with the x axis, unless u is nearly parallel to it, keeps the cross product
        // well away from zero. e1 and e2 then span the plane of each rim.
        stcPoint e1 = crossProduct(u, std::fabs(u.x) < 0.9 ? stcPoint{1, 0, 0} : stcPoint{0, 1, 0});
        e1.normalize();
        const stcPoint e2 = crossProduct(u, e1);
        stcPoint seenLow{1e300, 1e300, 1e300}, seenHigh{-1e300, -1e300, -1e300};
        constexpr int kSamples = 20000;
        for (int k = 0; k < kSamples; ++k) {
            const double phi = 2 * PI * k / kSamples;
            // A cylinder's extent in each axis is reached on one of its two rim circles, so
            // sampling the base and top rims is enough.
            for (const stcPoint& centre : {a, a + h * u}) {
                const stcPoint q = centre + r * std::cos(phi) * e1 + r * std::sin(phi) * e2;
                seenLow = {std::fmin(seenLow.x, q.x), std::fmin(seenLow.y, q.y), std::fmin(seenLow.z, q.z)};
                seenHigh = {std::fmax(seenHigh.x, q.x), std::fmax(seenHigh.y, q.y),
                            std::fmax(seenHigh.z, q.z)};
            }
        }
        // Samples are 2π/kSamples apart, so a true extreme lies within π/kSamples of a sample,
        // where the circle falls short by r(1 - cos(π/kSamples)). The 1e-12 term covers rounding.
        const double sampling = r * (1 - std::cos(PI / kSamples)) + 1e-12;
        // The exact box must hold every sample.
        EXPECT_LE(low.x, seenLow.x + 1e-12);
        EXPECT_LE(low.y, seenLow.y + 1e-12);
        EXPECT_LE(low.z, seenLow.z + 1e-12);
        EXPECT_GE(high.x, seenHigh.x - 1e-12);
        EXPECT_GE(high.y, seenHigh.y - 1e-12);
        EXPECT_GE(high.z, seenHigh.z - 1e-12);
        // The box may also exceed the sampled extent by no more than the sampling error.
        EXPECT_NEAR(low.x, seenLow.x, sampling);
        EXPECT_NEAR(low.y, seenLow.y, sampling);
        EXPECT_NEAR(low.z, seenLow.z, sampling);
        EXPECT_NEAR(high.x, seenHigh.x, sampling);
        EXPECT_NEAR(high.y, seenHigh.y, sampling);
        EXPECT_NEAR(high.z, seenHigh.z, sampling);
    }
}
