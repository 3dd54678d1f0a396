/*
 * Tests of stcLine, a line from an origin along a direction with a length, where a length of -1 or
 * 0 means unbounded in both directions. A parameter table checks containsPoint along the z axis.
 * The remaining tests cover the end point, segment and line containment, liesOn, and set and copy.
 */
#include <gtest/gtest.h>

#include "geometry/stcLine.h"

namespace {

struct LinePointCase {
    const char* name;
    double length;
    stcPoint q;
    bool expected;
};

// A bounded line holds the closed range from 0 to its length along the direction. A point 1e-3 off
// the axis is rejected.
const LinePointCase kLinePointCases[] = {
    {"EndPoint", 10.0, {0, 0, 10}, true},
    {"Inside", 10.0, {0, 0, 3}, true},
    {"Origin", 10.0, {0, 0, 0}, true},
    {"BehindOrigin", 10.0, {0, 0, -3}, false},
    {"BeyondEnd", 10.0, {0, 0, 10.5}, false},
    {"OffLine", 10.0, {0, 1e-3, 3}, false},
    {"UnboundedBehindOrigin", -1.0, {0, 0, -3}, true},
    {"UnboundedFarAhead", -1.0, {0, 0, 1e12}, true},
    {"LengthZeroIsUnbounded", 0.0, {0, 0, -3}, true},
};

void PrintTo(const LinePointCase& c, std::ostream* os) {
    *os << c.name;
}

class LineContainsPoint : public ::testing::TestWithParam<LinePointCase> {};

TEST_P(LineContainsPoint, AlongZFromOrigin) {
    const LinePointCase& c = GetParam();
    const stcLine line({0, 0, 0}, {0, 0, 1}, c.length);
    EXPECT_EQ(line.containsPoint(c.q), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineContainsPoint, ::testing::ValuesIn(kLinePointCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(stcLine, EndPointOfAnUnboundedLineIsNotGiven) {
    const stcLine line({1, 2, 3}, {0, 1, 0}, 0.0);
    stcPoint end{7, 7, 7};
    // An unbounded line has no end point, and the output keeps its earlier value.
    EXPECT_FALSE(line.getEndPoint(end));
    EXPECT_EQ(end, (stcPoint{7, 7, 7}));
    // computeEndPoint answers even for an unbounded line, here giving the origin.
    EXPECT_EQ(line.computeEndPoint(), (stcPoint{1, 2, 3}));

    const stcLine bounded({1, 2, 3}, {0, 1, 0}, 4.0);
    EXPECT_TRUE(bounded.getEndPoint(end));
    EXPECT_EQ(end, (stcPoint{1, 6, 3}));
}

TEST(stcLine, ContainsSegment) {
    const stcLine line({0, 0, 0}, {1, 0, 0}, 10.0);
    EXPECT_TRUE(line.containsSegment({2, 0, 0}, {1, 0, 0}, 8.0));
    // The reversed segment runs from x = 8 back 8 units, covering x = 0 to 8.
    EXPECT_TRUE(line.containsSegment({8, 0, 0}, {-1, 0, 0}, 8.0));   // reversed direction
    EXPECT_FALSE(line.containsSegment({2, 0, 0}, {1, 0, 0}, 8.5));   // runs past the end
    EXPECT_FALSE(line.containsSegment({2, 0, 0}, {1, 0, 0}, -1.0));  // unbounded in a bounded line
    EXPECT_FALSE(line.containsSegment({2, 0, 0}, {0, 1, 0}, 1.0));

    const stcLine unbounded({0, 0, 0}, {1, 0, 0}, -1.0);
    EXPECT_TRUE(unbounded.containsSegment({-5, 0, 0}, {1, 0, 0}, -1.0));
    EXPECT_TRUE(unbounded.containsLine(line));
    EXPECT_FALSE(line.containsLine(unbounded));
    // liesOn asks the opposite question: whether this line lies within the given one.
    EXPECT_TRUE(line.liesOn({0, 0, 0}, {-1, 0, 0}, -1.0));
    EXPECT_FALSE(unbounded.liesOn({0, 0, 0}, {1, 0, 0}, 10.0));
}

TEST(stcLine, SetAndCopy) {
    stcLine line;
    line.set({1, 2, 3}, {0, 0, 1}, 5.0);
    stcLine other;
    other.copy(line);
    EXPECT_EQ(other.origin, (stcPoint{1, 2, 3}));
    EXPECT_EQ(other.direction, (stcPoint{0, 0, 1}));
    EXPECT_EQ(other.length, 5.0);
}
