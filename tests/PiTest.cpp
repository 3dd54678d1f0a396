/*
 * Checks that PI equals 4·atan(1) exactly, to the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Pi.h"

TEST(Pi, EqualsFourArctanOne) {
    EXPECT_EQ(PI, 4.0 * std::atan(1.0));
}
