/*
 * Keeps one float energy value per occupied voxel in a cell store that setup sizes, and adds
 * deposits to it by point or by index. Energy that lands outside the grid goes instead to six
 * per-side double totals. Views read the tally back through the store's projections and through
 * computeValueRange, which must run before the range getters mean anything. Each setup clears
 * first, so earlier entries and outside totals are lost.
 */
#include "geometry/qelVoxelSpace1D.h"

#include <algorithm>
#include <cfloat>

#include "DebugLog.h"

qelVoxelSpace1D::qelVoxelSpace1D() {
    clear();
    setup(0, 0, 0, {2.0, 2.0, 1.0});
}

qelVoxelSpace1D::~qelVoxelSpace1D() = default;

void qelVoxelSpace1D::clear() {
    cells_.clear();
    std::fill_n(outsideTotals_keV_, static_cast<int>(kOutsideSideCount), 0.0);
    maximumValue_ = 0.0;
    minimumValue_ = 0.0;
    minimumNonZeroValue_ = 0.0;
    setVoxelSize({2.0, 2.0, 1.0});
    setDimensions(0, 0, 0);
    setOrigin({0.0, 0.0, 0.0});
}

void qelVoxelSpace1D::setup(std::int32_t nx, std::int32_t ny, std::int32_t nz, const stcPoint& voxelSize) {
    clear();
    setVoxelSize(voxelSize);
    setDimensions(nx, ny, nz);
    setOrigin({0.0, 0.0, 0.0});
    const std::int32_t countZ = getCountZ();
    // Cells grow by ln(nz) entries: nz = 100 gives 4.6, which GrowthRule truncates to 4; an empty
    // Z axis uses 2.
    const float step = countZ != 0 ? std::log(static_cast<float>(countZ)) : 2.0f;
    if (!cells_.setup(getCountX(), getCountY(), countZ, 1, step)) {
        LOG_ERROR("qelVoxelSpace1D::setup") << "Cannot allocate the energy voxel cells: " << getCountX()
                                            << " x " << getCountY() << " x " << countZ;
    }
}

std::int32_t qelVoxelSpace1D::getNumberOfVoxels() const {
    // The store counts in 64 bits, so the count is capped at INT32_MAX.
    return static_cast<std::int32_t>(std::min<std::int64_t>(cells_.getNumberOfVoxels(), INT32_MAX));
}

stcVoxelEntry qelVoxelSpace1D::getCellEntry(std::int32_t ix, std::int32_t iy, std::int32_t k) const {
    return {cells_.getZ(ix, iy, k), *cells_.getValues(ix, iy, k)};
}

void qelVoxelSpace1D::projectOnAxis(int axis, stcVec<>& profile) const {
    cells_.projectOnAxis(axis, profile, [](const float* v) { return double(*v); });
}

void qelVoxelSpace1D::projectOnPlane(int plane, std::int32_t layer, bool allLayers, stcMtx& map,
                                     std::int32_t& count) const {
    cells_.projectOnPlane(plane, layer, allLayers, map, count, [](const float* v) { return double(*v); });
}

void qelVoxelSpace1D::computeValueRange() {
    // With no entries these start values stay as they are: maximum -FLT_MAX, minimums FLT_MAX.
    float maximum = -FLT_MAX;
    float minimum = FLT_MAX;
    float minimumNonZero = FLT_MAX;
    cells_.forEachEntry([&](std::int32_t, std::int32_t, std::int32_t, const float* v) {
        minimum = std::min(*v, minimum);
        maximum = std::max(*v, maximum);
        if (*v != 0.0f) minimumNonZero = std::min(*v, minimumNonZero);
    });
    maximumValue_ = maximum;
    minimumValue_ = minimum;
    minimumNonZeroValue_ = minimumNonZero;
}

bool qelVoxelSpace1D::depositAtPoint(const stcPoint& point, double energy_keV) {
    std::int32_t ix, iy, iz;
    if (computeIndices(point, ix, iy, iz)) {
        float* value = getEntry(ix, iy, iz);
        // Null means the cell could not grow, so the energy is dropped and not moved to an outside
        // total.
        if (value == nullptr) return false;
        *value += static_cast<float>(energy_keV);
        return true;
    }
    // Z is tested first, then Y, then X. A point below both z and x counts only as below Z, and
    // anything not caught earlier counts as above X.
    const OutsideSide side = iz < 0              ? kOutsideBelowZ
                             : iz >= getCountZ() ? kOutsideAboveZ
                             : iy < 0            ? kOutsideBelowY
                             : iy >= getCountY() ? kOutsideAboveY
                             : ix < 0            ? kOutsideBelowX
                                                 : kOutsideAboveX;
    outsideTotals_keV_[side] += energy_keV;
    return true;
}
