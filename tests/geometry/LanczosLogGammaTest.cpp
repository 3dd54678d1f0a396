#include <gtest/gtest.h>

#include <cmath>

#include "geometry/LanczosLogGamma.h"

TEST(LanczosLogGamma, SevenSevenCoefficientsMatchTheLogGammaFunction) {
    stcVec<double> c;
    computeLanczosCoefficients(7, 7, c);
    ASSERT_EQ(c.length(), 8);
    EXPECT_NEAR(computeLogGamma(5, 7, c), std::log(120.0), 1e-13);

    // Against the C library's lgamma (ln Gamma(x + 1) = ln x!) over the whole range of factorials that
    // a double holds, and at a few points between them.
    for (int x = 0; x <= 170; ++x) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(computeLogGamma(x, 7, c), std::lgamma(x + 1.0), 2e-12);
    }
    for (double x : {0.5, 1.5, 2.25, 10.75, 99.5}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(computeLogGamma(x, 7, c), std::lgamma(x + 1.0), 2e-12);
    }
}

TEST(LanczosLogGamma, SeriesHasOneMoreTermThanItsOrder) {
    stcVec<double> p;
    computeLanczosSeries(3, 5, p);
    EXPECT_EQ(p.length(), 4);
    computeLanczosSeries(-1, 5, p);  // refused: p stays as it was
    EXPECT_EQ(p.length(), 4);
    // Alternating signs: the series of a convergent expansion.
    EXPECT_GT(p[0], 0);
    EXPECT_LT(p[1], 0);
    EXPECT_GT(p[2], 0);
}
