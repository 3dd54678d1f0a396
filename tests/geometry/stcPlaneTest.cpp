/*
 * Tests line-plane intersection and the plane type. intersectLinePlane returns 1 for a single
 * crossing, -1 for a line lying in the plane and 0 otherwise. A maxLength of -1 means the line has
 * no end. Each table case runs as its own parameterised test, named through PrintTo and the name
 * generator.
 */
#include <gtest/gtest.h>

#include "geometry/stcPlane.h"

namespace {

struct LinePlaneCase {
    const char* name;
    stcPoint normal, planePoint, origin, direction;
    double maxLength;
    int expected;
    double t;  // checked when expected is 1 or -1
    stcPoint hit;
};

// The maximum length is inclusive, so 5.0 still reaches the plane at 5. Only crossings ahead of
// the origin count, and the sign of the normal does not matter. In the oblique case, plane x = 3
// is reached at t = 3 / 0.6 = 5, which gives the hit (3, 4, 0).
const LinePlaneCase kLinePlaneCases[] = {
    {"UnboundedReachesPlane", {0, 0, 1}, {0, 0, 5}, {0, 0, 0}, {0, 0, 1}, -1.0, 1, 5.0, {0, 0, 5}},
    {"TooShort", {0, 0, 1}, {0, 0, 5}, {0, 0, 0}, {0, 0, 1}, 4.0, 0, 0, {}},
    {"LengthZeroIsOnlyTheOrigin", {0, 0, 1}, {0, 0, 5}, {0, 0, 0}, {0, 0, 1}, 0.0, 0, 0, {}},
    {"LengthZeroOnThePlane", {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0.0, 1, 0.0, {0, 0, 0}},
    {"ExactlyAtMaximum", {0, 0, 1}, {0, 0, 5}, {0, 0, 0}, {0, 0, 1}, 5.0, 1, 5.0, {0, 0, 5}},
    {"LineInPlane", {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, -1.0, -1, 0.0, {0, 0, 0}},
    {"ParallelOffPlane", {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, -1.0, 0, 0, {}},
    {"PlaneBehindOrigin", {0, 0, 1}, {0, 0, -2}, {0, 0, 0}, {0, 0, 1}, -1.0, 0, 0, {}},
    {"NormalAgainstDirection", {0, 0, -1}, {0, 0, 2}, {1, 1, 0}, {0, 0, 1}, -1.0, 1, 2.0, {1, 1, 2}},
    {"Oblique", {1, 0, 0}, {3, 0, 0}, {0, 0, 0}, {0.6, 0.8, 0}, -1.0, 1, 5.0, {3, 4, 0}},
};

void PrintTo(const LinePlaneCase& c, std::ostream* os) {
    *os << c.name;
}

class IntersectLinePlane : public ::testing::TestWithParam<LinePlaneCase> {};

TEST_P(IntersectLinePlane, ResultDistanceAndPoint) {
    const LinePlaneCase& c = GetParam();
    // The values start at -99 so that a missed write shows up when a hit is expected.
    double t = -99.0;
    stcPoint hit{-99, -99, -99};
    EXPECT_EQ(intersectLinePlane(c.normal, c.planePoint, c.origin, c.direction, c.maxLength, t, hit),
              c.expected);
    if (c.expected != 0) {
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_DOUBLE_EQ(hit.x, c.hit.x);
        EXPECT_DOUBLE_EQ(hit.y, c.hit.y);
        EXPECT_DOUBLE_EQ(hit.z, c.hit.z);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IntersectLinePlane, ::testing::ValuesIn(kLinePlaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The point test is exact: an offset of 1e-300 already lies off the plane.
TEST(stcPlane, DefaultIsTheXYPlaneThroughTheOrigin) {
    const stcPlane plane;
    EXPECT_EQ(plane.normal, (stcPoint{0, 0, 1}));
    EXPECT_EQ(plane.point, (stcPoint{0, 0, 0}));
    EXPECT_TRUE(plane.containsPoint({3, -4, 0}));
    EXPECT_TRUE(plane.containsPoint({0, 0, 0}));
    EXPECT_FALSE(plane.containsPoint({3, -4, 1e-300}));
}

// The same plane needs the same normal orientation but can be given by any point in it; flipping
// the normal or moving along it breaks the match.
TEST(stcPlane, SamePlaneNeedsTheSameNormalOrientation) {
    const stcPlane up({0, 0, 1}, {1, 2, 3});
    EXPECT_TRUE(up.isSamePlane(stcPlane({0, 0, 1}, {-5, 7, 3})));
    EXPECT_FALSE(up.isSamePlane(stcPlane({0, 0, -1}, {1, 2, 3})));
    EXPECT_FALSE(up.isSamePlane(stcPlane({0, 0, 1}, {1, 2, 3.5})));

    stcPlane copy;
    copy.copy(up);
    EXPECT_TRUE(copy.isSamePlane(up));
}

TEST(stcPlane, ContainsLineIgnoresLength) {
    const stcPlane plane({0, 1, 0}, {0, 2, 0});
    EXPECT_TRUE(plane.containsLine(stcLine({5, 2, 5}, {1, 0, 0}, -1.0)));
    EXPECT_TRUE(plane.containsLine(stcLine({5, 2, 5}, {0, 0, 1}, 3.0)));
    EXPECT_FALSE(plane.containsLine(stcLine({5, 2.5, 5}, {1, 0, 0}, 3.0)));  // parallel, off the plane
    EXPECT_FALSE(plane.containsLine(stcLine({5, 2, 5}, {0, 1, 0}, 3.0)));    // crosses it
}
