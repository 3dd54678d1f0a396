/*
 * Tests of stcBox against a unit box and one offset box. A parameter table drives intersectLine,
 * which fills a LineSegment record with the count of crossings, both distances and both points.
 * The other tests call intersectLineBox, the containment and plane queries and the measures
 * directly. Lines are built as stcLine(origin, direction, length), and a length of -1 marks an
 * unbounded line in these cases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/stcBox.h"

namespace {

// The unit box (0,0,0)-(1,1,1).
const stcBox kUnitBox({0, 0, 0}, {1, 1, 1});

// One row of expected output. A miss expects count 0, both distances -1 and both points zero, so
// the record is written even when nothing is hit.
struct BoxRecordCase {
    const char* name;
    stcPoint origin, direction;
    double length;
    int count;
    double entryDistance, exitDistance;
    stcPoint entryPoint, exitPoint;
};

// With one crossing, the line's start or end fills the other side of the record: StartsInside
// enters at distance 0 at its origin, and EndsInside exits at its length 1.5 at x = 0.5.
// ThroughUnbounded starts at x = -1 moving along +x, so it meets x = 0 at distance 1 and x = 1 at
// distance 2.
const BoxRecordCase kBoxRecordCases[] = {
    {"ThroughUnbounded", {-1, 0.5, 0.5}, {1, 0, 0}, -1.0, 2, 1.0, 2.0, {0, 0.5, 0.5}, {1, 0.5, 0.5}},
    {"StartsInside", {0.5, 0.5, 0.5}, {1, 0, 0}, 2.0, 1, 0.0, 0.5, {0.5, 0.5, 0.5}, {1, 0.5, 0.5}},
    {"EndsInside", {-1, 0.5, 0.5}, {1, 0, 0}, 1.5, 1, 1.0, 1.5, {0, 0.5, 0.5}, {0.5, 0.5, 0.5}},
    {"StartsInsideUnbounded", {0.5, 0.5, 0.5}, {0, 0, -1}, -1.0, 1, 0.0, 0.5, {0.5, 0.5, 0.5}, {0.5, 0.5, 0}},
    {"Misses", {-1, 2, 0.5}, {1, 0, 0}, -1.0, 0, -1.0, -1.0, {0, 0, 0}, {0, 0, 0}},
    {"PointsAway", {-1, 0.5, 0.5}, {-1, 0, 0}, -1.0, 0, -1.0, -1.0, {0, 0, 0}, {0, 0, 0}},
    {"TooShortToReach", {-1, 0.5, 0.5}, {1, 0, 0}, 0.5, 0, -1.0, -1.0, {0, 0, 0}, {0, 0, 0}},
    {"LyingInAFace", {-1, 0.5, 0}, {1, 0, 0}, -1.0, 2, 1.0, 2.0, {0, 0.5, 0}, {1, 0.5, 0}},
    {"StartsOnFaceInward", {0, 0.5, 0.5}, {1, 0, 0}, -1.0, 2, 0.0, 1.0, {0, 0.5, 0.5}, {1, 0.5, 0.5}},
    {"StartsOnFaceOutward", {0, 0.5, 0.5}, {-1, 0, 0}, -1.0, 1, 0.0, 0.0, {0, 0.5, 0.5}, {0, 0.5, 0.5}},
};

// Lets gtest print a failing parameter by its case name rather than as raw bytes.
void PrintTo(const BoxRecordCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxRecord : public ::testing::TestWithParam<BoxRecordCase> {};

TEST_P(BoxRecord, IntersectLineFillsTheRecord) {
    const BoxRecordCase& c = GetParam();
    LineSegment segment;
    // intersectLine must leave this value alone; it is checked after the call.
    segment.regionIndex = 42;
    EXPECT_EQ(kUnitBox.intersectLine(stcLine(c.origin, c.direction, c.length), segment), c.count);
    EXPECT_EQ(segment.regionIndex, 42);
    EXPECT_DOUBLE_EQ(segment.entryDistance, c.entryDistance);
    EXPECT_DOUBLE_EQ(segment.exitDistance, c.exitDistance);
    EXPECT_EQ(segment.entryPoint, c.entryPoint);
    EXPECT_EQ(segment.exitPoint, c.exitPoint);
}

// The generator turns each case's name into the test's suffix, so the names must stay unique and
// valid as identifiers.
INSTANTIATE_TEST_SUITE_P(UnitBox, BoxRecord, ::testing::ValuesIn(kBoxRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Lines through an edge or a corner: the two or three faces that meet there give one hit, and the
// exit on the far side is still found.
TEST(stcBox, LinesThroughEdgesAndCornersGiveTwoHits) {
    // The box sits off the origin with sides 7, 3 and 6.5, so no expected coordinate is simply 0
    // or 1.
    const stcBox box({-2, 1, 3}, {5, 4, 9.5});
    struct {
        const char* name;
        stcPoint through, direction;
        stcPoint exit;
    } cases[] = {
        {"EdgeXminYmin", {-2, 1, 6}, {1, 2, 0}, {-0.5, 4, 6}},
        {"EdgeXmaxZmax", {5, 2, 9.5}, {-3, 0, -1}, {-2, 2, 7.166666666666667}},
        {"Corner", {-2, 1, 3}, {7, 3, 6.5}, {5, 4, 9.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcPoint d = c.direction;
        d.normalize();
        // Backing the origin off by 2.5 unit steps makes the expected entry distance 2.5 and the
        // entry point the edge or corner itself. For EdgeXmaxZmax, reaching x = -2 from (5,2,9.5)
        // takes 7/3 of the vector (-3,0,-1), so z drops to 9.5 - 7/3 ≈ 7.1667.
        const stcPoint origin = c.through - 2.5 * d;
        double t[2];
        stcPoint p[2];
        ASSERT_EQ(intersectLineBox(box.min, box.max, origin, d, -1.0, t, p), 2);
        EXPECT_NEAR(t[0], 2.5, 1e-12);
        EXPECT_NEAR(p[0].x, c.through.x, 1e-12);
        EXPECT_NEAR(p[0].y, c.through.y, 1e-12);
        EXPECT_NEAR(p[0].z, c.through.z, 1e-12);
        EXPECT_NEAR(p[1].x, c.exit.x, 1e-12);
        EXPECT_NEAR(p[1].y, c.exit.y, 1e-12);
        EXPECT_NEAR(p[1].z, c.exit.z, 1e-12);
    }
}

TEST(stcBox, ContainmentIsInclusiveAndNeverForAnUnboundedLine) {
    EXPECT_TRUE(kUnitBox.containsPoint({1, 0, 0.5}));
    // Faces count as inside, yet z = 1.0000001 is already outside, so any tolerance is below 1e-7.
    EXPECT_FALSE(kUnitBox.containsPoint({1, 0, 1.0000001}));
    EXPECT_TRUE(kUnitBox.containsLine(stcLine({0.5, 0.5, 0.5}, {0, 0, 1}, 0.5)));
    // A segment from z = 0.5 of length 0.5 ends exactly on the top face and counts; one of length
    // 0.6 runs past it.
    EXPECT_FALSE(kUnitBox.containsLine(stcLine({0.5, 0.5, 0.5}, {0, 0, 1}, 0.6)));
    EXPECT_FALSE(kUnitBox.containsLine(stcLine({0.5, 0.5, 0.5}, {0, 0, 1}, -1.0)));
    EXPECT_TRUE(kUnitBox.containsLine(stcLine({0.5, 0.5, 0.5}, {0, 0, 1}, 0.0)));
    const stcBox inverted({0, 0, 0}, {1, -1, 1});  // min above max on y: holds nothing
    EXPECT_FALSE(inverted.containsPoint({0.5, -0.5, 0.5}));
    double t[2];
    stcPoint p[2];
    // The line runs at y = -0.5, between the inverted bounds, yet no crossings are reported.
    EXPECT_EQ(inverted.computeLineIntersections(stcLine({-1, -0.5, 0.5}, {1, 0, 0}, -1), t, p), 0);
}

// boxIntersectsLine only asks whether the line reaches the plane of a face, wherever on that plane.
TEST(stcBox, IntersectsLineReachesAFacePlane) {
    // Starting at x = -1, a length of 3 reaches the plane x = 0 at distance 1 even though y = 5 is
    // far from the face. A length of 0.5 stops at x = -0.5.
    EXPECT_TRUE(kUnitBox.intersectsLine(stcLine({-1, 5, 0.5}, {1, 0, 0}, 3.0)));  // beside the box
    EXPECT_FALSE(kUnitBox.intersectsLine(stcLine({-1, 5, 0.5}, {1, 0, 0}, 0.5)));
    EXPECT_FALSE(kUnitBox.intersectsLine(stcLine({-1, 5, 0.5}, {-1, 0, 0}, -1.0)));
}

TEST(stcBox, IntersectsPlaneThroughAnEdge) {
    EXPECT_TRUE(kUnitBox.intersectsPlane(stcPlane({0, 0, 1}, {0, 0, 0.5})));
    EXPECT_TRUE(kUnitBox.intersectsPlane(stcPlane({0, 0, 1}, {0, 0, 1})));  // the top face
    EXPECT_FALSE(kUnitBox.intersectsPlane(stcPlane({0, 0, 1}, {0, 0, 1.5})));
    const double s = std::sqrt(0.5);
    // The plane with normal (s, s, 0) through (1, 0.9, 0) is x + y = 1.9, below the box's largest
    // value of x + y, which is 2 on the edge x = y = 1, so it cuts the box. Through (1, 1.1, 0)
    // the plane is x + y = 2.1 and misses.
    EXPECT_TRUE(kUnitBox.intersectsPlane(stcPlane({s, s, 0}, {1, 0.9, 0})));
    EXPECT_FALSE(kUnitBox.intersectsPlane(stcPlane({s, s, 0}, {1, 1.1, 0})));
}

TEST(stcBox, Measures) {
    const stcBox box({1, 2, 3}, {3, 5, 9});
    EXPECT_EQ(box.getVolume(), 36.0);
    EXPECT_EQ(box.getSurfaceArea(), 2.0 * (6 * 2 + 3 * 2 + 6 * 3));
    EXPECT_EQ(box.getCenter(), (stcPoint{2, 3.5, 6}));
    // The bounding radius is half the diagonal: sides 2, 3 and 6 give sqrt(4 + 9 + 36) / 2 = 3.5.
    EXPECT_EQ(box.getBoundingRadius(), 3.5);
    stcPoint low, high;
    EXPECT_TRUE(box.getBoundingBox(low, high));
    EXPECT_EQ(low, box.min);
    EXPECT_EQ(high, box.max);
}
