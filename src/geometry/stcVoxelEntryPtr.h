#pragma once
// One occupied voxel of an X-ray tally (qelVoxelSpace1DPtr): its Z index and its two arrays of
// single-precision values, the generated and the emitted ones, side by side in one slot of the
// tally's pool. This record is a handle on that slot: slots never move, so it stays valid while
// entries are added, until the tally is set up again or cleared.
#include <algorithm>
#include <cstdint>

#include "geometry/stcVec.h"

class stcVoxelEntryPtr {
  public:
    // An invalid handle: no voxel (outside the grid, or its cell could not grow).
    stcVoxelEntryPtr() = default;
    stcVoxelEntryPtr(std::int32_t z, float* values, std::int32_t generatedLength, std::int32_t emittedLength)
        : values_(values), z_(z), generatedLength_(generatedLength), emittedLength_(emittedLength) {}

    bool isValid() const { return values_ != nullptr; }
    explicit operator bool() const { return isValid(); }

    std::int32_t getZ() const { return z_; }
    std::int32_t getGeneratedLength() const { return generatedLength_; }
    std::int32_t getEmittedLength() const { return emittedLength_; }
    float* getGenerated() const { return values_; }
    float* getEmitted() const { return values_ + generatedLength_; }
    float& generated(std::int32_t i) const { return values_[i]; }
    float& emitted(std::int32_t i) const { return values_[generatedLength_ + i]; }

    // Element i := single(double(element i) + double(weight) x values[i]) for i = first..last, kept
    // within both arrays; nothing when first > last.
    void addToGenerated(std::int32_t first, std::int32_t last, const stcVec<>& values, float weight) const {
        addWeighted(getGenerated(), generatedLength_, first, last, values, weight);
    }
    void addToEmitted(std::int32_t first, std::int32_t last, const stcVec<>& values, float weight) const {
        addWeighted(getEmitted(), emittedLength_, first, last, values, weight);
    }

  private:
    static void addWeighted(float* target, std::int32_t length, std::int32_t first, std::int32_t last,
                            const stcVec<>& values, float weight) {
        first = std::max<std::int32_t>(first, 0);
        last = std::min({last, length - 1, values.length() - 1});
        const double w = weight;
        const double* v = values.data();
        for (std::int32_t i = first; i <= last; ++i)
            target[i] = static_cast<float>(double(target[i]) + w * v[i]);
    }

    float* values_ = nullptr;  // generatedLength_ generated values, then emittedLength_ emitted ones
    std::int32_t z_ = 0;
    std::int32_t generatedLength_ = 0;
    std::int32_t emittedLength_ = 0;
};
