/*
 * Tests how lines meet a sphere and checks the sphere's measures. computeLineIntersections returns
 * how many crossings lie within the line's length, with their distances and points in order.
 * intersectLine records a segment, the plane and line tests answer yes or no, and the measures
 * follow the usual sphere formulas.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Pi.h"
#include "geometry/stcSphere.h"

namespace {

// t0 and t1 are distances along the line; only the first count of them are checked. A tangent
// touch counts once, a start inside gives only the exit, and a length of -1 means the line has no
// end.
struct SphereCrossingCase {
    const char* name;
    stcPoint origin, direction;
    double length;
    int count;
    double t0, t1;
};

// Unit sphere at the origin.
const SphereCrossingCase kSphereCases[] = {
    {"ReachesOnlyTheNearSide", {0, 0, -5}, {0, 0, 1}, 4.5, 1, 4.0, 0},
    {"TooShort", {0, 0, -5}, {0, 0, 1}, 3.0, 0, 0, 0},
    {"Unbounded", {0, 0, -5}, {0, 0, 1}, -1.0, 2, 4.0, 6.0},
    {"Tangent", {1, 0, -5}, {0, 0, 1}, -1.0, 1, 5.0, 0},
    {"TangentBehind", {1, 0, 5}, {0, 0, 1}, -1.0, 0, 0, 0},
    {"FromInside", {0, 0.5, 0}, {0, 1, 0}, -1.0, 1, 0.5, 0},
    {"FromInsideEndsInside", {0, 0.5, 0}, {0, 1, 0}, 0.25, 0, 0, 0},
    {"Behind", {0, 0, 5}, {0, 0, 1}, -1.0, 0, 0, 0},
    {"Misses", {1.5, 0, -5}, {0, 0, 1}, -1.0, 0, 0, 0},
};

void PrintTo(const SphereCrossingCase& c, std::ostream* os) {
    *os << c.name;
}

class SphereCrossings : public ::testing::TestWithParam<SphereCrossingCase> {};

TEST_P(SphereCrossings, CountAndDistances) {
    const SphereCrossingCase& c = GetParam();
    const stcSphere sphere({0, 0, 0}, 1.0);
    double t[2];
    stcPoint p[2];
    const int n = sphere.computeLineIntersections(stcLine(c.origin, c.direction, c.length), t, p);
    ASSERT_EQ(n, c.count);
    if (n >= 1) {
        EXPECT_DOUBLE_EQ(t[0], c.t0);
    }
    if (n == 2) {
        EXPECT_DOUBLE_EQ(t[1], c.t1);
    }
    // Every reported point must lie on the unit sphere.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(squaredLength(p[i]), 1.0, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(UnitSphere, SphereCrossings, ::testing::ValuesIn(kSphereCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The line ends inside the sphere, so the exit is its end point: 4.5 along, at (0, 0, -0.5).
TEST(stcSphere, RecordOfABoundedLineEndingInside) {
    const stcSphere sphere({0, 0, 0}, 1.0);
    LineSegment segment;
    EXPECT_EQ(sphere.intersectLine(stcLine({0, 0, -5}, {0, 0, 1}, 4.5), segment), 1);
    EXPECT_DOUBLE_EQ(segment.entryDistance, 4.0);
    EXPECT_EQ(segment.entryPoint, (stcPoint{0, 0, -1}));
    EXPECT_DOUBLE_EQ(segment.exitDistance, 4.5);
    EXPECT_EQ(segment.exitPoint, (stcPoint{0, 0, -0.5}));
}

// Touching counts as meeting, and a plane with its normal turned away still meets the sphere.
TEST(stcSphere, PlaneAndLineMeeting) {
    const stcSphere sphere({0, 0, 0}, 2.0);
    EXPECT_TRUE(sphere.intersectsPlane(stcPlane({0, 0, 1}, {0, 0, 2})));  // touching counts
    EXPECT_TRUE(sphere.intersectsPlane(stcPlane({0, 0, -1}, {0, 0, 1.5})));
    EXPECT_FALSE(sphere.intersectsPlane(stcPlane({0, 0, 1}, {0, 0, -2.5})));
    EXPECT_TRUE(sphere.intersectsLine(stcLine({0, 1, -9}, {0, 0, 1}, -1)));
    EXPECT_TRUE(sphere.intersectsLine(stcLine({0, 0, 1}, {1, 0, 0}, 5)));  // starts inside
    // A segment whose ends are outside is judged by the infinite line.
    EXPECT_TRUE(sphere.intersectsLine(stcLine({0, 0, 9}, {0, 0, 1}, 1)));
    EXPECT_FALSE(sphere.intersectsLine(stcLine({0, 2.5, 0}, {1, 0, 0}, -1)));
}

// With radius 2 the volume is 4/3·π·8, the area is 4π·4 and the box is the center ± 2. A zero
// radius contains only the center.
TEST(stcSphere, Measures) {
    const stcSphere sphere({1, 2, 3}, 2.0);
    EXPECT_DOUBLE_EQ(sphere.getVolume(), 4.0 / 3.0 * PI * 8.0);
    EXPECT_DOUBLE_EQ(sphere.getSurfaceArea(), 4.0 * PI * 4.0);
    EXPECT_EQ(sphere.getBoundingRadius(), 2.0);
    EXPECT_EQ(sphere.getCenter(), (stcPoint{1, 2, 3}));
    stcPoint low, high;
    EXPECT_TRUE(sphere.getBoundingBox(low, high));
    EXPECT_EQ(low, (stcPoint{-1, 0, 1}));
    EXPECT_EQ(high, (stcPoint{3, 4, 5}));
    EXPECT_TRUE(stcSphere({0, 0, 0}, 0.0).containsPoint({0, 0, 0}));
    EXPECT_FALSE(stcSphere({0, 0, 0}, 0.0).containsPoint({1e-100, 0, 0}));
}
