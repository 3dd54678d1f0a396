/*
 * Tests ElectronTrajectoryResults, which stores one electron's events after restart, and
 * ElectronTrajectoriesResults, which keeps the first trajectories of each run. computeStatistics
 * counts collision events and sums straight distances between the start, boundary and collision
 * events it includes. It also tracks extreme positions in the specimen frame and in the beam frame
 * rotated by the restart angles. The collection accepts trajectories up to its maximum, and setup
 * starts a new run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Pi.h"
#include "results/ElectronTrajectoriesResults.h"
#include "results/ElectronTrajectoryResults.h"

namespace {

using Event = ElectronCollisionResults;

// Builds an event at a point given in Å, with an energy and a type; the third constructor argument
// is 1 in every event here.
ElectronCollisionResults event(double x, double y, double z, std::int32_t type, double energy_keV = 20.0) {
    return ElectronCollisionResults(stcPoint{x, y, z}, energy_keV, 1, type);
}

}  // namespace

// The included events give 30 + 50 + 20 = 100 Å, returned as 10 nm, and only the two collision
// events are counted. Had the -500 event been included, every minimum would be -500.
TEST(ElectronTrajectoryResults, StatisticsFollowStartBoundaryAndCollisionEventsOnly) {
    ElectronTrajectoryResults t;
    t.restart(AnglePair());
    t.addEvent(event(10, 0, 0, Event::kEventStart));
    t.addEvent(event(10, 0, 30, Event::kEventCollision));      // 30 A
    t.addEvent(event(10, 40, 60, Event::kEventBoundary));      // 50 A
    t.addEvent(event(-500, -500, -500, 4));                    // not a recorded kind: skipped
    t.addEvent(event(10, 40, 80, Event::kEventCollision));     // 20 A
    t.addEvent(event(10, 40, -1, Event::kEventLeftSpecimen));  // beyond the exit: skipped
    t.computeStatistics();
    EXPECT_EQ(t.getCollisionCount(), 2);
    EXPECT_DOUBLE_EQ(t.getPathLength_nm(), 10.0);
    const MinimumMaximumPosition& m = t.getExtremes();
    // The extremes start at 0, so they include the origin on every axis.
    EXPECT_EQ(m.specimenMinimum_A, (stcPoint{0, 0, 0}));
    EXPECT_EQ(m.specimenMaximum_A, (stcPoint{10, 40, 80}));
    // Without tilt the beam frame is the specimen frame.
    EXPECT_EQ(m.beamMinimum_A, m.specimenMinimum_A);
    EXPECT_EQ(m.beamMaximum_A, m.specimenMaximum_A);

    // Computing again gives the same figures.
    t.computeStatistics();
    EXPECT_EQ(t.getCollisionCount(), 2);
    EXPECT_DOUBLE_EQ(t.getPathLength_nm(), 10.0);
}

TEST(ElectronTrajectoryResults, BeamFrameExtremesKeepTheDistances) {
    // A 90 degree tilt turns +z into +x; the point at depth 1000 A must stay 1000 A away.
    ElectronTrajectoryResults t;
    t.restart(makeAnglePair(PI / 2.0, 0.0));
    t.addEvent(event(0, 0, 0, Event::kEventStart));
    t.addEvent(event(0, 0, 1000, Event::kEventCollision));
    t.computeStatistics();
    const MinimumMaximumPosition& m = t.getExtremes();
    // The rotated point lies 1000 Å along x with z near 0, while the specimen-frame maximum keeps
    // z = 1000.
    EXPECT_NEAR(m.beamMaximum_A.x, 1000.0, 1e-9);
    EXPECT_NEAR(m.beamMaximum_A.z, 0.0, 1e-9);
    EXPECT_EQ(m.specimenMaximum_A.z, 1000.0);
}

TEST(ElectronTrajectoryResults, LastEventOfTypeSearchesBackToTheSecondEvent) {
    ElectronTrajectoryResults t;
    EXPECT_EQ(t.getLastEventOfType(Event::kEventBoundary).eventType, 0);  // empty: a zero event

    t.restart(AnglePair());
    t.addEvent(event(1, 0, 0, Event::kEventStart, 20.0));
    t.addEvent(event(2, 0, 0, Event::kEventCollision, 19.0));
    // Without a boundary event the start point stands for the exit.
    ElectronCollisionResults found = t.getLastEventOfType(Event::kEventBoundary);
    EXPECT_EQ(found.position.x, 1.0);
    EXPECT_EQ(found.eventType, Event::kEventStart);

    t.addEvent(event(3, 0, 0, Event::kEventBoundary, 18.0));
    t.addEvent(event(4, 0, 0, Event::kEventBoundary, 17.0));
    t.addEvent(event(5, 0, 0, Event::kEventLeftSpecimen, 17.0));
    // The later of the two boundary events is returned, and the left-specimen event after it is
    // not a match.
    found = t.getLastEventOfType(Event::kEventBoundary);
    EXPECT_EQ(found.position.x, 4.0);
    EXPECT_EQ(found.energy_keV, 17.0);
}

// restart must drop the events, exit class, index, counts and extremes of the previous electron,
// keeping only the angles passed in.
TEST(ElectronTrajectoryResults, RestartClearsEverythingButTheNewAngles) {
    ElectronTrajectoryResults t;
    t.restart(AnglePair());
    t.addEvent(event(0, 0, 0, Event::kEventStart));
    t.addEvent(event(0, 0, 50, Event::kEventCollision));
    t.setExitClass(ElectronTrajectoryResults::kExitInternal);
    t.setElectronIndex(12);
    t.computeStatistics();
    const AnglePair tilted = makeAnglePair(0.2, 0.3);
    t.restart(tilted);
    EXPECT_TRUE(t.getEvents().empty());
    EXPECT_EQ(t.getExitClass(), 0);
    EXPECT_EQ(t.getElectronIndex(), 0u);
    EXPECT_EQ(t.getCollisionCount(), 0);
    EXPECT_EQ(t.getPathLength_nm(), 0.0);
    EXPECT_EQ(t.getExtremes().specimenMaximum_A.z, 0.0);
    EXPECT_EQ(t.getBeamAngles().first, 0.2);
    EXPECT_EQ(t.getBeamAngles().second, 0.3);
}

TEST(ElectronTrajectoriesResults, KeepsTheFirstTrajectoriesOfEachRun) {
    ElectronTrajectoriesResults kept;
    // Default angles are zero, so the default cosine is 1.
    EXPECT_EQ(kept.getMaximumNumber(), 200u);
    EXPECT_EQ(kept.getBeamAngles().cosFirst, 1.0);

    AnglePair angles;
    angles.first = 0.5;  // cosines left stale on purpose: set-up recomputes them
    // The second argument is the number to keep. Setup derives the sines and cosines from the raw
    // angles, so the second angle, still 0, gives a cosine of 1.
    kept.setup("run", 200, angles);
    EXPECT_EQ(kept.getBaseFilename(), "run");
    EXPECT_DOUBLE_EQ(kept.getBeamAngles().cosFirst, std::cos(0.5));
    EXPECT_DOUBLE_EQ(kept.getBeamAngles().sinFirst, std::sin(0.5));
    EXPECT_EQ(kept.getBeamAngles().cosSecond, 1.0);

    ElectronTrajectoryResults t;
    t.restart(angles);
    for (std::uint64_t i = 0; i < 201; ++i) {
        t.restart(angles);
        t.addEvent(event(0, 0, 0, Event::kEventStart));
        // Internal electrons are kept as well as leaving ones.
        t.setExitClass(i % 2 == 0 ? ElectronTrajectoryResults::kExitInternal
                                  : ElectronTrajectoryResults::kExitBackscattered);
        t.setElectronIndex(i);
        // addTrajectory returns true for indices 0 to 199 and false for the 201st, whatever the
        // exit class.
        EXPECT_EQ(kept.addTrajectory(t), i < 200) << i;
    }
    ASSERT_EQ(kept.getTrajectories().size(), 200u);
    EXPECT_EQ(kept.getTrajectories().front().getElectronIndex(), 0u);
    EXPECT_EQ(kept.getTrajectories().back().getElectronIndex(), 199u);

    // The next run keeps its own first 200.
    kept.setup("run", 200, angles);
    EXPECT_TRUE(kept.getTrajectories().empty());
    // Index 0 is accepted again because the new run's count starts from empty.
    t.setElectronIndex(0);
    EXPECT_TRUE(kept.addTrajectory(t));

    // reset goes further than setup: the name, the angles and their sines return to zero, and the
    // list empties.
    kept.reset();
    EXPECT_EQ(kept.getBaseFilename(), "");
    EXPECT_EQ(kept.getBeamAngles().first, 0.0);
    EXPECT_EQ(kept.getBeamAngles().sinFirst, 0.0);
    EXPECT_TRUE(kept.getTrajectories().empty());
}
