#pragma once
// The energy-deposition tally: one single-precision value (keV) per occupied voxel of the grid.
// The specimen owns one; the electron transport adds each piece of path's energy loss to it, and
// the views read it back as axis profiles, plane maps, counts and value ranges.
#include <cmath>
#include <cstdint>

#include "geometry/qelVoxelCellStore.h"
#include "geometry/stcMtx.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"
#include "geometry/stcVoxelSpace.h"

// One entry of the energy tally, as read while walking a cell.
struct stcVoxelEntry {
    std::int32_t z = 0;
    float value = 0.0f;
};

class qelVoxelSpace1D : public stcVoxelSpace {
  public:
    // The sides of the grid whose outside totals take the energy of midpoint deposits that fall
    // outside it, in the order they are tested.
    enum OutsideSide {
        kOutsideBelowZ,
        kOutsideAboveZ,
        kOutsideBelowY,
        kOutsideAboveY,
        kOutsideBelowX,
        kOutsideAboveX,
        kOutsideSideCount
    };

    qelVoxelSpace1D();
    qelVoxelSpace1D(const qelVoxelSpace1D&) = delete;
    qelVoxelSpace1D& operator=(const qelVoxelSpace1D&) = delete;
    ~qelVoxelSpace1D() override;

    // Empties the tally and lays a grid of nx x ny x nz voxels of the given size at the origin
    // (0, 0, 0); the owner then moves it with setOrigin.
    void setup(std::int32_t nx, std::int32_t ny, std::int32_t nz, const stcPoint& voxelSize);
    // Frees every entry; counts 0, voxel size (2, 2, 1), origin (0, 0, 0).
    void clear();

    std::int32_t getCellCount(std::int32_t ix, std::int32_t iy) const { return cells_.getCellCount(ix, iy); }
    std::int32_t getCellCapacity(std::int32_t ix, std::int32_t iy) const {
        return cells_.getCellCapacity(ix, iy);
    }
    // Occupied voxels of the whole grid; may be read by another thread while the run adds entries.
    std::int32_t getNumberOfVoxels() const;
    // Entry k (0 <= k < getCellCount) of cell (ix, iy).
    stcVoxelEntry getCellEntry(std::int32_t ix, std::int32_t iy, std::int32_t k) const;

    // The value of voxel (ix, iy, iz), a new zero entry when the voxel has none yet. Null when the
    // voxel lies outside the grid or its cell cannot grow (memory exhausted): skip the deposit.
    float* getEntry(std::int32_t ix, std::int32_t iy, std::int32_t iz) {
        return cells_.findOrAppend(ix, iy, iz);
    }
    // The whole of `energy_keV` (rounded to a float) into the voxel of `point`; outside the grid, into
    // the outside total of the first side the point lies beyond: z below, z above, y below, y above,
    // x below, x above. False when the voxel's cell cannot grow.
    bool depositAtPoint(const stcPoint& point, double energy_keV);
    // keV deposited beyond a side by depositAtPoint since the last setup or clear.
    double getOutsideTotal_keV(OutsideSide side) const { return outsideTotals_keV_[side]; }

    // Enlarges a full cell by ln(nz) entries (at least one, at most nz in all).
    bool growCell(std::int32_t ix, std::int32_t iy) { return cells_.growCell(ix, iy); }
    float getGrowthStep() const { return cells_.getGrowthStep(); }
    std::int32_t getGrowthCount() const { return cells_.getGrowthCount(); }

    // f(ix, iy, iz, value) for every entry, value a float reference.
    template <class F>
    void forEachEntry(F&& f) {
        cells_.forEachEntry(
            [&f](std::int32_t ix, std::int32_t iy, std::int32_t iz, float* v) { f(ix, iy, iz, *v); });
    }

    // The profile along axis 0 (X), 1 (Y) or 2 (Z): one element per voxel of that axis, the sum
    // over the two other axes. Any other axis leaves the profile untouched.
    void projectOnAxis(int axis, stcVec<>& profile) const;
    // The map of plane 0 (XY), 1 (XZ) or 2 (YZ), summed over all layers or of one layer of the third
    // axis; `count` is the number of entries used.
    void projectOnPlane(int plane, std::int32_t layer, bool allLayers, stcMtx& map,
                        std::int32_t& count) const;

    // Largest, smallest and smallest non-zero entry value, kept for the views.
    void computeValueRange();
    double getMaximumValue() const { return maximumValue_; }
    double getMinimumValue() const { return minimumValue_; }
    double getMinimumNonZeroValue() const { return minimumNonZeroValue_; }

  private:
    // Energy cells grow by ln(nz) entries at a time.
    struct GrowthRule {
        static std::int32_t grownCapacity(std::int32_t length, std::int32_t /*nz*/, float step) {
            return length + static_cast<std::int32_t>(step);
        }
    };

    qelVoxelCellStore<GrowthRule, false> cells_;
    double maximumValue_ = 0.0;
    double minimumValue_ = 0.0;
    double minimumNonZeroValue_ = 0.0;
    double outsideTotals_keV_[kOutsideSideCount] = {};
};
