/*
 * Tests the relativistic conversions between electron speed and kinetic energy: rest, a known
 * gamma of 2, round trips, and non-finite results at or past light speed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ElectronSpeed.h"

TEST(ElectronSpeed, RestAndKnownSpeed) {
    EXPECT_EQ(computeKineticEnergy_keV(0.0), 0.0);
    EXPECT_EQ(computeSpeed_m_s(0.0), 0.0);
    // gamma = 2 at a kinetic energy of one rest energy: v = c sqrt(3) / 2.
    EXPECT_NEAR(computeSpeed_m_s(510.99891), 299792458.0 * std::sqrt(3.0) / 2.0, 1e-6);
    EXPECT_NEAR(computeKineticEnergy_keV(299792458.0 * std::sqrt(3.0) / 2.0), 510.99891, 1e-9);
}

TEST(ElectronSpeed, RoundTrip) {
    for (double v : {1e5, 1e7, 6.5e7, 1.5e8, 2.9e8}) {
        SCOPED_TRACE(v);
        // Each round trip must return its input to a relative 1e-9.
        EXPECT_NEAR(computeSpeed_m_s(computeKineticEnergy_keV(v)), v, v * 1e-9);
    }
    for (double e : {0.05, 1.0, 20.0, 300.0}) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(computeKineticEnergy_keV(computeSpeed_m_s(e)), e, e * 1e-9);
    }
}

TEST(ElectronSpeed, AtOrAboveLightSpeedIsNotFinite) {
    EXPECT_FALSE(std::isfinite(computeKineticEnergy_keV(299792458.0)));
    EXPECT_FALSE(std::isfinite(computeKineticEnergy_keV(3.1e8)));
    // A negative kinetic energy gives a non-finite speed as well.
    EXPECT_FALSE(std::isfinite(computeSpeed_m_s(-1000.0)));
}
