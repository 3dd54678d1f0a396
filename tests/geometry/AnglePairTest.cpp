#include <gtest/gtest.h>

#include <cmath>

#include "Pi.h"
#include "geometry/AnglePair.h"

namespace {

struct RotationCase {
    const char* name;
    double angles[2];
    stcPoint in, expected;
};

// A rotation about y by angles[0], then about z by angles[1]; residues below 1e-14 come out as 0.
const RotationCase kRotationCases[] = {
    {"Identity", {0, 0}, {0.6, 0, 0.8}, {0.6, 0, 0.8}},
    {"QuarterAboutYTakesXToMinusZ", {PI / 2, 0}, {1, 0, 0}, {0, 0, -1}},
    {"QuarterAboutYTakesZToX", {PI / 2, 0}, {0, 0, 1}, {1, 0, 0}},
    {"QuarterAboutZTakesXToY", {0, PI / 2}, {1, 0, 0}, {0, 1, 0}},
    {"YThenZ", {PI / 2, PI / 2}, {0, 0, 1}, {0, 1, 0}},
    {"ResultIsNormalised", {0, 0}, {0, 3, 4}, {0, 0.6, 0.8}},
};

void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.name;
}

class RotateVectorByAngles : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotateVectorByAngles, Table) {
    const RotationCase& c = GetParam();
    stcPoint out{9, 9, 9};
    const stcPoint& result = rotateVectorByAngles(out, c.angles, c.in);
    EXPECT_EQ(&result, &out);
    EXPECT_NEAR(out.x, c.expected.x, 1e-15);
    EXPECT_NEAR(out.y, c.expected.y, 1e-15);
    EXPECT_NEAR(out.z, c.expected.z, 1e-15);
    if (c.expected.x == 0.0) {
        EXPECT_EQ(out.x, 0.0);
    }
    if (c.expected.y == 0.0) {
        EXPECT_EQ(out.y, 0.0);
    }
    if (c.expected.z == 0.0) {
        EXPECT_EQ(out.z, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RotateVectorByAngles, ::testing::ValuesIn(kRotationCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(AnglePair, RotationReadsTheTwoAnglesAndMayWorkInPlace) {
    AnglePair pair;
    pair.first = 0.3;
    pair.second = -1.1;
    const double angles[2] = {0.3, -1.1};
    stcPoint expected;
    rotateVectorByAngles(expected, angles, stcPoint{0.2, -0.4, 0.7});
    stcPoint v{0.2, -0.4, 0.7};
    rotateVectorByAngles(v, pair, v);
    EXPECT_EQ(v, expected);
    EXPECT_NEAR(squaredLength(v), 1.0, 1e-15);
}
