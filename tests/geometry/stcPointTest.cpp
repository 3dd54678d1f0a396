/*
 * Tests stcPoint normalization, the cross and dot products, squared length and clearing of tiny
 * components.
 */
#include <gtest/gtest.h>

#include "geometry/stcPoint.h"

TEST(stcPoint, NormalizeReturnsLengthAndScalesToUnit) {
    stcPoint p{3.0, 0.0, 4.0};
    EXPECT_EQ(p.normalize(), 5.0);
    EXPECT_EQ(p, (stcPoint{0.6, 0.0, 0.8}));

    // A zero vector stays zero and reports length 0.
    stcPoint zero;
    EXPECT_EQ(zero.normalize(), 0.0);
    EXPECT_EQ(zero, (stcPoint{0.0, 0.0, 0.0}));
}

TEST(stcPoint, VectorProducts) {
    const stcPoint x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    EXPECT_EQ(crossProduct(x, y), z);
    EXPECT_EQ(crossProduct(y, z), x);
    EXPECT_EQ(crossProduct(z, x), y);
    EXPECT_EQ(dotProduct(stcPoint{1, 2, 3}, stcPoint{4, -5, 6}), 12.0);
    EXPECT_EQ(squaredLength(stcPoint{1, 2, 3}), 14.0);
}

// Components smaller in magnitude than 1e-14 are cleared; -1e-14 itself is kept.
TEST(stcPoint, ClearTinyComponentsKeepsTheLimitItself) {
    stcPoint p{9.9e-15, -1e-14, 1e-20};
    clearTinyComponents(p);
    EXPECT_EQ(p, (stcPoint{0.0, -1e-14, 0.0}));
}
