#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ExpNegative.h"

namespace {

// Distance in units in the last place of the library's value.
double ulps(double value, double reference) {
    const double ulp = std::nextafter(reference, std::numeric_limits<double>::infinity()) - reference;
    return std::fabs(value - reference) / ulp;
}

TEST(ExpNegative, WithinTwoUlpsOfTheLibraryOverTheWholeRange) {
    // Dense at the small exponents of thin absorbers, then across the range up to the cut.
    double worst = 0.0;
    for (double x = 0.0; x < 2.0; x += 1.0 / 4096.0 + 1e-9)
        worst = std::max(worst, ulps(expNegative(x), std::exp(-x)));
    for (double x = 2.0; x <= 708.0; x += 0.0137) worst = std::max(worst, ulps(expNegative(x), std::exp(-x)));
    // The reduction's boundaries, where r is +-ln2/2.
    for (int k = 0; k < 1020; ++k) {
        const double x = (k + 0.5) * 0.6931471805599453;
        for (const double y : {std::nextafter(x, 0.0), x, std::nextafter(x, 1e9)})
            worst = std::max(worst, ulps(expNegative(y), std::exp(-y)));
    }
    EXPECT_LE(worst, 2.0);
}

TEST(ExpNegative, EdgeValues) {
    EXPECT_EQ(expNegative(0.0), 1.0);
    EXPECT_EQ(expNegative(5e-324), 1.0);
    EXPECT_EQ(expNegative(std::log(2.0)), 0.5);
    EXPECT_GT(expNegative(708.0), 0.0);
    EXPECT_EQ(expNegative(std::nextafter(708.0, 1e9)), 0.0);
    EXPECT_EQ(expNegative(1e300), 0.0);
    EXPECT_EQ(expNegative(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(expNegative(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

}  // namespace
