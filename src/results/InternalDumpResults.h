#pragma once
// Counters of the voxel deposition: the pieces its walk through the grid booked, the crossings too
// short to book, and how often a piece started outside the grid or left it, and how far outside.
#include <cstdint>
#include <string>

#include "geometry/stcVoxelSpace.h"

class InternalDumpResults {
  public:
    InternalDumpResults() = default;
    InternalDumpResults(const InternalDumpResults&) = default;
    InternalDumpResults& operator=(const InternalDumpResults&) = default;
    virtual ~InternalDumpResults() = default;

    // Stores the base name and sets every counter to 0.
    void setup(const std::string& baseFilename);

    // Counts one sub-step at voxel indices (ix, iy, iz) outside a grid of nx x ny x nz voxels, with
    // the axes on which it lies below 0 or at or above the count, and the extreme indices seen.
    void addIndexFault(std::int32_t ix, std::int32_t iy, std::int32_t iz, std::int32_t nx, std::int32_t ny,
                       std::int32_t nz);
    void addIndexFault(std::int32_t ix, std::int32_t iy, std::int32_t iz, const stcVoxelSpace& grid) {
        addIndexFault(ix, iy, iz, grid.getCountX(), grid.getCountY(), grid.getCountZ());
    }

    // The deposition adds to these two directly.
    std::uint32_t voxelSteps = 0;        // voxel pieces booked by the energy walk
    std::uint32_t zeroLengthNudges = 0;  // pieces of (nearly) zero length passed over: edges, corners

    std::uint32_t outOfGridEvents = 0;
    double indicesBelowZero[3] = {0.0, 0.0, 0.0};       // per axis x, y, z
    double indicesAtOrAboveCount[3] = {0.0, 0.0, 0.0};  // per axis, index >= the grid's count
    double smallestIndex[3] = {0.0, 0.0, 0.0};
    double largestIndex[3] = {0.0, 0.0, 0.0};

    std::string baseFilename;
};
