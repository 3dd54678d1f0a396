/*
 * Resets the deposition counters and records grid-index faults. Each fault counts one event and,
 * per axis, whether the index fell below 0 or at or above the count, and keeps the most extreme
 * indices seen.
 */
#include "results/InternalDumpResults.h"

void InternalDumpResults::setup(const std::string& name) {
    *this = InternalDumpResults();
    baseFilename = name;
}

void InternalDumpResults::addIndexFault(std::int32_t ix, std::int32_t iy, std::int32_t iz, std::int32_t nx,
                                        std::int32_t ny, std::int32_t nz) {
    ++outOfGridEvents;
    const std::int32_t index[3] = {ix, iy, iz};
    const std::int32_t count[3] = {nx, ny, nz};
    for (int axis = 0; axis < 3; ++axis) {
        const double i = index[axis];
        if (index[axis] < 0) {
            indicesBelowZero[axis] += 1.0;
            // The smallest index starts at 0, so any negative index replaces it; for example, -2
            // then -5 leaves -5.
            if (i < smallestIndex[axis]) smallestIndex[axis] = i;
        }
        if (index[axis] >= count[axis]) {
            indicesAtOrAboveCount[axis] += 1.0;
            if (i > largestIndex[axis]) largestIndex[axis] = i;
        }
    }
}
