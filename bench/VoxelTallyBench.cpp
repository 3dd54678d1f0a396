// Cost of one voxel deposit as the transport makes them: find or append the entry of a voxel, then
// add to it (one float for the energy tally, 64 windows in each array for a region's X-ray tally).
// The voxels follow a random walk through a 128^3 grid, walked once before timing: what is timed is
// the steady state of a long run, deposits into voxels that mostly have their entries already.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "geometry/qelVoxelSpace1D.h"
#include "geometry/qelVoxelSpace1DPtr.h"

namespace {

struct Voxel {
    std::int32_t ix, iy, iz;
};

// Steps of at most one voxel per axis from the top centre, sent back to the start when they leave
// the grid: an electron-like cloud that revisits most of its voxels.
std::vector<Voxel> randomWalk(int n, int count) {
    std::mt19937 random(11);
    std::vector<Voxel> walk;
    walk.reserve(count);
    Voxel v{n / 2, n / 2, 0};
    for (int i = 0; i < count; ++i) {
        v.ix += int(random() % 3) - 1;
        v.iy += int(random() % 3) - 1;
        v.iz += int(random() % 3) - 1;
        if (v.ix < 0 || v.ix >= n || v.iy < 0 || v.iy >= n || v.iz < 0 || v.iz >= n) v = {n / 2, n / 2, 0};
        walk.push_back(v);
    }
    return walk;
}

void BM_EnergyDeposit(benchmark::State& state) {
    const std::vector<Voxel> walk = randomWalk(128, 1 << 20);
    qelVoxelSpace1D space;
    space.setup(128, 128, 128, {1, 1, 1});
    for (const Voxel& v : walk) *space.getEntry(v.ix, v.iy, v.iz) += 0.25f;
    std::size_t i = 0;
    for (auto _ : state) {
        const Voxel& v = walk[i];
        *space.getEntry(v.ix, v.iy, v.iz) += 0.25f;
        i = (i + 1) & (walk.size() - 1);
    }
    state.counters["voxels"] = space.getNumberOfVoxels();
}
BENCHMARK(BM_EnergyDeposit);

void BM_RegionXrayDeposit(benchmark::State& state) {
    const int windows = 64;
    const std::vector<Voxel> walk = randomWalk(128, 1 << 20);
    qelVoxelSpace1DPtr space;
    space.setupRegion(windows, 128, 128, 128, {1, 1, 1});
    stcVec<> generated(windows), emitted(windows);
    for (int w = 0; w < windows; ++w) {
        generated[w] = 1e-3 * (w + 1);
        emitted[w] = 0.5e-3 * (w + 1);
    }
    for (const Voxel& v : walk)
        space.getEntry(v.ix, v.iy, v.iz).addToGenerated(0, windows - 1, generated, 0.5f);
    std::size_t i = 0;
    for (auto _ : state) {
        const Voxel& v = walk[i];
        const stcVoxelEntryPtr entry = space.getEntry(v.ix, v.iy, v.iz);
        entry.addToGenerated(0, windows - 1, generated, 0.5f);
        entry.addToEmitted(0, windows - 1, emitted, 0.5f);
        i = (i + 1) & (walk.size() - 1);
    }
    state.counters["voxels"] = space.getNumberOfVoxels();
}
BENCHMARK(BM_RegionXrayDeposit);

}  // namespace
