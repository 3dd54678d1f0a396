/*
 * Tests the electron state: reset and construction, the energy terms and their floored form, moves
 * that track the deepest position outside vacuum, the clamped angle to a direction, and rotation
 * of a given direction only.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Pi.h"
#include "geometry/Electron.h"
#include "results/ElectronResults.h"

namespace {

// The reset state: electron number 1 at the origin heading along +z, with every angle, energy term
// and absorbed energy at zero.
void expectResetState(const Electron& e) {
    EXPECT_EQ(e.electronNumber, 1);
    EXPECT_EQ(e.position, (stcPoint{0, 0, 0}));
    EXPECT_EQ(e.previousPosition, (stcPoint{0, 0, 0}));
    EXPECT_EQ(e.direction, (stcPoint{0, 0, 1}));
    EXPECT_EQ(e.pathLength_A, 0.0);
    EXPECT_EQ(e.scatteringAngles.theta, 0.0);
    EXPECT_EQ(e.scatteringAngles.phi, 0.0);
    EXPECT_EQ(e.scatteringAngles.cosTheta, 0.0);
    EXPECT_EQ(e.scatteringAngles.cosPhi, 0.0);
    EXPECT_EQ(e.getAngleToDetector_rad(), 0.0);
    EXPECT_EQ(e.cosAngleToDetector, 0.0);
    EXPECT_EQ(e.sinAngleToDetector, 0.0);
    for (const EnergyTerms* terms : {&e.previousEnergy, &e.currentEnergy}) {
        EXPECT_EQ(terms->energy_keV, 0.0);
        EXPECT_EQ(terms->t, 0.0);
        EXPECT_EQ(terms->tPlusOne, 0.0);
        EXPECT_EQ(terms->betaGamma, 0.0);
        EXPECT_EQ(terms->beta, 0.0);
    }
    EXPECT_EQ(e.absorbedEnergy_keV, 0.0);
}

}  // namespace

TEST(ElectronTest, ConstructionAndResetClearEverything) {
    Electron e;
    expectResetState(e);

    e.electronNumber = 42;
    e.position = {1, 2, 3};
    e.previousPosition = {4, 5, 6};
    e.direction = {0, 1, 0};
    e.pathLength_A = 7;
    e.scatteringAngles = ScatteringAngles{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    // This fills the detector angle fields so that reset must clear them too.
    e.computeAngleToBeam({1, 0, 0});
    e.previousEnergy.setEnergy(20);
    e.currentEnergy.setEnergy(19);
    e.absorbedEnergy_keV = 3;
    e.reset();
    expectResetState(e);
}

TEST(ElectronTest, EnergyTermsFollowTheEnergy) {
    EnergyTerms terms;
    // At one rest energy t is 1, tPlusOne 2, betaGamma sqrt(3) and beta sqrt(3) / 2.
    terms.setEnergy(kElectronRestEnergy_keV);
    EXPECT_DOUBLE_EQ(terms.t, 1.0);
    EXPECT_DOUBLE_EQ(terms.tPlusOne, 2.0);
    EXPECT_DOUBLE_EQ(terms.betaGamma, std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(terms.beta, std::sqrt(3.0) / 2.0);
    terms.clear();
    EXPECT_EQ(terms.beta, 0.0);
    EXPECT_EQ(terms.tPlusOne, 0.0);
}

TEST(ElectronTest, FlooredEnergyTermsStayFiniteForAStoppedElectronOnly) {
    EnergyTerms plain;
    EnergyTerms floored;
    plain.setEnergy(0.0);
    // At zero energy the floored form gives 0.0032 for betaGamma and beta, where the plain form
    // gives 0.
    floored.setEnergyFloored(0.0);
    EXPECT_EQ(plain.betaGamma, 0.0);
    EXPECT_EQ(floored.betaGamma, 0.0032);
    EXPECT_EQ(floored.beta, 0.0032);

    // Above the floor both give the same terms, bit for bit.
    plain.setEnergy(0.01);
    floored.setEnergyFloored(0.01);
    EXPECT_EQ(plain.betaGamma, floored.betaGamma);
    EXPECT_EQ(plain.beta, floored.beta);
}

TEST(ElectronTest, MoveToRaisesTheMaximumDepthOnlyOutsideVacuumAndStrictly) {
    struct Move {
        double z;
        bool inVacuum;
        double expectedMaximum;
    };
    // The maximum rises only outside vacuum and only past its value: 80 and 1e9 in vacuum, the
    // repeated 50 and -5 leave it, and 60 raises it.
    const Move moves[] = {
        {50.0, false, 50.0}, {80.0, true, 50.0},  {50.0, false, 50.0},
        {-5.0, false, 50.0}, {60.0, false, 60.0}, {1e9, true, 60.0},
    };
    Electron e;
    ElectronResults results;
    EXPECT_EQ(results.maximumPositionZ_A, 0.0);
    double path = 0.0;
    stcPoint last{0, 0, 0};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.z);
        const stcPoint to{1.0, 2.0, m.z};
        path += 2.5;
        // moveTo returns the new z, moves the old position to previousPosition and adds the step
        // to the path length.
        EXPECT_EQ(e.moveTo(2.5, to, results, m.inVacuum), m.z);
        EXPECT_EQ(e.previousPosition, last);
        EXPECT_EQ(e.position, to);
        EXPECT_DOUBLE_EQ(e.pathLength_A, path);
        EXPECT_EQ(results.maximumPositionZ_A, m.expectedMaximum);
        last = to;
    }
}

TEST(ElectronTest, AngleToBeam) {
    struct Case {
        const char* name;
        stcPoint electron, toward;
        double angle, cosine, sine;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {"Same", {0, 0, 1}, {0, 0, 1}, 0.0, 1.0, 0.0},
        {"Opposite", {0, 0, 1}, {0, 0, -1}, PI, -1.0, std::sin(PI)},
        {"Perpendicular", {1, 0, 0}, {0, 1, 0}, PI / 2, 0.0, 1.0},
        {"FortyFive", {s, 0, s}, {0, 0, 1}, PI / 4, s, std::sin(PI / 4)},
        // A direction a rounding error longer than unit length must not give NaN.
        {"JustPastOne", {0, 0, 1.0 + 1e-15}, {0, 0, 1}, 0.0, 1.0, 0.0},
        {"JustPastMinusOne", {0, 0, -1.0 - 1e-15}, {0, 0, 1}, PI, -1.0, std::sin(PI)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Electron e;
        e.direction = c.electron;
        // The cosine is clamped, so directions a rounding error past unit length give 0 or pi
        // rather than NaN; the sine is also returned.
        const double sine = e.computeAngleToBeam(c.toward);
        EXPECT_NEAR(e.getAngleToDetector_rad(), c.angle, 1e-12);
        EXPECT_NEAR(e.cosAngleToDetector, c.cosine, 1e-12);
        EXPECT_NEAR(e.sinAngleToDetector, c.sine, 1e-12);
        EXPECT_EQ(sine, e.sinAngleToDetector);
        EXPECT_FALSE(std::isnan(sine));
    }
}

TEST(ElectronTest, RotateDirectionTouchesOnlyTheGivenDirection) {
    Electron e;
    e.direction = {0, 0, 1};
    e.scatteringAngles =
        ScatteringAngles{0.3, 0.2, std::cos(0.3), std::sin(0.3), std::cos(0.2), std::sin(0.2)};
    const Electron before = e;

    const ScatteringAngles angles{PI / 2, 0.0, std::cos(PI / 2), 1.0, 1.0, 0.0};
    stcPoint d{0, 1, 0};
    // Rotating (0, 1, 0) by theta pi/2 and phi 0 gives (1, 0, 0), while the electron's own
    // direction, angles and position stay as they were.
    e.rotateDirection(angles, d);
    EXPECT_EQ(d, (stcPoint{1, 0, 0}));
    EXPECT_EQ(e.direction, before.direction);
    EXPECT_EQ(e.scatteringAngles.theta, before.scatteringAngles.theta);
    EXPECT_EQ(e.position, before.position);
}
