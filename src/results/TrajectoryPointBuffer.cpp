#include "results/TrajectoryPointBuffer.h"

#include <algorithm>
#include <climits>

namespace {

// An empty array with room for `capacity` points; false when the memory cannot be had.
bool allocateEmpty(stcVec<stcPoint>& points, std::int32_t capacity) {
    if (!points.allocate(1, capacity)) return false;
    points.setLength(0);
    return true;
}

// The spare must hold `count` points before the points are reallocated.
bool makeRoom(stcVec<stcPoint>& spare, std::int32_t count) {
    if (spare.capacity() >= count) return true;
    return allocateEmpty(spare, count);
}

}  // namespace

TrajectoryPointBuffer::TrajectoryPointBuffer() {
    allocateEmpty(points_, kInitialCapacity);
    allocateEmpty(spare_, kInitialCapacity);
}

bool TrajectoryPointBuffer::startTrajectory(const stcPoint& start) {
    if (!isEnabled() || isHeldForDisplay()) return false;
    trajectoryReady_.store(false, std::memory_order_release);
    points_.setLength(0);
    addPoint(start);
    return true;
}

bool TrajectoryPointBuffer::addPoint(const stcPoint& p) {
    const std::int32_t count = points_.length();
    if (count >= points_.capacity() && !grow()) return false;
    points_.setLength(count + 1);
    points_[count] = p;
    return true;
}

bool TrajectoryPointBuffer::grow() {
    const std::int32_t count = points_.length();
    if (count == INT_MAX) return false;
    // A short trajectory may have lowered the hint below the capacity in hand; doubling that
    // capacity instead keeps the growth geometric, and the new size always has room for one more.
    const std::int64_t doubledHint = 2 * static_cast<std::int64_t>(capacityHint_.load());
    std::int64_t target = doubledHint;
    if (target <= points_.capacity()) target = 2 * static_cast<std::int64_t>(points_.capacity());
    target = std::min<std::int64_t>(std::max<std::int64_t>(target, count + 1), INT_MAX);
    const auto capacity = static_cast<std::int32_t>(target);

    if (!makeRoom(spare_, count)) return false;
    spare_.setLength(count);
    std::copy(points_.begin(), points_.end(), spare_.begin());
    if (!allocateEmpty(points_, capacity)) {
        // The failed allocation emptied the points; the spare still holds them.
        points_.swap(spare_);
        return false;
    }
    points_.setLength(count);
    std::copy(spare_.begin(), spare_.end(), points_.begin());
    capacityHint_ = capacity;
    // Ready for the next growth; its contents do not matter.
    if (spare_.capacity() < capacity) allocateEmpty(spare_, capacity);
    spare_.setLength(0);
    return true;
}

void TrajectoryPointBuffer::finishTrajectory(const stcPoint& end) {
    addPoint(end);
    capacityHint_ = static_cast<std::int32_t>(std::min(points_.length() * 1.1, static_cast<double>(INT_MAX)));
    heldForDisplay_.store(true, std::memory_order_release);
    trajectoryReady_.store(true, std::memory_order_release);
}
