#include "geometry/qelVoxelSpace1DPtr.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DebugLog.h"
#include "geometry/DoubleArray.h"

namespace {

// The whole array of n values summed in single precision, in index order, the values past the
// `held` stored ones being zeros.
float sumInSingle(const float* values, std::int32_t held, std::int32_t n) {
    float total = 0.0f;
    const std::int32_t m = std::min(held, n);
    for (std::int32_t i = 0; i < m; ++i) total += values[i];
    for (std::int32_t i = m; i < n; ++i) total += 0.0f;
    return total;
}

// Rounded to single precision where that is representable.
double roundToSingle(double x) {
    return std::fabs(x) <= FLT_MAX ? double(static_cast<float>(x)) : x;
}

struct ArrayRange {
    float minimum = FLT_MAX;
    float maximum = -FLT_MAX;
    float minimumNonZero = FLT_MAX;  // least magnitude of the non-zero elements
};

void widenRange(ArrayRange& range, float value) {
    range.minimum = std::min(range.minimum, value);
    range.maximum = std::max(range.maximum, value);
    // FLT_MAX in place of a zero changes nothing: no kept magnitude exceeds it.
    range.minimumNonZero = std::min(range.minimumNonZero, value != 0.0f ? std::fabs(value) : FLT_MAX);
}

ArrayRange rangeOf(const float* values, std::int32_t n) {
    // Blocks of kLanes values go to as many partial ranges, element-wise over the lanes, so that the
    // loop runs on vector registers; the partial ranges are then merged, and the values past the
    // last whole block added, in order. Least and greatest values do not depend on the order in
    // which they are met, NaNs being passed over either way, with one exception: of a zero and a
    // negative zero, the one met first stays. An array holding a negative zero is therefore read in
    // order, as a whole.
    constexpr std::int32_t kLanes = 8;
    ArrayRange range;
    const std::int32_t blocked = n - n % kLanes;
    if (blocked > 0) {
        float minimum[kLanes], maximum[kLanes], minimumNonZero[kLanes];
        std::uint32_t negativeZero[kLanes];
        for (std::int32_t j = 0; j < kLanes; ++j) {
            minimum[j] = range.minimum;
            maximum[j] = range.maximum;
            minimumNonZero[j] = range.minimumNonZero;
            negativeZero[j] = 0;
        }
        for (std::int32_t i = 0; i < blocked; i += kLanes) {
            for (std::int32_t j = 0; j < kLanes; ++j) {
                const float value = values[i + j];
                minimum[j] = std::min(minimum[j], value);
                maximum[j] = std::max(maximum[j], value);
                minimumNonZero[j] = std::min(minimumNonZero[j], value != 0.0f ? std::fabs(value) : FLT_MAX);
                std::uint32_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                negativeZero[j] |= bits == 0x80000000u ? 1u : 0u;
            }
        }
        std::uint32_t anyNegativeZero = 0;
        for (std::int32_t j = 0; j < kLanes; ++j) anyNegativeZero |= negativeZero[j];
        if (anyNegativeZero != 0) {
            for (std::int32_t i = 0; i < n; ++i) widenRange(range, values[i]);
            return range;
        }
        for (std::int32_t j = 0; j < kLanes; ++j) {
            range.minimum = std::min(range.minimum, minimum[j]);
            range.maximum = std::max(range.maximum, maximum[j]);
            range.minimumNonZero = std::min(range.minimumNonZero, minimumNonZero[j]);
        }
    }
    for (std::int32_t i = blocked; i < n; ++i) widenRange(range, values[i]);
    return range;
}

}  // namespace

qelVoxelSpace1DPtr::qelVoxelSpace1DPtr() {
    clear();
}

qelVoxelSpace1DPtr::~qelVoxelSpace1DPtr() = default;

void qelVoxelSpace1DPtr::clear() {
    cells_.clear();
    generatedLength_ = 0;
    emittedLength_ = 0;
    overall_ = Range();
    setVoxelSize({2.0, 2.0, 1.0});
    setDimensions(0, 0, 0);
    setOrigin({0.0, 0.0, 0.0});
}

void qelVoxelSpace1DPtr::setupRegion(std::int32_t windows, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                                     const stcPoint& voxelSize) {
    setup(windows, windows, nx, ny, nz, voxelSize, true);
}

