#pragma once
// The regular grid that every voxel tally of a run is laid on: nx x ny x nz voxels of one size,
// centred on the origin in X and Y and starting at the origin in Z (lengths in angstrom).
#include <cmath>
#include <cstdint>

#include "geometry/stcBox.h"
#include "geometry/stcPlane.h"
#include "geometry/stcPoint.h"

class stcVoxelSpace {
  public:
    // Exit faces, shared with the specimen's exit classification; 0-3 count as skirted.
    enum Face { kFaceXMax = 0, kFaceXMin, kFaceYMax, kFaceYMin, kFaceZMax, kFaceZMin, kFaceCount };

    stcVoxelSpace();
    stcVoxelSpace(const stcVoxelSpace&) = default;
    stcVoxelSpace& operator=(const stcVoxelSpace&) = default;
    virtual ~stcVoxelSpace() = default;

    // The grids of a run reach `extents` (angstrom) from the beam axis on either side in X and Y and
    // down from the surface in Z: their voxel size for nx x ny x nz voxels, and the extent per voxel
    // of each axis (the regions' voxel steps); 0 on an axis without voxels.
    static stcPoint computeVoxelSize(const stcPoint& extents, std::int32_t nx, std::int32_t ny,
                                     std::int32_t nz) {
        return {perVoxel(2.0 * extents.x, nx), perVoxel(2.0 * extents.y, ny), perVoxel(extents.z, nz)};
    }
    static stcPoint computeVoxelSteps(const stcPoint& extents, std::int32_t nx, std::int32_t ny,
                                      std::int32_t nz) {
        return {perVoxel(extents.x, nx), perVoxel(extents.y, ny), perVoxel(extents.z, nz)};
    }

    // Stores the counts (a negative count is taken as 0) and recomputes the index offsets and the
    // lower corner. The faces, corners and box keep their values until the next setOrigin.
    void setDimensions(std::int32_t nx, std::int32_t ny, std::int32_t nz);
    // Stores the voxel size and recomputes the index offsets and the lower corner; the owner then
    // calls setOrigin, which brings the faces and the box up to date.
    void setVoxelSize(const stcPoint& size);
    // Stores the origin and recomputes everything that depends on it: offsets, lower corner, face
    // coordinates and planes, grid corners and bounding box.
    void setOrigin(const stcPoint& origin);

    std::int32_t getCountX() const { return count_[0]; }
    std::int32_t getCountY() const { return count_[1]; }
    std::int32_t getCountZ() const { return count_[2]; }
    std::int32_t getCount(int axis) const { return count_[axis]; }
    double getSize(int axis) const { return size_[axis]; }
    stcPoint getVoxelSize() const { return {size_[0], size_[1], size_[2]}; }
    stcPoint getHalfCounts() const { return {half_[0], half_[1], half_[2]}; }
    stcPoint getOrigin() const { return {origin_[0], origin_[1], origin_[2]}; }
    stcPoint getIndexOffsets() const { return {offset_[0], offset_[1], offset_[2]}; }
    stcPoint getLowerCorner() const { return {lower_[0], lower_[1], lower_[2]}; }
    const stcPlane& getFacePlane(int face) const { return facePlane_[face]; }
    double getFaceCoordinate(int face) const { return faceCoordinate_[face]; }
    const stcPoint& getMinimumCorner() const { return minimumCorner_; }
    const stcPoint& getMaximumCorner() const { return maximumCorner_; }
    const stcBox& getBoundingBox() const { return box_; }
    // True when both grids place every voxel and face at the same coordinates, so that a walk or an
    // index computed on one holds for the other to the last bit.
    bool hasSameGrid(const stcVoxelSpace& other) const;

    // Index of the voxel that holds coordinate c along an axis: floor(c / size + offset), so that a
    // coordinate below the lower face, however little, lies outside. The result is clamped to
    // [-1, count], which keeps coordinates far outside the grid (or not a number) from overflowing
    // the integer conversion while leaving them outside.
    std::int32_t computeIndex(int axis, double c) const {
        const double t = std::floor(c / size_[axis] + offset_[axis]);
        if (!(t >= 0.0)) return -1;
        if (t >= static_cast<double>(count_[axis])) return count_[axis];
        return static_cast<std::int32_t>(t);
    }
    // The three indices of a point; true when the point lies in the grid.
    bool computeIndices(const stcPoint& p, std::int32_t& ix, std::int32_t& iy, std::int32_t& iz) const {
        ix = computeIndex(0, p.x);
        iy = computeIndex(1, p.y);
        iz = computeIndex(2, p.z);
        return isInside(ix, iy, iz);
    }
    bool isInside(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
        return ix >= 0 && ix < count_[0] && iy >= 0 && iy < count_[1] && iz >= 0 && iz < count_[2];
    }
    // Corners of voxel (ix, iy, iz): lower corner + index x size, and that plus the size.
    void getVoxelBounds(std::int32_t ix, std::int32_t iy, std::int32_t iz, stcPoint& min,
                        stcPoint& max) const {
        min = {ix * size_[0] + lower_[0], iy * size_[1] + lower_[1], iz * size_[2] + lower_[2]};
        max = {min.x + size_[0], min.y + size_[1], min.z + size_[2]};
    }

  private:
    static double perVoxel(double extent, std::int32_t n) { return n > 0 ? extent / n : 0.0; }
    void updateOffsets();

    std::int32_t count_[3];
    double size_[3];
    // Real numbers, so that an odd count places the lower corner on the lower face.
    double half_[3];
    double origin_[3];
    double offset_[3];
    double lower_[3];
    stcPlane facePlane_[kFaceCount];
    double faceCoordinate_[kFaceCount];
    stcPoint minimumCorner_;
    stcPoint maximumCorner_;
    stcBox box_;
};
