#include <gtest/gtest.h>

#include "geometry/CubicSpline.h"

TEST(CubicSpline, NaturalSplineThroughThreePoints) {
    const double x[] = {0, 1, 2};
    const double y[] = {0, 1, 0};
    double y2[3] = {9, 9, 9};
    computeSplineSecondDerivatives(x, y, 3, kNaturalSplineEnd, kNaturalSplineEnd, y2);
    EXPECT_DOUBLE_EQ(y2[0], 0);
    EXPECT_DOUBLE_EQ(y2[1], -3);
    EXPECT_DOUBLE_EQ(y2[2], 0);

    struct Case {
        double x0, expected;
    };
    // Knots themselves, between them, and outside (the end intervals' cubics carried on).
    for (const Case& c :
         {Case{0.5, 0.6875}, Case{1.5, 0.6875}, Case{1, 1}, Case{2, 0}, Case{-1, -1}, Case{3, -1}}) {
        SCOPED_TRACE(c.x0);
        double y0 = 0;
        EXPECT_TRUE(interpolateSpline(x, y, y2, 3, c.x0, y0));
        EXPECT_NEAR(y0, c.expected, 1e-15);
    }
}

TEST(CubicSpline, ClampedSplineReproducesAQuadratic) {
    // A quadratic is a cubic spline; with its true end slopes the clamped spline is that quadratic.
    const double x[] = {0, 1, 2, 3, 4};
    const double y[] = {0, 1, 4, 9, 16};
    double y2[5] = {};
    computeSplineSecondDerivatives(x, y, 5, 0.0, 8.0, y2);
    for (double x0 : {0.25, 1.5, 2.5, 3.75}) {
        SCOPED_TRACE(x0);
        double y0 = 0;
        ASSERT_TRUE(interpolateSpline(x, y, y2, 5, x0, y0));
        EXPECT_NEAR(y0, x0 * x0, 1e-12);
    }
}

TEST(CubicSpline, CoincidentKnotsGiveNoValue) {
    const double x[] = {0, 0, 1};
    const double y[] = {0, 1, 2};
    const double y2[] = {0, 0, 0};
    double y0 = 42;
    // Bisection for -0.5 ends between the two knots at 0.
    EXPECT_FALSE(interpolateSpline(x, y, y2, 3, -0.5, y0));
    EXPECT_EQ(y0, 42);
    EXPECT_TRUE(interpolateSpline(x, y, y2, 3, 0.5, y0));
    EXPECT_EQ(y0, 1.5);
    EXPECT_FALSE(interpolateSpline(x, y, y2, 1, 0.5, y0));

    double single[1] = {5};
    computeSplineSecondDerivatives(x, y, 1, kNaturalSplineEnd, kNaturalSplineEnd, single);
    EXPECT_EQ(single[0], 0);
}