void qelVoxelSpace1DPtr::setupAtom(std::int32_t generatedLength, std::int32_t emittedLength, std::int32_t nx,
                                   std::int32_t ny, std::int32_t nz, const stcPoint& voxelSize) {
    setup(generatedLength, emittedLength, nx, ny, nz, voxelSize, false);
}

void qelVoxelSpace1DPtr::setup(std::int32_t generatedLength, std::int32_t emittedLength, std::int32_t nx,
                               std::int32_t ny, std::int32_t nz, const stcPoint& voxelSize, bool paired) {
    // As clear(), except that the cell store is set up anew rather than freed, so that it can keep
    // its pool for entries of the same size.
    overall_ = Range();
    setVoxelSize(voxelSize);
    setDimensions(nx, ny, nz);
    setOrigin({0.0, 0.0, 0.0});
    generatedLength_ = std::max<std::int32_t>(generatedLength, 0);
    emittedLength_ = std::max<std::int32_t>(emittedLength, 0);
    // Paired entries (the continuum windows) store the windows up to the highest one used so far.
    const std::int32_t pairedColumns = paired && generatedLength_ == emittedLength_ ? generatedLength_ : 0;
    if (!cells_.setup(getCountX(), getCountY(), getCountZ(), generatedLength_ + emittedLength_, 0.0f,
                      pairedColumns)) {
        LOG_ERROR("qelVoxelSpace1DPtr::setup")
            << "Cannot allocate the X-ray voxel cells: " << getCountX() << " x " << getCountY() << " x "
            << getCountZ() << " with " << generatedLength_ << " + " << emittedLength_ << " values";
    }
}

std::int32_t qelVoxelSpace1DPtr::getNumberOfVoxels() const {
    return static_cast<std::int32_t>(std::min<std::int64_t>(cells_.getNumberOfVoxels(), INT32_MAX));
}

stcVoxelEntryPtr qelVoxelSpace1DPtr::getCellEntry(std::int32_t ix, std::int32_t iy, std::int32_t k) {
    return handle(cells_.getZ(ix, iy, k), cells_.getValues(ix, iy, k));
}

void qelVoxelSpace1DPtr::projectArrayOnAxis(int axis, bool emitted, std::int32_t column, bool allColumns,
                                            stcVec<>& profile) const {
    const std::int32_t length = emitted ? emittedLength_ : generatedLength_;
    if (allColumns) {
        cells_.projectOnAxis(axis, profile, [=](const float* v) {
            const Stored s = stored(v);
            return emitted ? double(sumInSingle(v + s.emittedOffset, s.emitted, length))
                           : double(sumInSingle(v, s.generated, length));
        });
    } else if (column >= 0 && column < length) {
        cells_.projectOnAxis(axis, profile, [=](const float* v) { return valueAt(v, emitted, column); });
    } else {
        cells_.projectOnAxis(axis, profile, [](const float*) { return 0.0; });
    }
}

void qelVoxelSpace1DPtr::projectOnAxis(int axis, std::int32_t generatedColumn, std::int32_t emittedColumn,
                                       bool allColumns, stcVec<>& generatedProfile,
                                       stcVec<>& emittedProfile) const {
    projectArrayOnAxis(axis, false, generatedColumn, allColumns, generatedProfile);
    projectArrayOnAxis(axis, true, emittedColumn, allColumns, emittedProfile);
}

void qelVoxelSpace1DPtr::projectGeneratedOnAxis(int axis, std::int32_t column, bool allColumns,
                                                stcVec<>& profile) const {
    projectArrayOnAxis(axis, false, column, allColumns, profile);
}

void qelVoxelSpace1DPtr::projectEmittedOnAxis(int axis, std::int32_t column, bool allColumns,
                                              stcVec<>& profile) const {
    projectArrayOnAxis(axis, true, column, allColumns, profile);
}

