#pragma once
// The X-ray tally: per occupied voxel, an array of generated and an array of emitted values
// (single precision). A region keeps one with a slot per energy window in each array (the
// continuum); an atom one with 5 generated slots (shell groups) and 9 emitted slots (lines).
// A region's entry stores only the windows up to the highest one asked for so far (in steps of
// qelVoxelCellStore's kPairedColumnStep); every reader takes the windows above as zeros, so that
// what the tally reports is what whole entries would give, bit for bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/qelVoxelCellStore.h"
#include "geometry/stcMtx.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"
#include "geometry/stcVoxelEntryPtr.h"
#include "geometry/stcVoxelSpace.h"

class qelVoxelSpace1DPtr : public stcVoxelSpace {
  public:
    qelVoxelSpace1DPtr();
    qelVoxelSpace1DPtr(const qelVoxelSpace1DPtr&) = delete;
    qelVoxelSpace1DPtr& operator=(const qelVoxelSpace1DPtr&) = delete;
    ~qelVoxelSpace1DPtr() override;

    // Empties the tally and lays a grid of nx x ny x nz voxels of the given size at the origin; every
    // new entry gets `windows` generated and `windows` emitted values.
    void setupRegion(std::int32_t windows, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                     const stcPoint& voxelSize);
    // The same with the two array lengths given (an atom passes 5 and 9). Negative lengths count as 0.
    void setupAtom(std::int32_t generatedLength, std::int32_t emittedLength, std::int32_t nx, std::int32_t ny,
                   std::int32_t nz, const stcPoint& voxelSize);
    // Frees every entry; lengths, counts, overall ranges and growth count 0, voxel size (2, 2, 1),
    // origin (0, 0, 0). The per-array and profile ranges keep their values.
    void clear();

    std::int32_t getGeneratedLength() const { return generatedLength_; }
    std::int32_t getEmittedLength() const { return emittedLength_; }
    std::int32_t getCellCount(std::int32_t ix, std::int32_t iy) const { return cells_.getCellCount(ix, iy); }
    std::int32_t getCellCapacity(std::int32_t ix, std::int32_t iy) const {
        return cells_.getCellCapacity(ix, iy);
    }
    // Occupied voxels of the whole grid; may be read by another thread while the run adds entries.
    std::int32_t getNumberOfVoxels() const;
    // Entry k (0 <= k < getCellCount) of cell (ix, iy), for walks that rescale the values in place.
    stcVoxelEntryPtr getCellEntry(std::int32_t ix, std::int32_t iy, std::int32_t k);

    // The entry of voxel (ix, iy, iz), new with all values 0 when the voxel has none yet, holding at
    // least the first `columns` values of each array (all of them by default); the handle's lengths
    // are what the entry holds. Invalid when the voxel lies outside the grid or memory is exhausted:
    // skip the deposit. A region's entry may move when asked for more columns: the handle is valid
    // until the next getEntry.
    stcVoxelEntryPtr getEntry(std::int32_t ix, std::int32_t iy, std::int32_t iz,
                              std::int32_t columns = std::numeric_limits<std::int32_t>::max()) {
        float* values = cells_.findOrAppend(ix, iy, iz, columns);
        if (values == nullptr) return {};
        // The store has just read what a paired entry holds.
        if (cells_.getPairedColumns() == 0) return {iz, values, generatedLength_, emittedLength_};
        const std::int32_t held = cells_.getLastColumns();
        return {iz, values, held, held};
    }
    // Enlarges a full cell by the square root of its length (4 for an empty cell), at most to nz.
    bool growCell(std::int32_t ix, std::int32_t iy) { return cells_.growCell(ix, iy); }
    std::int32_t getGrowthCount() const { return cells_.getGrowthCount(); }

    // f(ix, iy, entry) for every entry, cells row by row, each in order of first use; the entry's
    // lengths are what it holds.
    template <class F>
    void forEachEntry(F&& f) {
        cells_.forEachEntry([this, &f](std::int32_t ix, std::int32_t iy, std::int32_t iz, float* v) {
            f(ix, iy, handle(iz, v));
        });
    }

