/*
 * Holds a bounded list of trajectory copies with the run's base name and beam angles. `setup`
 * resets first, so each new run starts with no trajectories, and `addTrajectory` refuses copies
 * once the maximum is held.
 */
#include "results/ElectronTrajectoriesResults.h"

ElectronTrajectoriesResults::ElectronTrajectoriesResults() {
    reset();
}

void ElectronTrajectoriesResults::setup(const std::string& baseFilename, std::uint64_t maximumNumber,
                                        const AnglePair& beamAngles) {
    reset();
    baseFilename_ = baseFilename;
    maximumNumber_ = maximumNumber;
    beamAngles_ = beamAngles;
    updateAngleCosines(beamAngles_);
}

void ElectronTrajectoriesResults::reset() {
    baseFilename_.clear();
    maximumNumber_ = kDefaultMaximumNumber;
    beamAngles_ = AnglePair();
    updateAngleCosines(beamAngles_);
    trajectories_.clear();
    // Frees the storage of earlier copies as well as dropping them, since each copy carries its
    // own event list.
    trajectories_.shrink_to_fit();
}

bool ElectronTrajectoriesResults::addTrajectory(const ElectronTrajectoryResults& trajectory) {
    // With a maximum of 0, nothing is ever kept.
    if (trajectories_.size() >= maximumNumber_) return false;
    trajectories_.push_back(trajectory);
    return true;
}
