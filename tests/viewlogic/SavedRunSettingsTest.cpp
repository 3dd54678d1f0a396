// What a scan keeps of the run's settings and gives back: the moved beam setting alone, the flags
// always, and only once.
#include <gtest/gtest.h>

#include "simulation/SolidSimulation.h"
#include "viewlogic/SavedRunSettings.h"

namespace {

struct Beam {
    double x;
    double y;
    double energy;
    double tilt;
};

Beam beamOf(const SolidSimulation& simulation) {
    const Microscope& m = simulation.microscope;
    return {m.beamPosition.x, m.beamPosition.y, m.incidentEnergy_keV, m.beamAngles.first};
}

void moveBeam(SolidSimulation& simulation, double by) {
    Microscope& m = simulation.microscope;
    m.beamPosition.x += by;
    m.beamPosition.y -= by;
    m.incidentEnergy_keV += by;
    m.beamAngles = makeAnglePair(m.beamAngles.first + by, m.beamAngles.second);
}

TEST(SavedRunSettings, GivesBackTheMovedBeamSettingAndTheFlagsOnce) {
    const Beam start = {12.0, -7.0, 20.0, 0.25};
    struct Case {
        SavedRunSettings::Beam moved;
        Beam restored;  // the beam after the restore, every setting moved by 1 since the save
    };
    const Case cases[] = {
        {SavedRunSettings::kBeamPosition, {12.0, -7.0, 21.0, 1.25}},
        {SavedRunSettings::kBeamEnergy, {13.0, -8.0, 20.0, 1.25}},
        {SavedRunSettings::kBeamAngles, {13.0, -8.0, 21.0, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.moved));
        SolidSimulation simulation;
        simulation.microscope.beamPosition.x = start.x;
        simulation.microscope.beamPosition.y = start.y;
        simulation.microscope.incidentEnergy_keV = start.energy;
        simulation.microscope.beamAngles = makeAnglePair(start.tilt, 0.5);
        simulation.trajectoryPointBuffer.setEnabled(true);
        simulation.snrEnabled = false;
        unsigned char eds = 1;

        SavedRunSettings saved;
        EXPECT_FALSE(saved.isSaved());
        saved.save(simulation, c.moved, eds);
        EXPECT_TRUE(saved.isSaved());
        SavedRunSettings::switchOff(simulation, eds, false);
        EXPECT_EQ(eds, 0);
        EXPECT_FALSE(simulation.writeResultsEnabled);
        EXPECT_FALSE(simulation.trajectoryPointBuffer.isEnabled());
        simulation.snrEnabled = true;
        moveBeam(simulation, 1.0);

        saved.restore(simulation, eds);
        const Beam after = beamOf(simulation);
        EXPECT_EQ(after.x, c.restored.x);
        EXPECT_EQ(after.y, c.restored.y);
        EXPECT_EQ(after.energy, c.restored.energy);
        EXPECT_DOUBLE_EQ(after.tilt, c.restored.tilt);
        EXPECT_EQ(eds, 1);
        EXPECT_TRUE(simulation.writeResultsEnabled);
        EXPECT_TRUE(simulation.trajectoryPointBuffer.isEnabled());
        EXPECT_FALSE(simulation.snrEnabled);
        EXPECT_FALSE(saved.isSaved());

        // Given back once: what changes afterwards stays.
        moveBeam(simulation, 1.0);
        simulation.writeResultsEnabled = false;
        saved.restore(simulation, eds);
        EXPECT_FALSE(simulation.writeResultsEnabled);
        EXPECT_EQ(beamOf(simulation).energy, c.restored.energy + 1.0);
    }
}

TEST(SavedRunSettings, ScanThatReadsEdsSpectraKeepsThem) {
    SolidSimulation simulation;
    unsigned char eds = 1;
    SavedRunSettings::switchOff(simulation, eds, true);
    EXPECT_EQ(eds, 1);
    EXPECT_FALSE(simulation.writeResultsEnabled);
}

// A tilt series keeps the angles around map scans of its own: each gives back only its setting,
// whichever order they end in.
TEST(SavedRunSettings, NestedScansEachGiveBackTheirOwnSetting) {
    SolidSimulation simulation;
    simulation.microscope.beamPosition.x = 5.0;
    simulation.microscope.beamAngles = makeAnglePair(0.25, 0.5);
    unsigned char eds = 1;
    SavedRunSettings series;
    SavedRunSettings map;
    series.save(simulation, SavedRunSettings::kBeamAngles, eds);
    simulation.microscope.beamAngles = makeAnglePair(-0.5, 0.5);
    map.save(simulation, SavedRunSettings::kBeamPosition, eds);
    SavedRunSettings::switchOff(simulation, eds, false);
    simulation.microscope.beamPosition.x = -100.0;

    map.restore(simulation, eds);
    EXPECT_EQ(simulation.microscope.beamPosition.x, 5.0);
    EXPECT_EQ(simulation.microscope.beamAngles.first, -0.5);
    series.restore(simulation, eds);
    EXPECT_EQ(simulation.microscope.beamAngles.first, 0.25);
    EXPECT_EQ(simulation.microscope.beamPosition.x, 5.0);
    EXPECT_EQ(eds, 1);
    EXPECT_TRUE(simulation.writeResultsEnabled);
}

// The life every scan store shares: a stop takes effect when the run in flight has finished, the
// settings go back once, and only a running scan can be stopped or ended.
TEST(ScanLifecycle, StopEndsAtTheNextFinishedRunAndGivesTheSettingsBackOnce) {
    SolidSimulation simulation;
    simulation.microscope.incidentEnergy_keV = 20.0;
    unsigned char eds = 1;
    ScanLifecycle scan;
    EXPECT_FALSE(scan.takesRun(simulation, eds));  // idle: no run is taken
    EXPECT_FALSE(scan.stop());

    scan.begin(simulation, SavedRunSettings::kBeamEnergy, eds);
    SavedRunSettings::switchOff(simulation, eds, false);
    simulation.microscope.incidentEnergy_keV = 5.0;
    EXPECT_TRUE(scan.isRunning());
    EXPECT_FALSE(scan.isEnded());
    EXPECT_TRUE(scan.takesRun(simulation, eds));
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 5.0);  // a run taken changes nothing back

