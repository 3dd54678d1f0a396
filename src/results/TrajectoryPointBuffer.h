#pragma once
// The points of one trajectory (start, every elastic collision, end), handed from the simulation to
// the trajectory display without a lock.
//
// Hand-over: the simulation records only while the display does not hold the buffer. At the end of
// a trajectory it sets `heldForDisplay` and then `trajectoryReady` (release); from then on only the
// display touches the points, until it clears `heldForDisplay` again (release). The display takes a
// trajectory only while both flags are set (acquire), so it never reads points that are being
// written, and the simulation skips whole trajectories while the display holds the buffer.
#include <atomic>
#include <cstdint>

#include "RelaxedAtomic.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"

class TrajectoryPointBuffer {
  public:
    static constexpr std::int32_t kInitialCapacity = 10000;

    // Not enabled, not ready, not held; capacity hint and both point arrays 10000, no points.
    TrajectoryPointBuffer();
    TrajectoryPointBuffer(const TrajectoryPointBuffer&) = delete;
    TrajectoryPointBuffer& operator=(const TrajectoryPointBuffer&) = delete;

    bool isEnabled() const { return enabled_.load(std::memory_order_acquire); }
    void setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_release); }
    bool isTrajectoryReady() const { return trajectoryReady_.load(std::memory_order_acquire); }
    bool isHeldForDisplay() const { return heldForDisplay_.load(std::memory_order_acquire); }

    // Simulation side.
    // When enabled and not held: no longer ready, the points emptied, `start` the first point; true.
    // Otherwise false, and the caller skips recording this trajectory.
    bool startTrajectory(const stcPoint& start);
    // Appends `p`, growing first when the points are full. False, and the point dropped, only when
    // the memory for a growth cannot be had; the points recorded so far stay.
    bool addPoint(const stcPoint& p);
    // Doubles the capacity hint and enlarges the points to at least that and to more than they
    // hold now, keeping them. False, with the points unchanged, when the memory cannot be had.
    bool grow();
    // Adds the final point, sets the capacity hint to 1.1 times the point count and hands the
    // trajectory to the display (held, then ready).
    void finishTrajectory(const stcPoint& end);

    // Display side.
    // True when a finished trajectory waits: the display may then read `getPoints` until it calls
    // `releaseForDisplay`.
    bool takeForDisplay() const { return isEnabled() && isTrajectoryReady() && isHeldForDisplay(); }
    // Hands the buffer back; the simulation records the next trajectory from its start.
    void releaseForDisplay() { heldForDisplay_.store(false, std::memory_order_release); }

    const stcVec<stcPoint>& getPoints() const { return points_; }
    std::int32_t getPointCount() const { return points_.length(); }
    std::int32_t getCapacity() const { return points_.capacity(); }
    std::int32_t getCapacityHint() const { return capacityHint_; }

  private:
    std::atomic<bool> enabled_{false};
    std::atomic<bool> trajectoryReady_{false};
    std::atomic<bool> heldForDisplay_{false};
    // Size for the next trajectory: 1.1 times the last one's point count, doubled by each growth.
    // The display reads it at a run's start to size its copy.
    RelaxedAtomic<std::int32_t> capacityHint_ = kInitialCapacity;
    stcVec<stcPoint> points_;  // angstrom
    stcVec<stcPoint> spare_;   // holds the points while `points_` is reallocated
};
