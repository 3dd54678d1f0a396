#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "models/Ran3.h"

namespace {

std::vector<double> drawRan3(int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(ran3());
    return values;
}

TEST(Ran3, RestartingWithASeedRepeatsTheSequence) {
    restartRan3(12345);
    const std::vector<double> first = drawRan3(200);
    EXPECT_EQ(ran3Seed, 1);
    restartRan3(12345);
    EXPECT_EQ(drawRan3(200), first);
    restartRan3(12346);
    EXPECT_NE(drawRan3(200), first);

    // A negative seed variable restarts from its absolute value on the next draw.
    ran3Seed = -12345;
    EXPECT_EQ(drawRan3(200), first);
}

TEST(Ran3, SmallestSeedDoesNotOverflow) {
    // |161803398 - 2147483648| and |161803398 - 1147483648| agree modulo 10^9, so both seeds start the
    // same sequence.
    restartRan3(std::numeric_limits<std::int32_t>::min());
    const std::vector<double> fromMinimum = drawRan3(100);
    restartRan3(1147483648);
    EXPECT_EQ(drawRan3(100), fromMinimum);
}

TEST(Ran3, DrawsStayInRangeAndAreRemembered) {
    restartRan3(-7);
    double sum = 0.0;
    double sumSquares = 0.0;
    const int n = 1000000;
    for (int i = 0; i < n; ++i) {
        const double value = ran3();
        ASSERT_GE(value, 1e-8);
        ASSERT_LT(value, 1.0);
        ASSERT_EQ(lastRan3Value, value);
        sum += value;
        sumSquares += (value - 0.5) * (value - 0.5);
    }
    // Uniform on [0, 1): mean 1/2 (sd 1/sqrt(12 n)), variance 1/12 (sd sqrt(1/180 n)).
    EXPECT_NEAR(sum / n, 0.5, 3.0 * std::sqrt(1.0 / 12.0 / n));
    EXPECT_NEAR(sumSquares / n, 1.0 / 12.0, 3.0 * std::sqrt(1.0 / 180.0 / n));
}

}  // namespace
