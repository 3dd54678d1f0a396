/*
 * Keeps the grid's derived quantities in step with its counts, voxel size and origin.
 * setDimensions and setVoxelSize refresh only the index offsets and the lower corner. setOrigin
 * refreshes those, then the face coordinates, face planes, corners and bounding box, so it has to
 * follow any change of counts or size. The constructor runs that sequence once, for an empty grid.
 */
#include "geometry/stcVoxelSpace.h"

#include <algorithm>

#include "DebugLog.h"
#include "DoubleEpsilon.h"

stcVoxelSpace::stcVoxelSpace()
    : count_{0, 0, 0},
      size_{2.0, 2.0, 1.0},
      half_{0.0, 0.0, 0.0},
      origin_{0.0, 0.0, 0.0},
      offset_{0.0, 0.0, 0.0},
      lower_{0.0, 0.0, 0.0},
      faceCoordinate_{0.0, 0.0, 0.0, 0.0, 0.0, 0.0} {
    setDimensions(0, 0, 0);
    setOrigin({0.0, 0.0, 0.0});
}

bool stcVoxelSpace::hasSameGrid(const stcVoxelSpace& other) const {
    for (int a = 0; a < 3; ++a) {
        // Origin and half counts are not compared themselves; they enter through the offsets,
        // lower corner and corners.
        if (count_[a] != other.count_[a] || !(size_[a] == other.size_[a]) ||
            !(offset_[a] == other.offset_[a]) || !(lower_[a] == other.lower_[a]))
            return false;
    }
    const auto same = [](const stcPoint& p, const stcPoint& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z;
    };
    return same(minimumCorner_, other.minimumCorner_) && same(maximumCorner_, other.maximumCorner_);
}

void stcVoxelSpace::setDimensions(std::int32_t nx, std::int32_t ny, std::int32_t nz) {
    if (nx < 0 || ny < 0 || nz < 0) {
        LOG_WARNING("stcVoxelSpace::setDimensions")
            << "Negative voxel count taken as 0: " << nx << ", " << ny << ", " << nz;
    }
    count_[0] = std::max<std::int32_t>(nx, 0);
    count_[1] = std::max<std::int32_t>(ny, 0);
    count_[2] = std::max<std::int32_t>(nz, 0);
    half_[0] = count_[0] / 2.0;
    half_[1] = count_[1] / 2.0;
    // Z is not centred: with no half count, the lower Z face is the origin itself.
    half_[2] = 0.0;
    updateOffsets();
}

void stcVoxelSpace::setVoxelSize(const stcPoint& size) {
    size_[0] = size.x;
    size_[1] = size.y;
    size_[2] = size.z;
    updateOffsets();
}

void stcVoxelSpace::updateOffsets() {
    for (int a = 0; a < 3; ++a) {
        // Example: 4 voxels of size 2 at origin 0 give offset 2 and lower -4. Then c = -4 gives
        // floor(-2 + 2) = 0, c = 3.9 gives 3, and c = 4 gives 4, which is outside.
        offset_[a] = half_[a] - origin_[a] / size_[a];
        lower_[a] = origin_[a] - size_[a] * half_[a];
    }
}

void stcVoxelSpace::setOrigin(const stcPoint& origin) {
    origin_[0] = origin.x;
    origin_[1] = origin.y;
    origin_[2] = origin.z;
    updateOffsets();

    double extent[3];
    for (int a = 0; a < 3; ++a) extent[a] = count_[a] * size_[a];
    // The three maximum faces are pulled inward by a rounding step of the grid, so that a point
    // exactly on a maximum face (which lies outside the half-open index range) is not taken as
    // inside by a face test.
    const double epsilon = kDoubleEpsilon * std::min({extent[0], extent[1], extent[2]});

    faceCoordinate_[kFaceXMax] = origin_[0] + extent[0] / 2.0 - epsilon;
    faceCoordinate_[kFaceXMin] = origin_[0] - extent[0] / 2.0;
    faceCoordinate_[kFaceYMax] = origin_[1] + extent[1] / 2.0 - epsilon;
    faceCoordinate_[kFaceYMin] = origin_[1] - extent[1] / 2.0;
    faceCoordinate_[kFaceZMax] = origin_[2] + extent[2] - epsilon;
    faceCoordinate_[kFaceZMin] = origin_[2];

    const double xMax = faceCoordinate_[kFaceXMax];
    const double yMax = faceCoordinate_[kFaceYMax];
    const double zMax = faceCoordinate_[kFaceZMax];
    // Each plane has its outward normal and passes through a point on it: the maximum corner, or
    // that corner moved onto the minimum face.
    facePlane_[kFaceXMax].set({1.0, 0.0, 0.0}, {xMax, yMax, zMax});
    facePlane_[kFaceXMin].set({-1.0, 0.0, 0.0}, {faceCoordinate_[kFaceXMin], yMax, zMax});
    facePlane_[kFaceYMax].set({0.0, 1.0, 0.0}, {xMax, yMax, zMax});
    facePlane_[kFaceYMin].set({0.0, -1.0, 0.0}, {xMax, faceCoordinate_[kFaceYMin], zMax});
    facePlane_[kFaceZMax].set({0.0, 0.0, 1.0}, {xMax, yMax, zMax});
    facePlane_[kFaceZMin].set({0.0, 0.0, -1.0}, {xMax, yMax, faceCoordinate_[kFaceZMin]});

    double maximum[3];
    // Summed in the same order as getVoxelBounds does for the last voxel, so the grid's maximum
    // corner equals that voxel's upper corner bit for bit.
    for (int a = 0; a < 3; ++a) maximum[a] = ((count_[a] - 1) * size_[a] + lower_[a]) + size_[a];
    minimumCorner_ = {lower_[0], lower_[1], lower_[2]};
    maximumCorner_ = {maximum[0], maximum[1], maximum[2]};
    box_ = stcBox(minimumCorner_, maximumCorner_);
}
