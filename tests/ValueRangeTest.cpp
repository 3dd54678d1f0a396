#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicalConstants.h"
#include "ValueRange.h"

TEST(ValueRange, BoundsIncludedOrNotAndNaNNowhere) {
    const ValueRange closed = closedRange(1e-3, 1e3);
    const ValueRange above = aboveRange(0.0, 100.0);
    struct Case {
        double value;
        bool inClosed;
        bool inAbove;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1e-3, true, true},  {1e3, true, false},   {0.000999, false, true}, {1000.001, false, false},
        {0.0, false, false}, {100.0, true, true},  {-1.0, false, false},    {std::nan(""), false, false},
        {inf, false, false}, {-inf, false, false}, {4.9e-324, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(closed.contains(c.value), c.inClosed);
        EXPECT_EQ(above.contains(c.value), c.inAbove);
    }
}

// The text a message shows: the shortest that reads back, whole numbers below ten million in full.
TEST(ValueRange, TextOfTheBounds) {
    EXPECT_EQ(closedRange(1e-3, 1e3).requirement(), "must be in [0.001, 1000]");
    EXPECT_EQ(aboveRange(0.0, 1e8).text(), "(0, 1e+08]");
    EXPECT_EQ(closedRange(1e-6, 1e6).text(), "[1e-06, 1000000]");
    EXPECT_EQ(closedRange(-1e10, 1e10).text(), "[-1e+10, 1e+10]");
    EXPECT_EQ(closedRange(0.0, 6.283185307179586).text(), "[0, 6.283185307179586]");
    EXPECT_EQ(shortestNumberText(966.26674), "966.26674");
    EXPECT_EQ(shortestNumberText(0.30517578125), "0.30517578125");
}

// A value read in degrees within a range lies within the range converted to the radians it is held
// in, up to the bounds.
TEST(ValueRange, DegreesHeldInRadians) {
    const ValueRange range_deg = closedRange(1e-3, 90.0);
    const ValueRange range_rad = inRadians(range_deg);
    for (const double deg : {1e-3, 0.5, 45.0, 90.0})
        EXPECT_TRUE(range_rad.contains(deg * kRadiansPerDegree)) << deg;
    for (const double deg : {0.0, 9e-4, 90.0001})
        EXPECT_FALSE(range_rad.contains(deg * kRadiansPerDegree)) << deg;
}