    EXPECT_TRUE(scan.stop());
    EXPECT_TRUE(scan.isEnded());
    EXPECT_TRUE(scan.isRunning());  // the run in flight still has the scan's settings
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 5.0);
    EXPECT_FALSE(scan.takesRun(simulation, eds));  // that run arrives: not taken, settings back
    EXPECT_FALSE(scan.isRunning());
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 20.0);
    EXPECT_EQ(eds, 1);

    simulation.microscope.incidentEnergy_keV = 7.0;
    scan.end(simulation, eds);  // already given back: nothing more
    EXPECT_FALSE(scan.stop());
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 7.0);
    EXPECT_TRUE(scan.isEnded());
    scan.forgetEnd();
    EXPECT_FALSE(scan.isEnded());
}

TEST(ScanLifecycle, EndGivesBackAtOnceAndANewBeginStartsAfresh) {
    SolidSimulation simulation;
    simulation.microscope.beamPosition.x = 3.0;
    unsigned char eds = 1;
    ScanLifecycle scan;
    scan.begin(simulation, SavedRunSettings::kBeamPosition, eds);
    simulation.microscope.beamPosition.x = -3.0;
    scan.end(simulation, eds);
    EXPECT_FALSE(scan.isRunning());
    EXPECT_TRUE(scan.isEnded());
    EXPECT_EQ(simulation.microscope.beamPosition.x, 3.0);

    scan.begin(simulation, SavedRunSettings::kBeamPosition, eds);
    EXPECT_TRUE(scan.isRunning());
    EXPECT_FALSE(scan.isEnded());
    EXPECT_TRUE(scan.takesRun(simulation, eds));
}

}  // namespace
