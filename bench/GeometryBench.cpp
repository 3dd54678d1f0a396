// Cost of the per-step geometry: the ordered segments of a line through nested regions, the
// nested-volume test of a step, the crossing of a voxel box, and the direction rotation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/RegionTree.h"
#include "geometry/ScatteringAngles.h"
#include "geometry/stcBox.h"

namespace {

// Region 0 a slab, with a box holding a sphere, and a tilted cylinder beside them.
struct NestedSpecimen {
    // Declared before tree, so it is destroyed after it; the tree is only given raw pointers into
    // these volumes.
    std::vector<std::unique_ptr<qelVolume>> volumes;
    RegionTree tree;
    // Sized once by the tree in the constructor and reused by every timed intersection.
    stcVec<LineSegment> segments;

    NestedSpecimen() {
        // Volume 0 ends up as the slab, a box 2e4 wide in x and y running from z 0 to 2e4, which
        // holds the other volumes.
        add(qelVolumeConvex::kBox)->getBox()->max = {1, 1, 1};
        *volumes[0]->getBox() = stcBox({-1e4, -1e4, 0}, {1e4, 1e4, 2e4});
        *add(qelVolumeConvex::kBox)->getBox() = stcBox({-500, -500, 100}, {500, 500, 1100});
        *add(qelVolumeConvex::kSphere)->getSphere() = stcSphere({0, 0, 600}, 300);
        *add(qelVolumeConvex::kCylinder)->getCylinder() =
            stcCylinder({2000, 0, 200}, {0.6, 0, 0.8}, 800, 200);
        // allocate sizes the tree for the four volumes before setVolume fills each slot, and the
        // tree is built only after every slot is set.
        tree.allocate(static_cast<int>(volumes.size()));
        for (size_t i = 0; i < volumes.size(); ++i)
            tree.setVolume(static_cast<int>(i), volumes[i].get(), false);
        tree.buildRegionTree();
        tree.allocateSegments(segments);
    }
    // Keeps ownership of the new volume in volumes and returns a raw pointer so the caller can
    // give it its shape.
    qelVolume* add(int kind) {
        volumes.push_back(std::make_unique<qelVolume>(kind));
        return volumes.back().get();
    }
};

void BM_IntersectLineWithRegions(benchmark::State& state) {
    NestedSpecimen s;
    double x = -800;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            s.tree.intersectLineWithRegions(s.volumes[0].get(), 0, {x, 10, 50}, {0.6, 0, 0.8}, s.segments));
        // x sweeps from -800 to 800 in steps of 1 and then wraps. A start at x 800 moves away from
        // the box, while one at -800 enters its side at z 450, so the timed lines cross different
        // subsets of the volumes.
        x = x < 800 ? x + 1.0 : -800;
    }
}
BENCHMARK(BM_IntersectLineWithRegions);

void BM_CountCrossedVolumes(benchmark::State& state) {
    NestedSpecimen s;
    double length = 0;
    for (auto _ : state) {
        // The line runs along +x from x -900 and grows in steps of 1 up to 2000. Below 400 it ends
        // before the box, which starts at x -500. From 600 it also reaches the sphere, which
        // starts at x -300.
        benchmark::DoNotOptimize(s.tree.countCrossedVolumes(stcLine({-900, 0, 600}, {1, 0, 0}, length),
                                                            s.volumes[0]->descendants));
        length = length < 2000 ? length + 1.0 : 0;
    }
}
BENCHMARK(BM_CountCrossedVolumes);

void BM_VoxelBoxCrossing(benchmark::State& state) {
    const stcBox voxel({0, 0, 0}, {10, 10, 10});
    LineSegment segment;
    double y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(voxel.intersectLine(stcLine({-5, y, 5}, {0.8, 0.6, 0}, 20), segment));
        // The 20-long line gains 3.75 in y by the time it reaches x 0. For y up to 6.25 it enters
        // the box through the x = 0 face; above that it passes beside the box.
        y = y < 10 ? y + 0.01 : 0;
    }
}
BENCHMARK(BM_VoxelBoxCrossing);

void BM_RotateDirection(benchmark::State& state) {
    const ScatteringAngles angles{0.3, 1.2, std::cos(0.3), std::sin(0.3), std::cos(1.2), std::sin(1.2)};
    stcPoint direction{0, 0, 1};
    for (auto _ : state) {
        angles.rotateDirection(direction);
        // The rotated direction is fed back in on every iteration, so it is renormalized to keep
        // rounding from making its length drift.
        direction.normalize();
        benchmark::DoNotOptimize(direction);
    }
}
BENCHMARK(BM_RotateDirection);

}  // namespace
