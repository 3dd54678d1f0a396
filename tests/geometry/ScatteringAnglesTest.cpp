#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "GeometryTestUtil.h"
#include "Pi.h"
#include "geometry/ScatteringAngles.h"

namespace {

ScatteringAngles makeAngles(double theta, double phi) {
    return {theta, phi, std::cos(theta), std::sin(theta), std::cos(phi), std::sin(phi)};
}

// Unit directions of every branch: z > 0, z < 0, z exactly 0, and along the y axis.
std::vector<stcPoint> sampleDirections() {
    std::mt19937_64 rng(7);
    std::vector<stcPoint> directions = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0},
                                        {0, 0, 1}, {0, 0, -1}, {0.6, 0.8, 0}};
    for (int i = 0; i < 200; ++i) directions.push_back(geometry_test::randomDirection(rng));
    return directions;
}

}  // namespace

TEST(ScatteringAngles, ZeroAnglesLeaveTheDirectionUntouched) {
    stcPoint d{1e-20, 0.0, 1.0};
    makeAngles(0.0, 0.0).rotateDirection(d);
    EXPECT_EQ(d, (stcPoint{1e-20, 0.0, 1.0}));
}

TEST(ScatteringAngles, AlongYUsesTheFixedFrameAndSnaps) {
    stcPoint d{0, 1, 0};
    makeAngles(PI / 2, 0.0).rotateDirection(d);
    EXPECT_EQ(d, (stcPoint{1, 0, 0}));

    // Any other polar angle keeps the component along y, so the deflection is theta here too.
    stcPoint down{0, -1, 0};
    makeAngles(PI / 3, PI / 2).rotateDirection(down);
    EXPECT_EQ(down.x, 0.0);
    EXPECT_DOUBLE_EQ(down.y, -0.5);
    EXPECT_DOUBLE_EQ(down.z, std::sqrt(3.0) / 2);
}

TEST(ScatteringAngles, SmallComponentsComeOutAsZero) {
    stcPoint d{0, 0, 1};
    makeAngles(1e-15, 0.3).rotateDirection(d);  // deflection below the snapping limit
    EXPECT_EQ(d, (stcPoint{0, 0, 1}));
}

// Property: for a unit direction the result is a unit vector at exactly the polar angle from the old
// one, and the azimuth turns the perpendicular part rigidly (two azimuths phi1, phi2 give perpendicular
// parts at the angle phi2 - phi1).
TEST(ScatteringAngles, KeepsUnitLengthAndDeflectsByThePolarAngle) {
    std::mt19937_64 rng(11);
    int index = 0;
    for (const stcPoint& d0 : sampleDirections()) {
        for (int k = 0; k < 5; ++k, ++index) {
            SCOPED_TRACE(index);
            const double theta = geometry_test::uniform(rng, 0.0, PI);
            const double phi1 = geometry_test::uniform(rng, 0.0, 2 * PI);
            const double phi2 = geometry_test::uniform(rng, 0.0, 2 * PI);
            stcPoint d1 = d0, d2 = d0;
            makeAngles(theta, phi1).rotateDirection(d1);
            makeAngles(theta, phi2).rotateDirection(d2);
            EXPECT_NEAR(squaredLength(d1), 1.0, 1e-13);
            EXPECT_NEAR(dotProduct(d0, d1), std::cos(theta), 1e-13);
            const stcPoint p1 = d1 - std::cos(theta) * d0;
            const stcPoint p2 = d2 - std::cos(theta) * d0;
            const double s = std::sin(theta);
            EXPECT_NEAR(dotProduct(p1, p2), s * s * std::cos(phi2 - phi1), 1e-13);
        }
    }
}
