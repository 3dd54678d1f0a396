/*
 * Tests the rotation of directions and points by a pair of angles, a rotation about y by the first
 * and then about z by the second. Directions come out scaled to unit length and points keep their
 * length. An AnglePair also stores the cosines and sines of its angles, and the tests check that
 * the rotation built from those stored values gives exactly the same numbers as the one built from
 * the angles.
 */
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

// Lets gtest print a case by its name in failure messages.
void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.name;
}

class RotateVectorByAngles : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotateVectorByAngles, Table) {
    const RotationCase& c = GetParam();
    // Filled with 9s so that any component the rotation fails to write shows up as a failure.
    stcPoint out{9, 9, 9};
    const stcPoint& result = rotateVectorByAngles(out, c.angles, c.in);
    EXPECT_EQ(&result, &out);
    EXPECT_NEAR(out.x, c.expected.x, 1e-15);
    EXPECT_NEAR(out.y, c.expected.y, 1e-15);
    EXPECT_NEAR(out.z, c.expected.z, 1e-15);
    // The tolerance alone would accept a residue such as 1e-16; expected zeros must be exactly
    // zero.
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

// Names each instance after its case instead of a number.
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
    // The pair's cosines are never set here, so the rotation must be read from the angles; input
    // and output are the same object.
    rotateVectorByAngles(v, pair, v);
    EXPECT_EQ(v, expected);
    // The input has length about 0.81, yet the result has unit length.
    EXPECT_NEAR(squaredLength(v), 1.0, 1e-15);
}

TEST(AnglePair, PointRotationKeepsTheLength) {
    AnglePair pair;
    pair.first = 0.3;
    pair.second = -1.1;
    const stcPoint p{20.0, -40.0, 70.0};
    const stcPoint rotated = rotatePointByAngles(pair, p);
    stcPoint direction;
    rotateVectorByAngles(direction, pair, p);
    EXPECT_NEAR(std::sqrt(squaredLength(rotated)), std::sqrt(squaredLength(p)), 1e-12);
    // The same rotation as for directions, only not scaled to unit length.
    const double length = std::sqrt(squaredLength(p));
    EXPECT_NEAR(rotated.x, direction.x * length, 1e-12);
    EXPECT_NEAR(rotated.y, direction.y * length, 1e-12);
    EXPECT_NEAR(rotated.z, direction.z * length, 1e-12);
}

// A trajectory's beam-frame extremes rotate each point with the cosines computed once; they must be
// the very values of the rotation from the angles, for every quadrant of both angles.
TEST(AnglePair, PointRotationFromCosinesEqualsRotationFromAngles) {
    // The angles cover every quadrant of both angles, and equality is exact, not within a
    // tolerance.
    const double angles[][2] = {{0.0, 0.0}, {0.3, -1.1}, {-2.5, 2.9}, {PI / 2.0, PI}, {1.0e-9, -PI / 3.0}};
    const stcPoint p{20.0, -40.0, 70.0};
    for (const auto& a : angles) {
        const AnglePair pair = makeAnglePair(a[0], a[1]);
        EXPECT_EQ(rotatePointByCosines(pair, p), rotatePointByAngles(pair, p)) << a[0] << " " << a[1];
    }
}

TEST(AnglePair, CosinesFollowTheAngles) {
    AnglePair pair;
    pair.first = 0.25;
    pair.second = PI;
    // A stale cosine that the update must overwrite.
    pair.cosFirst = 7.0;
    EXPECT_EQ(&updateAngleCosines(pair), &pair);
    EXPECT_EQ(pair.cosFirst, std::cos(0.25));
    EXPECT_EQ(pair.sinFirst, std::sin(0.25));
    // The cosine of PI is exactly -1.
    EXPECT_EQ(pair.cosSecond, -1.0);
    EXPECT_EQ(pair.sinSecond, std::sin(PI));
}

TEST(AnglePair, MadePairCarriesItsCosines) {
    const AnglePair pair = makeAnglePair(0.25, PI);
    EXPECT_EQ(pair.first, 0.25);
    EXPECT_EQ(pair.second, PI);
    EXPECT_EQ(pair.cosFirst, std::cos(0.25));
    EXPECT_EQ(pair.sinSecond, std::sin(PI));
}
