#pragma once
// Copies of the first trajectories of a run, kept in memory for inspection.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/AnglePair.h"
#include "results/ElectronTrajectoryResults.h"

class ElectronTrajectoriesResults {
  public:
    // How many trajectories (and exit records) a run keeps unless told otherwise.
    static constexpr std::uint64_t kDefaultMaximumNumber = 200;

    ElectronTrajectoriesResults();
    ElectronTrajectoriesResults(const ElectronTrajectoriesResults&) = default;
    ElectronTrajectoriesResults(ElectronTrajectoriesResults&&) = default;
    ElectronTrajectoriesResults& operator=(const ElectronTrajectoriesResults&) = default;
    ElectronTrajectoriesResults& operator=(ElectronTrajectoriesResults&&) = default;
    virtual ~ElectronTrajectoriesResults() = default;

    // Resets, then keeps up to `maximumNumber` trajectories of a beam with `beamAngles` (whose cosines
    // and sines are recomputed from the two angles).
    void setup(const std::string& baseFilename, std::uint64_t maximumNumber, const AnglePair& beamAngles);
    // Empty name, maximum 200, angles 0, no trajectories.
    void reset();

    // Keeps a copy while fewer than the maximum are held. True when it was kept.
    bool addTrajectory(const ElectronTrajectoryResults& trajectory);

    const std::vector<ElectronTrajectoryResults>& getTrajectories() const { return trajectories_; }
    std::uint64_t getMaximumNumber() const { return maximumNumber_; }
    const AnglePair& getBeamAngles() const { return beamAngles_; }
    const std::string& getBaseFilename() const { return baseFilename_; }

  private:
    std::string baseFilename_;
    std::vector<ElectronTrajectoryResults> trajectories_;
    std::uint64_t maximumNumber_ = kDefaultMaximumNumber;
    AnglePair beamAngles_;
};
