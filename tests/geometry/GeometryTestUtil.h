#pragma once
// Shared helpers of the geometry tests: seeded random points and directions, so a failure replays.
#include <cmath>
#include <random>

#include "Pi.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVoxelSpace.h"

namespace geometry_test {

inline double uniform(std::mt19937_64& rng, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
}

inline stcPoint randomPoint(std::mt19937_64& rng, double low, double high) {
    return {uniform(rng, low, high), uniform(rng, low, high), uniform(rng, low, high)};
}

// Isotropic unit vector.
inline stcPoint randomDirection(std::mt19937_64& rng) {
    const double w = uniform(rng, -1.0, 1.0);
    const double phi = uniform(rng, 0.0, 2.0 * PI);
    const double s = std::sqrt(1.0 - w * w);
    return {s * std::cos(phi), s * std::sin(phi), w};
}

inline double distance(const stcPoint& a, const stcPoint& b) {
    return std::sqrt(squaredLength(a - b));
}

// A grid laid out as the run lays its tallies: size, then counts, then origin.
inline stcVoxelSpace makeGrid(int nx, int ny, int nz, const stcPoint& size, const stcPoint& origin) {
    stcVoxelSpace grid;
    grid.setVoxelSize(size);
    grid.setDimensions(nx, ny, nz);
    grid.setOrigin(origin);
    return grid;
}

}  // namespace geometry_test