void qelVoxelSpace1DPtr::sumColumns(std::int32_t generatedColumns, std::int32_t emittedColumns,
                                    stcVec<>& generatedSums, stcVec<>& emittedSums) const {
    if (!generatedSums.resize(std::max<std::int32_t>(generatedColumns, 0), true, 0.0) ||
        !emittedSums.resize(std::max<std::int32_t>(emittedColumns, 0), true, 0.0))
        return;
    const std::int32_t generated = std::max(std::min(generatedColumns, generatedLength_), 0);
    const std::int32_t emitted = std::max(std::min(emittedColumns, emittedLength_), 0);
    const std::int32_t stored = generated + emitted;
    const std::int32_t nz = cells_.getCountZ();
    if (stored <= 0 || nz <= 0) return;
    // The Z profiles of all columns, filled in the entries' order as each single profile would be,
    // so every sum takes the same roundings as a column projected alone. A layer's columns lie side
    // by side, the generated ones then the emitted ones: an entry adds to one row, and the two
    // arrays cost one walk over the tally rather than one each.
    // Columns an entry does not hold add a zero, as a stored zero would.
    std::vector<double> profiles(std::size_t(stored) * std::size_t(nz), 0.0);
    cells_.forEachEntry([&](std::int32_t, std::int32_t, std::int32_t iz, const float* v) {
        const Stored s = this->stored(v);
        double* row = &profiles[std::size_t(iz) * std::size_t(stored)];
        const std::int32_t generatedHeld = std::min(generated, s.generated);
        for (std::int32_t c = 0; c < generatedHeld; ++c) row[c] += double(v[c]);
        for (std::int32_t c = generatedHeld; c < generated; ++c) row[c] += 0.0;
        double* emittedRow = row + generated;
        const float* emittedValues = v + s.emittedOffset;
        const std::int32_t emittedHeld = std::min(emitted, s.emitted);
        for (std::int32_t c = 0; c < emittedHeld; ++c) emittedRow[c] += double(emittedValues[c]);
        for (std::int32_t c = emittedHeld; c < emitted; ++c) emittedRow[c] += 0.0;
    });
    for (std::int32_t c = 0; c < stored; ++c) {
        double sum = 0.0;
        for (std::int32_t z = 0; z < nz; ++z) sum += profiles[std::size_t(z) * std::size_t(stored) + c];
        if (c < generated)
            generatedSums[c] = sum;
        else
            emittedSums[c - generated] = sum;
    }
}

void qelVoxelSpace1DPtr::projectArrayOnPlane(int plane, std::int32_t layer, bool emitted, std::int32_t column,
                                             bool allLayers, stcMtx& map, std::int32_t& count) const {
    const std::int32_t length = emitted ? emittedLength_ : generatedLength_;
    if (column >= 0 && column < length) {
        cells_.projectOnPlane(plane, layer, allLayers, map, count,
                              [=](const float* v) { return valueAt(v, emitted, column); });
    } else {
        // An empty layer: the map is sized and zeroed, no entry is used.
        cells_.projectOnPlane(plane, -1, false, map, count, [](const float*) { return 0.0; });
    }
}

void qelVoxelSpace1DPtr::projectGeneratedOnPlane(int plane, std::int32_t layer, std::int32_t column,
                                                 bool allLayers, stcMtx& map, std::int32_t& count) const {
    projectArrayOnPlane(plane, layer, false, column, allLayers, map, count);
}

void qelVoxelSpace1DPtr::projectEmittedOnPlane(int plane, std::int32_t layer, std::int32_t column,
                                               bool allLayers, stcMtx& map, std::int32_t& count) const {
    projectArrayOnPlane(plane, layer, true, column, allLayers, map, count);
}

