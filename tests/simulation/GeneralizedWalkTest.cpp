// The flight time of the generalised walk: its arithmetic on its own, and on runs with one or both of
// the walk and live-time flags.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "TestFiles.h"
#include "geometry/ElectronSpeed.h"
#include "geometry/stcPoint.h"
#include "results/ElectronCollisionResults.h"
#include "simulation/BulkSimulation.h"
#include "simulation/GeneralizedWalk.h"

namespace {

constexpr double kLiveTimeMax_s = 1e-14;

// Pieces of `piece_A` at a constant energy until the elapsed time reaches the live-time maximum, as
// the collision loop checks it after each collision.
double pathToLiveTime(GeneralizedWalk& walk, double energy_keV, double piece_A) {
    walk.startElectron(stcPoint(), energy_keV);
    for (int i = 0; i < 1000000 && !(kLiveTimeMax_s <= walk.getElapsedTime_s()); ++i)
        walk.addStep(energy_keV, piece_A);
    return walk.getPath_A();
}

}  // namespace

TEST(GeneralizedWalk, LiveTimeAtConstantEnergyCorrespondsToItsPath) {
    EXPECT_NEAR(computeSpeed_m_s(5.0), 4.163e7, 0.001e7);
    GeneralizedWalk walk;
    walk.setup(true);
    // 1e-14 s at 4.163e7 m/s is 4.163e-7 m.
    EXPECT_NEAR(pathToLiveTime(walk, 5.0, 1.0), 4163.0, 2.0);
    EXPECT_NEAR(walk.getElapsedTime_s(), 1e-14, 1e-17);
    // The live time is reached at the first piece that ends at or beyond it.
    EXPECT_NEAR(pathToLiveTime(walk, 5.0, 1000.0), 5000.0, 1e-9);
}

TEST(GeneralizedWalk, TimeUsesTheMeanSpeedOfEachPieceAndRestartsPerElectron) {
    GeneralizedWalk walk;
    walk.setup(true);
    walk.startElectron(stcPoint(), 20.0);
    walk.addStep(10.0, 300.0);
    walk.addStep(10.0, 0.0);
    walk.addStep(2.0, 50.0);
    const double v20 = computeSpeed_m_s(20.0), v10 = computeSpeed_m_s(10.0), v2 = computeSpeed_m_s(2.0);
    const double expected = 300e-10 / ((v20 + v10) * 0.5) + 50e-10 / ((v10 + v2) * 0.5);
    EXPECT_NEAR(walk.getElapsedTime_s(), expected, 1e-12 * expected);
    EXPECT_EQ(walk.getPath_A(), 350.0);
    // A piece that ends at rest still has a speed to average with.
    walk.addStep(0.0, 10.0);
    EXPECT_TRUE(std::isfinite(walk.getElapsedTime_s()));

    walk.startElectron(stcPoint(), 20.0);
    EXPECT_EQ(walk.getElapsedTime_s(), 0.0);
    EXPECT_EQ(walk.getPath_A(), 0.0);
}

TEST(GeneralizedWalk, KeepsNoTimeWhileOff) {
    GeneralizedWalk walk;
    EXPECT_FALSE(walk.isEnabled());
    walk.startElectron(stcPoint(), 5.0);
    walk.addStep(5.0, 1e6);
    EXPECT_EQ(walk.getElapsedTime_s(), 0.0);
    EXPECT_EQ(walk.getPath_A(), 0.0);
    walk.setup(true);
    walk.startElectron(stcPoint(), 5.0);
    walk.addStep(5.0, 100.0);
    walk.setup(false);
    walk.addStep(5.0, 100.0);
    EXPECT_EQ(walk.getPath_A(), 100.0);
}

namespace {

// The run's figures that the walk must leave alone when it stops no electron.
struct RunFigures {
    std::uint64_t collisions;
    std::uint32_t backscattered, internal;
    double absorbed_keV, path_A;
};

RunFigures runFigures(bool walk, bool liveTime, double liveTimeMax_s, double* lastElapsed_s = nullptr) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 40;
    s.voxels = 16;
    s.baseFilename = (folder / "walk").string();
    auto simulation = makeSimulation(s);
    simulation->simulationParameters.generalizedWalk = walk;
    simulation->simulationParameters.useLiveTime = liveTime;
    simulation->simulationParameters.liveTimeMax = liveTimeMax_s;
    EXPECT_TRUE(runAll(*simulation));
    if (lastElapsed_s) *lastElapsed_s = simulation->generalizedWalk.getElapsedTime_s();
    const ElectronResults& r = simulation->electronResults;
    return {r.collisionCount, r.backscatteredCount, r.internalCount,
            simulation->specimen.getAbsorbedEnergy_keV(), r.totalPathLength_A};
}

