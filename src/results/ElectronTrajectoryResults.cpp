/*
 * Restarts, clears and summarises one trajectory. `restart` stores the beam angles before
 * clearing, `computeStatistics` derives extremes, path length and collision count from the stored
 * events, and `getLastEventOfType` searches them from the end.
 */
#include "results/ElectronTrajectoryResults.h"

#include <cmath>

void ElectronTrajectoryResults::restart(const AnglePair& beamAngles) {
    beamAngles_ = beamAngles;
    // `clear` leaves the beam angles alone, so the ones just stored survive it; clearing the
    // vector keeps its capacity for the next electron.
    clear();
}

void ElectronTrajectoryResults::clear() {
    events_.clear();
    electronIndex_ = 0;
    exitClass_ = 0;
    extremes_ = MinimumMaximumPosition();
    collisionCount_ = 0;
    pathLength_nm_ = 0.0;
}

void ElectronTrajectoryResults::computeStatistics() {
    extremes_ = MinimumMaximumPosition();
    collisionCount_ = 0;
    pathLength_nm_ = 0.0;
    if (events_.empty()) return;
    // Starting from the first event makes its own step 0. Because `previous` moves only on counted
    // events, a skipped event is bridged: the next counted point measures from the last counted
    // one.
    stcPoint previous = events_.front().position;
    const AnglePair beam = makeAnglePair(beamAngles_.first, beamAngles_.second);
    for (const ElectronCollisionResults& event : events_) {
        const std::int32_t type = event.eventType;
        // The point where the line left the specimen lies beyond the last boundary; only the
        // points inside count.
        if (type != ElectronCollisionResults::kEventStart &&
            type != ElectronCollisionResults::kEventBoundary &&
            type != ElectronCollisionResults::kEventCollision)
            continue;
        extremes_.include(event.position, rotatePointByCosines(beam, event.position));
        // Positions are in angstrom, and 0.1 turns them into nm; for example, a step of 25 Å adds
        // 2.5 nm.
        pathLength_nm_ += 0.1 * std::sqrt(squaredLength(event.position - previous));
        previous = event.position;
        if (type == ElectronCollisionResults::kEventCollision) ++collisionCount_;
    }
}

ElectronCollisionResults ElectronTrajectoryResults::getLastEventOfType(std::int32_t type) const {
    if (events_.empty()) return ElectronCollisionResults();
    // The loop stops before index 0, so with a single event it does not run and that event is
    // returned whatever its type.
    for (std::size_t i = events_.size() - 1; i > 0; --i)
        if (events_[i].eventType == type) return events_[i];
    return events_.front();
}