    // Profiles along axis 0 (X), 1 (Y) or 2 (Z) of the generated and the emitted values: per entry
    // either the value at the given column or, with allColumns, the sum of the whole array. A column
    // outside its array contributes nothing. Any other axis leaves the profiles untouched.
    void projectOnAxis(int axis, std::int32_t generatedColumn, std::int32_t emittedColumn, bool allColumns,
                       stcVec<>& generatedProfile, stcVec<>& emittedProfile) const;
    void projectGeneratedOnAxis(int axis, std::int32_t column, bool allColumns, stcVec<>& profile) const;
    void projectEmittedOnAxis(int axis, std::int32_t column, bool allColumns, stcVec<>& profile) const;
    // generatedSums[c] for c < generatedColumns: column c of the generated values over the whole
    // grid, the very sum of its Z profile (projectGeneratedOnAxis along Z, then added in Z order);
    // emittedSums the same of the emitted values. Every column of both arrays in one pass over the
    // entries. A column outside its array sums to 0.
    void sumColumns(std::int32_t generatedColumns, std::int32_t emittedColumns, stcVec<>& generatedSums,
                    stcVec<>& emittedSums) const;
    // Plane maps (0 XY, 1 XZ, 2 YZ) of one column, summed over all layers or of one layer; `count`
    // is the number of entries used. A column outside its array gives a zero map.
    void projectGeneratedOnPlane(int plane, std::int32_t layer, std::int32_t column, bool allLayers,
                                 stcMtx& map, std::int32_t& count) const;
    void projectEmittedOnPlane(int plane, std::int32_t layer, std::int32_t column, bool allLayers,
                               stcMtx& map, std::int32_t& count) const;

    // Value ranges over all entries, per array and over both, and of the single-column profiles
    // along each axis; the views scale their images with them.
    void computeValueRange();
    double getGeneratedMaximum() const { return generated_.maximum; }
    double getGeneratedMinimum() const { return generated_.minimum; }
    double getGeneratedMinimumNonZero() const { return generated_.minimumNonZero; }
    double getEmittedMaximum() const { return emitted_.maximum; }
    double getEmittedMinimum() const { return emitted_.minimum; }
    double getEmittedMinimumNonZero() const { return emitted_.minimumNonZero; }
    double getGeneratedProfileMaximum(int axis) const { return generatedProfile_[axis].maximum; }
    double getGeneratedProfileMinimum(int axis) const { return generatedProfile_[axis].minimum; }
    double getGeneratedProfileMinimumNonZero(int axis) const {
        return generatedProfile_[axis].minimumNonZero;
    }
    double getEmittedProfileMaximum(int axis) const { return emittedProfile_[axis].maximum; }
    double getEmittedProfileMinimum(int axis) const { return emittedProfile_[axis].minimum; }
    double getEmittedProfileMinimumNonZero(int axis) const { return emittedProfile_[axis].minimumNonZero; }
    double getMaximum() const { return overall_.maximum; }
    double getMinimum() const { return overall_.minimum; }
    double getMinimumNonZero() const { return overall_.minimumNonZero; }

  private:
    // X-ray cells grow by the square root of their length, 4 entries for an empty cell.
    struct GrowthRule {
        static std::int32_t grownCapacity(std::int32_t length, std::int32_t /*nz*/, float /*step*/) {
            const float step = length == 0 ? 4.0f : std::sqrt(static_cast<float>(length));
            return length + static_cast<std::int32_t>(step);
        }
    };

    struct Range {
        double maximum = 0.0;
        double minimum = 0.0;
        double minimumNonZero = 0.0;

        void widen(double otherMinimum, double otherMaximum, double otherMinimumNonZero) {
            minimum = std::min(minimum, otherMinimum);
            maximum = std::max(maximum, otherMaximum);
            minimumNonZero = std::min(minimumNonZero, otherMinimumNonZero);
        }
    };

    void setup(std::int32_t generatedLength, std::int32_t emittedLength, std::int32_t nx, std::int32_t ny,
               std::int32_t nz, const stcPoint& voxelSize, bool paired);
    // Where the values of an entry lie: generated 0..generated-1, emitted from emittedOffset on,
    // 0..emitted-1; the columns past them are zeros.
    struct Stored {
        std::int32_t generated, emitted, emittedOffset;
    };
    Stored stored(const float* values) const {
        if (cells_.getPairedColumns() == 0) return {generatedLength_, emittedLength_, generatedLength_};
        const std::int32_t columns = cells_.getStoredColumns(values);
        return {columns, columns, columns};
    }
    // Column `column` of the generated or emitted values; 0 for a column the entry does not hold.
    double valueAt(const float* values, bool emitted, std::int32_t column) const {
        const Stored s = stored(values);
        if (emitted) return column < s.emitted ? double(values[s.emittedOffset + column]) : 0.0;
        return column < s.generated ? double(values[column]) : 0.0;
    }
    stcVoxelEntryPtr handle(std::int32_t iz, float* values) const {
        if (values == nullptr) return {};
        const Stored s = stored(values);
        return {iz, values, s.generated, s.emitted};
    }
    void projectArrayOnAxis(int axis, bool emitted, std::int32_t column, bool allColumns,
                            stcVec<>& profile) const;
    void projectArrayOnPlane(int plane, std::int32_t layer, bool emitted, std::int32_t column, bool allLayers,
                             stcMtx& map, std::int32_t& count) const;

    qelVoxelCellStore<GrowthRule, true> cells_;
    std::int32_t generatedLength_ = 0;
    std::int32_t emittedLength_ = 0;
    Range generated_;
    Range emitted_;
    Range generatedProfile_[3];
    Range emittedProfile_[3];
    Range overall_;
};
