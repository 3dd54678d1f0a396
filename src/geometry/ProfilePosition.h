#pragma once
// Positions (nm) written beside the elements of a voxel profile in the text exports. The grid of a
// run is centred on the beam in X and Y (it spans -nx s / 2 .. nx s / 2) and starts at the surface in
// Z, so element i of a profile of `length` elements sits at the lower face of voxel i.
#include <cstdint>

// Axis 0 X, 1 Y, 2 Z; voxel size in angstrom along that axis.
inline double computeProfilePosition_nm(int axis, double voxelSize_A, std::int32_t length, std::int32_t i) {
    const double extent_nm = voxelSize_A * 0.1 * length;
    const double start_nm = axis == 2 ? 0.0 : -0.5 * extent_nm;
    return static_cast<double>(i) / static_cast<double>(length) * extent_nm + start_nm;
}
