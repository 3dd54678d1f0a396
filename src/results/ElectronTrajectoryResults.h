#pragma once
// The events of one electron trajectory and, once it is finished, its statistics: extremes, path
// length and collision count.
//
// The event list keeps its capacity when the next electron restarts it, so after the first long
// trajectories recording an event allocates nothing.
#include <cstdint>
#include <vector>

#include "geometry/AnglePair.h"
#include "results/ElectronCollisionResults.h"
#include "results/MinimumMaximumPosition.h"

class ElectronTrajectoryResults {
  public:
    // How the trajectory ended.
    enum ExitClass : std::int32_t {
        kExitInternal = 1,       // stopped inside the specimen
        kExitBackscattered = 2,  // left through the entrance side, z < 0
        kExitTransmitted = 3,    // left below the specimen bottom
        kExitSkirted = 4,        // left anywhere else
    };

    ElectronTrajectoryResults() = default;
    ElectronTrajectoryResults(const ElectronTrajectoryResults&) = default;
    ElectronTrajectoryResults(ElectronTrajectoryResults&&) = default;
    ElectronTrajectoryResults& operator=(const ElectronTrajectoryResults&) = default;
    ElectronTrajectoryResults& operator=(ElectronTrajectoryResults&&) = default;
    virtual ~ElectronTrajectoryResults() = default;

    void addEvent(const ElectronCollisionResults& event) { events_.push_back(event); }

    // Stores the beam angles (with which positions are taken into the beam frame), then clears.
    void restart(const AnglePair& beamAngles);
    // No events; electron index, exit class, extremes, collision count and path length 0.
    void clear();

    // Extremes over the start, boundary and collision events, path length along them (nm) and the
    // number of collision events. Recomputed from the events, so calling it again changes nothing.
    void computeStatistics();

    // The last event of `type`, searched from the end down to the second event; the first event
    // when none of those has the type (a zero event for an empty trajectory).
    ElectronCollisionResults getLastEventOfType(std::int32_t type) const;

    const std::vector<ElectronCollisionResults>& getEvents() const { return events_; }
    const AnglePair& getBeamAngles() const { return beamAngles_; }
    std::int32_t getExitClass() const { return exitClass_; }
    void setExitClass(std::int32_t exitClass) { exitClass_ = exitClass; }
    std::uint64_t getElectronIndex() const { return electronIndex_; }
    void setElectronIndex(std::uint64_t index) { electronIndex_ = index; }
    const MinimumMaximumPosition& getExtremes() const { return extremes_; }
    std::int32_t getCollisionCount() const { return collisionCount_; }
    double getPathLength_nm() const { return pathLength_nm_; }

  private:
    std::vector<ElectronCollisionResults> events_;
    std::uint64_t electronIndex_ = 0;  // the run's electron count when the trajectory finished
    std::int32_t exitClass_ = 0;
    MinimumMaximumPosition extremes_;
    AnglePair beamAngles_;
    std::int32_t collisionCount_ = 0;
    double pathLength_nm_ = 0.0;
};
