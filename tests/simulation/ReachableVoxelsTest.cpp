// The box of the grid that the electrons can reach: the whole grid of a uniform specimen, less where
// a material of short range stops them, more where vacuum or a wide spot lets them in.
#include <gtest/gtest.h>

#include "geometry/stcBox.h"
#include "results/Specimen.h"
#include "simulation/ReachableVoxels.h"

namespace {

constexpr double kE0_keV = 15.0;
constexpr int kVoxels = 64;

// Region `index` of the specimen: `Z` (0 for vacuum) in the box from z0 to z1 across the whole width.
void setLayer(Specimen& specimen, int index, int Z, double z0_A, double z1_A) {
    Region& region = specimen.getRegion(index);
    if (Z > 0) region.addElement(Z, 1.0);
    region.update();
    stcBox* box = region.getVolume().getBox();
    box->min = {-1e10, -1e10, z0_A};
    box->max = {1e10, 1e10, z1_A};
}

double rangeOf(const Specimen& specimen, int index) {
    return specimen.getRegion(index).getModels().getAtomModels().getElectronRangeModel().computeGridRange_A(
        kE0_keV);
}

// The grid that set-up lays for the specimen, with the beam at the origin.
stcVoxelSpace gridOf(const Specimen& specimen) {
    stcPoint extent;
    EXPECT_TRUE(specimen.computeGridExtent_A(kE0_keV, extent));
    stcVoxelSpace grid;
    grid.setDimensions(kVoxels, kVoxels, kVoxels);
    grid.setVoxelSize(stcVoxelSpace::computeVoxelSize(extent, kVoxels, kVoxels, kVoxels));
    grid.setOrigin({0.0, 0.0, 0.0});
    return grid;
}

// Reach along an axis, in angstrom from the beam: the depth of the box's lower face in Z, its
// farthest face from the beam in X.
double depthOf(const stcVoxelSpace& grid, const VoxelIndexBox& box) {
    return box.upper[2] * grid.getSize(2);
}
double widthOf(const stcVoxelSpace& grid, const VoxelIndexBox& box) {
    return (box.upper[0] - kVoxels / 2) * grid.getSize(0);
}

TEST(ReachableVoxels, UniformSpecimenReachesTheWholeGrid) {
    Specimen specimen(1);
    setLayer(specimen, 0, 14, 0.0, 2e10);
    const stcVoxelSpace grid = gridOf(specimen);
    const VoxelIndexBox box = findReachableVoxels(specimen, grid, kE0_keV, 0.0);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(box.lower[a], 0) << a;
        EXPECT_EQ(box.upper[a], kVoxels) << a;
    }
}

// Gold a micrometre thick on carbon: the grid spans carbon's range, five times gold's, but the
// electrons stop in the gold. A spot wider than gold's range lets them in all over it.
TEST(ReachableVoxels, GoldOnCarbonStopsTheElectronsInTheGold) {
    Specimen specimen(2);
    setLayer(specimen, 0, 6, 0.0, 2e10);
    setLayer(specimen, 1, 79, 0.0, 10000.0);
    const stcVoxelSpace grid = gridOf(specimen);
    const double gold_A = rangeOf(specimen, 1);
    ASSERT_LT(1.1 * gold_A, 10000.0);
    const VoxelIndexBox box = findReachableVoxels(specimen, grid, kE0_keV, 0.0);
    // At least the range, at most a tenth more and the cell that holds the end.
    const double cell_A[3] = {grid.getSize(0) * 2.0, grid.getSize(1) * 2.0, grid.getSize(2) * 2.0};
    EXPECT_GE(depthOf(grid, box), gold_A);
    EXPECT_LE(depthOf(grid, box), 1.1 * gold_A + 1.5 * cell_A[2]);
    EXPECT_GE(widthOf(grid, box), gold_A);
    EXPECT_LE(widthOf(grid, box), 1.1 * gold_A + 1.5 * cell_A[0]);
    EXPECT_EQ(box.lower[2], 0);
    EXPECT_EQ(box.upper[0] + box.lower[0], kVoxels);  // centred on the beam
    EXPECT_EQ(box.span(1), box.span(0));

    const VoxelIndexBox spot = findReachableVoxels(specimen, grid, kE0_keV, 2.0 * gold_A);
    EXPECT_GE(widthOf(grid, spot), 3.0 * gold_A);
    EXPECT_EQ(spot.upper[2], box.upper[2]);
}

// Between the surface and the gold lies a micrometre of vacuum (a region without elements): the
// electrons cross it for free.
TEST(ReachableVoxels, VacuumCostsNothing) {
    Specimen specimen(3);
    setLayer(specimen, 0, 6, 0.0, 2e10);
    setLayer(specimen, 1, 79, 10000.0, 30000.0);
    setLayer(specimen, 2, 0, 0.0, 10000.0);
    const stcVoxelSpace grid = gridOf(specimen);
    const double gold_A = rangeOf(specimen, 1);
    const VoxelIndexBox box = findReachableVoxels(specimen, grid, kE0_keV, 0.0);
    EXPECT_GE(depthOf(grid, box), 10000.0 + gold_A);
    EXPECT_LE(depthOf(grid, box), 10000.0 + 1.1 * gold_A + 3.0 * grid.getSize(2) * 2.0);
}

}  // namespace
