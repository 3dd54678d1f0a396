#pragma once
// A dense array of every voxel of a grid, the plain reference the sparse voxel tallies are tested
// against: the same single-precision additions in the same order per voxel, so the values must
// match exactly; projections summed here voxel by voxel.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/stcMtxQD.h"
#include "geometry/stcVec.h"

class DenseVoxelReference {
  public:
    DenseVoxelReference(int nx, int ny, int nz, int valuesPerVoxel)
        : nx_(nx),
          ny_(ny),
          nz_(nz),
          valuesPerVoxel_(valuesPerVoxel),
          values_(std::size_t(nx) * ny * nz * valuesPerVoxel, 0.0f),
          hit_(std::size_t(nx) * ny * nz, 0) {}

    int countX() const { return nx_; }
    int countY() const { return ny_; }
    int countZ() const { return nz_; }
    // The values of voxel (ix, iy, iz), marking it as visited.
    float* visit(int ix, int iy, int iz) {
        hit_[index(ix, iy, iz)] = 1;
        return at(ix, iy, iz);
    }
    float* at(int ix, int iy, int iz) { return &values_[index(ix, iy, iz) * valuesPerVoxel_]; }
    bool visited(int ix, int iy, int iz) const { return hit_[index(ix, iy, iz)] != 0; }
    int visitedCount() const {
        int n = 0;
        for (char h : hit_) n += h;
        return n;
    }
    int visitedInColumn(int ix, int iy) const {
        int n = 0;
        for (int iz = 0; iz < nz_; ++iz) n += visited(ix, iy, iz);
        return n;
    }

    // valueOf(values of a visited voxel) summed per index of the axis.
    std::vector<double> axisProfile(int axis, const std::function<double(const float*)>& valueOf) {
        std::vector<double> profile(axis == 0 ? nx_ : axis == 1 ? ny_ : nz_, 0.0);
        forEachVisited([&](int ix, int iy, int iz, const float* v) {
            profile[axis == 0 ? ix : axis == 1 ? iy : iz] += valueOf(v);
        });
        return profile;
    }

    // Plane map of all layers (layer < 0) or one layer, with the number of visited voxels used.
    std::vector<std::vector<double>> planeMap(int plane, int layer,
                                              const std::function<double(const float*)>& valueOf,
                                              int& count) {
        const int rows = plane == 2 ? ny_ : nx_;
        const int cols = plane == 0 ? ny_ : nz_;
        std::vector<std::vector<double>> map(rows, std::vector<double>(cols, 0.0));
        count = 0;
        forEachVisited([&](int ix, int iy, int iz, const float* v) {
            const int third = plane == 0 ? iz : plane == 1 ? iy : ix;
            if (layer >= 0 && third != layer) return;
            map[plane == 2 ? iy : ix][plane == 0 ? iy : iz] += valueOf(v);
            ++count;
        });
        return map;
    }

    void forEachVisited(const std::function<void(int, int, int, const float*)>& f) {
        for (int ix = 0; ix < nx_; ++ix)
            for (int iy = 0; iy < ny_; ++iy)
                for (int iz = 0; iz < nz_; ++iz)
                    if (visited(ix, iy, iz)) f(ix, iy, iz, at(ix, iy, iz));
    }

  private:
    std::size_t index(int ix, int iy, int iz) const { return (std::size_t(ix) * ny_ + iy) * nz_ + iz; }

    int nx_, ny_, nz_, valuesPerVoxel_;
    std::vector<float> values_;
    std::vector<char> hit_;
};

inline void expectProfile(const stcVec<>& profile, const std::vector<double>& expected) {
    ASSERT_EQ(profile.length(), int(expected.size()));
    for (int i = 0; i < profile.length(); ++i) EXPECT_EQ(profile[i], expected[i]) << "element " << i;
}

inline void expectMap(stcMtx& map, const std::vector<std::vector<double>>& expected) {
    ASSERT_EQ(map.rows(), int(expected.size()));
    for (int i = 0; i < map.rows(); ++i) {
        ASSERT_EQ(map.cols(), int(expected[i].size()));
        for (int j = 0; j < map.cols(); ++j) EXPECT_EQ(map.getRow(i)[j], expected[i][j]) << i << ", " << j;
    }
}
