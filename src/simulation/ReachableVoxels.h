#pragma once
// The part of a run's voxel grid that its electrons can reach, known from the geometry before the
// first electron: the memory estimate charges the voxel tallies only there.
//
// The grid is sized by the largest electron range among the regions, but the electrons go only as
// far as the materials they cross let them: a stack of gold films on silicon gets a grid as deep as
// silicon's range, while its electrons stop in the gold. Each material spends a share of an
// electron's energy per length, one over its range (Kanaya & Okayama); an electron reaches a point
// only if some path from the beam spot to it spends less than the whole. The cheapest path is found
// on a coarse grid of cells, each of the material at its centre, and the box of the cells within
// reach is returned with a margin for the range's approximation.
#include <cstdint>

#include "geometry/stcVoxelSpace.h"

class Specimen;

// Voxel indices [lower, upper) on each axis.
struct VoxelIndexBox {
    std::int32_t lower[3] = {0, 0, 0};
    std::int32_t upper[3] = {0, 0, 0};

    std::int32_t span(int axis) const { return upper[axis] - lower[axis]; }
    double count() const { return double(span(0)) * span(1) * span(2); }
};

// The box of voxels of `grid` that electrons of energy E0 entering the specimen within spotRadius_A
// of the grid's origin can reach; the whole grid when the specimen leaves it open everywhere.
VoxelIndexBox findReachableVoxels(const Specimen& specimen, const stcVoxelSpace& grid, double E0_keV,
                                  double spotRadius_A);
