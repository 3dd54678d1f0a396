#pragma once
// One record for each electron that leaves the specimen, in the order the electrons finished.
//
// The list is kept to the same number of records as the kept trajectories: nothing reads more, and
// an unbounded list would grow by one record per leaving electron for the whole run. Its room is
// reserved at set-up, so booking an exit never allocates.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/AnglePair.h"
#include "geometry/stcPoint.h"
#include "results/ElectronExitData.h"
#include "results/ElectronTrajectoriesResults.h"
#include "results/MinimumMaximumPosition.h"

class ElectronExitResults {
  public:
    ElectronExitResults() = default;
    ElectronExitResults(const ElectronExitResults&) = default;
    ElectronExitResults(ElectronExitResults&&) = default;
    ElectronExitResults& operator=(const ElectronExitResults&) = default;
    ElectronExitResults& operator=(ElectronExitResults&&) = default;
    virtual ~ElectronExitResults() = default;

    // Stores the run's base name, incident energy and beam angles (with which positions and
    // directions are taken into the beam frame) and empties the list, which then keeps at most
    // `maximumNumber` records.
    void setup(const std::string& baseFilename, double beamEnergy_keV, const AnglePair& beamAngles,
               std::uint64_t maximumNumber = ElectronTrajectoriesResults::kDefaultMaximumNumber);

    // Books an electron that left at `position_A` with `energy_keV` along the unit vector `direction`.
    // False, and nothing booked, once the list is full.
    bool addExit(const stcPoint& position_A, double energy_keV, const stcPoint& direction,
                 const MinimumMaximumPosition& extremes, std::int32_t collisionCount, double pathLength_nm);

    const std::vector<ElectronExitData>& getExits() const { return exits_; }
    std::uint64_t getMaximumNumber() const { return maximumNumber_; }
    double getBeamEnergy_keV() const { return beamEnergy_keV_; }
    const AnglePair& getBeamAngles() const { return beamAngles_; }
    const std::string& getBaseFilename() const { return baseFilename_; }

  private:
    std::string baseFilename_;
    double beamEnergy_keV_ = 0.0;
    AnglePair beamAngles_;
    std::vector<ElectronExitData> exits_;
    std::uint64_t maximumNumber_ = ElectronTrajectoriesResults::kDefaultMaximumNumber;
};
