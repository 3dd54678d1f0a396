/*
 * Tests how ElectronExitResults turns one electron's exit into an ElectronExitData record.
 * Positions given in ångström are stored in nanometres, and the energy lost is the setup beam
 * energy minus the exit energy. The exit direction becomes polar and azimuthal angles in the
 * specimen frame and in the beam frame set by the tilt angles. Records are kept only up to a
 * maximum, and setup empties the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Pi.h"
#include "results/ElectronExitResults.h"

// With 20 keV in and 15.5 keV out, the loss is 4.5 keV, and the position {100, -200, 0} Å becomes
// {10, -20, 0} nm. Without tilt, the beam-frame figures equal the specimen ones.
TEST(ElectronExitResults, ExitRecordConvertsUnitsAndCopiesTheTrajectoryFigures) {
    ElectronExitResults exits;
    exits.setup("run", 20.0, AnglePair());
    MinimumMaximumPosition extremes;
    extremes.specimenMaximum_A = {1.0, 2.0, 3.0};
    ASSERT_TRUE(exits.addExit({100.0, -200.0, 0.0}, 15.5, {0.0, 0.0, -1.0}, extremes, 42, 123.5));
    const ElectronExitData& e = exits.getExits().at(0);
    EXPECT_EQ(e.exitPosition_nm, (stcPoint{10.0, -20.0, 0.0}));
    EXPECT_EQ(e.beamExitPosition_nm, e.exitPosition_nm);
    EXPECT_EQ(e.exitEnergy_keV, 15.5);
    EXPECT_EQ(e.energyLost_keV, 4.5);
    EXPECT_EQ(e.extremes.specimenMaximum_A, extremes.specimenMaximum_A);
    EXPECT_EQ(e.collisionCount, 42);
    EXPECT_EQ(e.pathLength_nm, 123.5);
    EXPECT_DOUBLE_EQ(e.polarAngle_rad, PI);
    EXPECT_DOUBLE_EQ(e.beamPolarAngle_rad, PI);
}

// The polar angle is measured from +z, and the azimuth runs from +x towards +y over [0, 2π): -y
// gives 3π/2, not -π/2, and a direction along z gets azimuth 0.
TEST(ElectronExitResults, ExitAngles) {
    struct Case {
        const char* name;
        stcPoint direction;
        double polar, azimuth;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {"StraightDown", {0, 0, 1}, 0.0, 0.0},
        // Rounding leaves a unit vector just past 1: still 0, not NaN.
        {"JustPastOne", {0, 0, 1.0 + 1e-15}, 0.0, 0.0},
        {"AlongX", {1, 0, 0}, PI / 2, 0.0},
        {"AlongY", {0, 1, 0}, PI / 2, PI / 2},
        {"AlongMinusY", {0, -1, 0}, PI / 2, 3 * PI / 2},
        {"AlongMinusX", {-1, 0, 0}, PI / 2, PI},
        {"FourthQuadrantUp", {s, -s, 0}, PI / 2, 7 * PI / 4},
        {"Backwards", {0, 0, -1}, PI, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElectronExitResults exits;
        exits.setup("run", 20.0, AnglePair());
        ASSERT_TRUE(exits.addExit({}, 1.0, c.direction, MinimumMaximumPosition(), 0, 0.0));
        const ElectronExitData& e = exits.getExits().at(0);
        EXPECT_NEAR(e.polarAngle_rad, c.polar, 1e-12);
        EXPECT_NEAR(e.azimuthalAngle_rad, c.azimuth, 1e-12);
        EXPECT_FALSE(std::isnan(e.beamPolarAngle_rad));
        EXPECT_NEAR(e.beamPolarAngle_rad, c.polar, 1e-12);
    }
}

TEST(ElectronExitResults, BeamFrameRotatesPositionsWithoutNormalisingThem) {
    ElectronExitResults exits;
    // Tilt 90 degrees: the beam axis is +x.
    exits.setup("run", 20.0, makeAnglePair(PI / 2.0, 0.0));
    // A depth of 500 Å becomes 50 nm along x: the rotation keeps the length, and only the unit
    // changes.
    ASSERT_TRUE(exits.addExit({0.0, 0.0, 500.0}, 10.0, {1.0, 0.0, 0.0}, MinimumMaximumPosition(), 0, 0.0));
    const ElectronExitData& e = exits.getExits().at(0);
    EXPECT_NEAR(e.beamExitPosition_nm.x, 50.0, 1e-12);
    EXPECT_NEAR(e.beamExitPosition_nm.y, 0.0, 1e-12);
    EXPECT_NEAR(e.beamExitPosition_nm.z, 0.0, 1e-12);
    // Leaving along the beam axis.
    EXPECT_EQ(e.beamPolarAngle_rad, 0.0);
    EXPECT_DOUBLE_EQ(e.polarAngle_rad, PI / 2);
}

TEST(ElectronExitResults, KeepsAsManyRecordsAsTrajectoriesAndStartsEmptyAtSetup) {
    ElectronExitResults exits;
    exits.setup("run", 20.0, AnglePair());
    // Without a fourth argument, setup allows 200 records, and addExit returns false for each exit
    // after that.
    EXPECT_EQ(exits.getMaximumNumber(), 200u);
    EXPECT_EQ(exits.getBeamEnergy_keV(), 20.0);
    for (int i = 0; i < 250; ++i) {
        const bool kept =
            exits.addExit({static_cast<double>(i), 0, 0}, 1.0, {0, 0, -1}, MinimumMaximumPosition(), 0, 0.0);
        EXPECT_EQ(kept, i < 200) << i;
    }
    ASSERT_EQ(exits.getExits().size(), 200u);
    // The last kept record is i = 199, so 199 Å gives 19.9 nm.
    EXPECT_DOUBLE_EQ(exits.getExits().back().exitPosition_nm.x, 19.9);
    // A fourth argument of 3 sets the new maximum, so five adds leave three records.
    exits.setup("next", 10.0, AnglePair(), 3);
    EXPECT_TRUE(exits.getExits().empty());
    EXPECT_EQ(exits.getBaseFilename(), "next");
    for (int i = 0; i < 5; ++i) exits.addExit({}, 1.0, {0, 0, -1}, MinimumMaximumPosition(), 0, 0.0);
    EXPECT_EQ(exits.getExits().size(), 3u);
}