// Flight time along the recorded events of one trajectory, after each event: every piece between two
// events at the mean of the speeds at its ends. In a bulk specimen every step is one piece.
std::vector<double> flightTimes_s(const ElectronTrajectoryResults& trajectory) {
    const auto& events = trajectory.getEvents();
    std::vector<double> times(events.size(), 0.0);
    for (std::size_t i = 1; i < events.size(); ++i) {
        const double x_A = std::sqrt(squaredLength(events[i].position - events[i - 1].position));
        const double v =
            (computeSpeed_m_s(events[i - 1].energy_keV) + computeSpeed_m_s(events[i].energy_keV)) * 0.5;
        times[i] = times[i - 1] + x_A * 1e-10 / v;
    }
    return times;
}

}  // namespace

// Only one of the two flags stops nothing: the run is the one without either, draw for draw. With the
// walk on, the time is kept.
TEST(GeneralizedWalk, OneFlagAloneStopsNoElectron) {
    const RunFigures off = runFigures(false, false, 1e-14);
    struct Case {
        const char* name;
        bool walk, liveTime;
    };
    for (const Case c : {Case{"walk only", true, false}, Case{"live time only", false, true}}) {
        SCOPED_TRACE(c.name);
        double elapsed_s = 0.0;
        // A live-time maximum far below one electron's flight time, so that a stop would show.
        const RunFigures on = runFigures(c.walk, c.liveTime, 1e-17, &elapsed_s);
        EXPECT_EQ(on.collisions, off.collisions);
        EXPECT_EQ(on.backscattered, off.backscattered);
        EXPECT_EQ(on.internal, off.internal);
        EXPECT_EQ(on.absorbed_keV, off.absorbed_keV);
        EXPECT_EQ(on.path_A, off.path_A);
        if (c.walk)
            EXPECT_GT(elapsed_s, 1e-17);
        else
            EXPECT_EQ(elapsed_s, 0.0);
    }
}

// With both flags the collision loop ends after the first collision whose step takes the flight time
// to the maximum. The same seed draws the same numbers until then, so the stopped trajectory is the
// free one cut right after that step.
TEST(GeneralizedWalk, BothFlagsStopTheElectronAtTheLiveTime) {
    TestFolder folder;
    RunSettings s;
    s.electrons = 1;
    s.voxels = 16;
    s.baseFilename = (folder / "walk").string();
    auto free = makeSimulation(s);
    ASSERT_TRUE(runAll(*free));
    const auto& freeEvents = free->currentTrajectory.getEvents();
    const std::vector<double> times = flightTimes_s(free->currentTrajectory);
    ASSERT_GT(freeEvents.size(), 20u);

    // Stop between two collision events in the middle of the free trajectory.
    const std::size_t last = freeEvents.size() / 2;
    for (std::size_t i = 1; i <= last; ++i)
        ASSERT_EQ(freeEvents[i].eventType, ElectronCollisionResults::kEventCollision);
    const double liveTimeMax_s = 0.5 * (times[last - 1] + times[last]);

    auto stopped = makeSimulation(s);
    stopped->simulationParameters.generalizedWalk = true;
    stopped->simulationParameters.useLiveTime = true;
    stopped->simulationParameters.liveTimeMax = liveTimeMax_s;
    ASSERT_TRUE(runAll(*stopped));
    const auto& events = stopped->currentTrajectory.getEvents();
    ASSERT_EQ(events.size(), last + 1);
    for (std::size_t i = 0; i <= last; ++i) {
        EXPECT_EQ(events[i].position, freeEvents[i].position) << "event " << i;
        EXPECT_EQ(events[i].energy_keV, freeEvents[i].energy_keV) << "event " << i;
    }
    EXPECT_EQ(stopped->electronResults.internalCount, 1u);
    EXPECT_GT(stopped->electron.currentEnergy.energy_keV, stopped->cutoffEnergy);
    const double elapsed_s = stopped->generalizedWalk.getElapsedTime_s();
    EXPECT_GE(elapsed_s, liveTimeMax_s);
    EXPECT_NEAR(elapsed_s, times[last], 1e-9 * times[last]);
}