void qelVoxelSpace1DPtr::computeValueRange() {
    Range generated{-FLT_MAX, FLT_MAX, FLT_MAX};
    Range emitted = generated;
    Range overall = generated;
    for (Range& range : generatedProfile_) range = generated;
    for (Range& range : emittedProfile_) range = generated;
    const std::int32_t generatedLength = generatedLength_;
    const std::int32_t emittedLength = emittedLength_;
    const std::int32_t width = generatedLength + emittedLength;
    const std::int32_t counts[3] = {getCountX(), getCountY(), getCountZ()};

    // The profiles of every column of both arrays along the three axes, summed in the same walk over
    // the entries as the value ranges (a walk per column and axis made this most of the
    // post-processing of a bulk run; a walk per array and axis still read the whole tally seven
    // times): element (index, column) of an axis adds the same entries in the same order as the
    // projection of that column alone, so the sums are equal.
    stcVec<> sums[3], profile;
    bool profiles = width > 0;
    for (int axis = 0; axis < 3 && profiles; ++axis) {
        const std::int32_t n = counts[axis];
        if (n <= 0) continue;
        const std::size_t elements = std::size_t(n) * std::size_t(width);
        if (elements > std::size_t(INT32_MAX) || !sums[axis].resize(std::int32_t(elements), true, 0.0) ||
            !profile.resize(std::max(profile.length(), n), true, 0.0)) {
            LOG_ERROR("qelVoxelSpace1DPtr::computeValueRange")
                << "Cannot allocate the profiles of " << width << " columns over " << n << " voxels";
            profiles = false;
        }
    }
    // A grid without voxels along an axis holds no entry: its other axes get zero profiles.
    double* const sx = sums[0].data();
    double* const sy = sums[1].data();
    double* const sz = sums[2].data();
    const bool walkProfiles = profiles && sx != nullptr && sy != nullptr && sz != nullptr;
    const std::size_t w = std::size_t(width);

    // An array of no values has no range: it takes no part. Of n values, the ones past the `held`
    // stored ones are zeros, met after them.
    const auto widen = [&overall](Range& range, const float* values, std::int32_t held, std::int32_t n) {
        if (n == 0) return;
        ArrayRange r = rangeOf(values, std::min(held, n));
        if (held < n) widenRange(r, 0.0f);
        range.widen(r.minimum, r.maximum, r.minimumNonZero);
        overall.widen(r.minimum, r.maximum, r.minimumNonZero);
    };
    // The n columns of one array into the profile rows, zeros for the ones past the `held` stored.
    const auto addColumns = [](double* rx, double* ry, double* rz, const float* values, std::int32_t held,
                               std::int32_t n) {
        const std::int32_t m = std::min(held, n);
        for (std::int32_t column = 0; column < m; ++column) {
            const double value = values[column];
            rx[column] += value;
            ry[column] += value;
            rz[column] += value;
        }
        for (std::int32_t column = m; column < n; ++column) {
            rx[column] += 0.0;
            ry[column] += 0.0;
            rz[column] += 0.0;
        }
    };
    cells_.forEachEntry([&](std::int32_t ix, std::int32_t iy, std::int32_t iz, const float* v) {
        const Stored s = stored(v);
        widen(generated, v, s.generated, generatedLength);
        widen(emitted, v + s.emittedOffset, s.emitted, emittedLength);
        if (!walkProfiles) return;
        double* const rx = sx + std::size_t(ix) * w;
        double* const ry = sy + std::size_t(iy) * w;
        double* const rz = sz + std::size_t(iz) * w;
        if (s.generated == generatedLength && s.emittedOffset == generatedLength) {
            addColumns(rx, ry, rz, v, width, width);
        } else {
            addColumns(rx, ry, rz, v, s.generated, generatedLength);
            addColumns(rx + generatedLength, ry + generatedLength, rz + generatedLength, v + s.emittedOffset,
                       s.emitted, emittedLength);
        }
    });
    generated_ = generated;
    emitted_ = emitted;
    overall_ = overall;
    if (!profiles) return;

    double* p = profile.data();
    for (int axis = 0; axis < 3; ++axis) {
        const std::int32_t n = counts[axis];
        if (n <= 0) continue;
        const double* s = sums[axis].data();
        for (const bool isEmitted : {false, true}) {
            const std::int32_t length = isEmitted ? emittedLength : generatedLength;
            const std::int32_t offset = isEmitted ? generatedLength : 0;
            Range& range = isEmitted ? emittedProfile_[axis] : generatedProfile_[axis];
            for (std::int32_t column = 0; column < length; ++column) {
                for (std::int32_t i = 0; i < n; ++i)
                    p[i] = s[std::size_t(i) * w + std::size_t(offset + column)];
                range.maximum = std::max(range.maximum, roundToSingle(::getMaximum(p, n)));
                range.minimum = std::min(range.minimum, ::getMinimum(p, n));
                const double smallest = ::getMinimumAbsNonZero(p, n);
                if (smallest != 0.0) range.minimumNonZero = std::min(range.minimumNonZero, smallest);
            }
        }
    }
}
