// Single pieces of path: where the photons of a piece go, the lines of a piece without absorption,
// a piece too short for X-rays, and the split of a piece's energy over the voxels (or, with the
// midpoint variant, its midpoint voxel).
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "TestFiles.h"
#include "simulation/BulkSimulation.h"
#include "simulation/SolidSimulationTestAccess.h"

namespace {

double tallySum(const qelVoxelSpace1D& grid) {
    double sum = 0.0;
    const_cast<qelVoxelSpace1D&>(grid).forEachEntry(
        [&sum](std::int32_t, std::int32_t, std::int32_t, float v) { sum += v; });
    return sum;
}

// Vacuum around a copper slab below z = 0, with a copper sphere above the surface on one side of
// the beam. With the detector at azimuth 0 the photons rise toward +x. Its files go to `folder`.
std::unique_ptr<SolidSimulation> makeSlabWithSphere(double sphereX_A, const TestFolder& folder) {
    auto simulation = std::make_unique<SolidSimulation>();
    simulation->simulationParameters.setBaseFilename((folder / "slab").string());
    Specimen& specimen = simulation->specimen;
    specimen.getRegion(0).getVolume().getBox()->min = {-1e7, -1e7, -1e6};
    specimen.addRegions(2);
    Region& slab = specimen.getRegion(1);
    slab.getVolume().setVolumeType(qelVolumeConvex::kBox);
    *slab.getVolume().getBox() = stcBox({-1e6, -1e6, 0.0}, {1e6, 1e6, 1e6});
    slab.addElement(29, 1.0);
    slab.update();
    Region& sphere = specimen.getRegion(2);
    sphere.getVolume().setVolumeType(qelVolumeConvex::kSphere);
    *sphere.getVolume().getSphere() = stcSphere({sphereX_A, 0.0, -600.0}, 500.0);
    sphere.addElement(29, 1.0);
    sphere.update();
    simulation->microscope.detector.angles.second = 0.0;
    simulation->simulationParameters.numberLayersX = simulation->simulationParameters.numberLayersY =
        simulation->simulationParameters.numberLayersZ = 16;
    simulation->simulationParameters.randomNumberSeed = 5;
    return simulation;
}

// The photon line from (0, 0, 5) along (sin 50, 0, -cos 50) passes the sphere centred at x = 721
// and misses its mirror image at x = -721.
TEST(SolidSimulationStep, PhotonsAreAbsorbedOnTheDetectorSide) {
    TestFolder folder;
    for (const double x : {721.0, -721.0}) {
        auto simulation = makeSlabWithSphere(x, folder);
        ASSERT_TRUE(simulation->setupSimulation());
        simulation->electron.previousPosition = {0.0, 0.0, 0.0};
        simulation->electron.position = {0.0, 0.0, 10.0};
        simulation->electron.direction = {0.0, 0.0, 1.0};
        SolidSimulationTestAccess::computePhotonPath(*simulation, 1, 10.0);
        bool crossesSphere = false;
        for (int k = 0; k < simulation->photonSegments.length(); ++k)
            crossesSphere = crossesSphere || simulation->photonSegments[k].regionIndex == 2;
        EXPECT_EQ(crossesSphere, x > 0.0) << "sphere at x = " << x;
    }
}

// Without absorbing material on the photon path every line leaves whole: the emitted value of a line
// is its group's ionisations (a factor exp(0) = 1), not 0.
TEST(SolidSimulationStep, UnabsorbedLinesLeaveWhole) {
    TestFolder folder;
    RunSettings s;
    s.baseFilename = (folder / "Cu").string();
    auto simulation = makeSimulation(s);
    ASSERT_TRUE(simulation->setupSimulation());
    Region& region = simulation->specimen.getRegion(0);
    Atom& copper = region.getAtom(0);
    copper.getLineAbsorptionMatrix().fill(0.0);
    simulation->electron.previousPosition = {0.0, 0.0, 100.0};
    simulation->electron.position = {0.0, 0.0, 200.0};
    simulation->electron.direction = {0.0, 0.0, 1.0};
    SolidSimulationTestAccess::computePhotonPath(*simulation, 0, 100.0);
    SolidSimulationTestAccess::computeLinesOfPiece(*simulation, region, 20.0, 100.0);

    const double K = copper.getShellIonizations()[0];
    ASSERT_GT(K, 0.0);
    for (int line = kLineKa1; line <= kLineKb2; ++line) EXPECT_EQ(copper.getLineEmissions()[line], K);
    const AtomXrayResults& xray = copper.getXrayResults();
    for (const int line : xray.getLines())
        EXPECT_EQ(xray.getStepEmittedIntensities().get(line), xray.getStepGeneratedIntensities().get(line));
}

// A piece shorter than single-precision rounding still loses energy but leaves no voxel entry.
TEST(SolidSimulationStep, TinyPieceLosesEnergyWithoutVoxels) {
    TestFolder folder;
    RunSettings s;
    s.baseFilename = (folder / "Cu").string();
    auto simulation = makeSimulation(s);
    ASSERT_TRUE(simulation->setupSimulation());
    SolidSimulationTestAccess::initializeElectron(*simulation);
    Electron& e = simulation->electron;
    e.previousPosition = {0.0, 0.0, 10.0};
    e.position = {0.0, 0.0, 10.0 + FLT_EPSILON / 2};
    SolidSimulationTestAccess::depositEnergyAndXrays(*simulation, FLT_EPSILON / 2);
    EXPECT_LT(e.currentEnergy.energy_keV, 20.0);
    EXPECT_GT(simulation->specimen.getAbsorbedEnergy_keV(), 0.0);
    EXPECT_EQ(simulation->specimen.getEnergyVoxelSpace().getNumberOfVoxels(), 0);
}

// The energy of a piece goes to the voxels it crosses by the share of its length in each; a piece
// inside one voxel puts all of it there, and the part of a piece outside the grid is lost.
TEST(SolidSimulationStep, PieceEnergyIsSplitByChordLength) {
    TestFolder folder;
    RunSettings s;
    s.baseFilename = (folder / "Cu").string();
    auto simulation = makeSimulation(s);
    ASSERT_TRUE(simulation->setupSimulation());
    Electron& e = simulation->electron;
    const qelVoxelSpace1D& grid = simulation->specimen.getEnergyVoxelSpace();
    const stcPoint size = grid.getVoxelSize();
    e.direction = {0.0, 0.0, 1.0};
    e.previousEnergy.energy_keV = 20.0;
    e.currentEnergy.energy_keV = 19.5;

    // Inside one voxel.
    e.previousPosition = {1.0, 1.0, 0.2 * size.z};
    e.position = {1.0, 1.0, 0.7 * size.z};
    SolidSimulationTestAccess::depositEnergyInVoxels(*simulation, 0.5 * size.z);
    EXPECT_EQ(grid.getNumberOfVoxels(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(tallySum(grid)), 0.5f);

    // From above the grid into its first two layers: only the part inside is booked.
    const double before = tallySum(grid);
    e.previousPosition = {1.0, 1.0, -2.0 * size.z};
    e.position = {1.0, 1.0, 2.0 * size.z};
    SolidSimulationTestAccess::depositEnergyInVoxels(*simulation, 4.0 * size.z);
    EXPECT_NEAR(tallySum(grid) - before, 0.5 * 0.5, 1e-5);
    EXPECT_GE(simulation->internalDumpResults.outOfGridEvents, 1u);
    EXPECT_GE(simulation->internalDumpResults.indicesBelowZero[2], 1.0);
}

// With the midpoint variant, a piece's whole loss goes to the voxel of its midpoint; a midpoint
// outside the grid adds it to the outside total of the first side it lies beyond, z before y before x.
TEST(SolidSimulationStep, MidpointModePutsTheLossInOneVoxelOrOneOutsideTotal) {
    TestFolder folder;
    RunSettings s;
    s.baseFilename = (folder / "Cu").string();
    auto simulation = makeSimulation(s);
    ASSERT_TRUE(simulation->setupSimulation());
    simulation->voxelMidpointMode = true;
    Electron& e = simulation->electron;
    const qelVoxelSpace1D& grid = simulation->specimen.getEnergyVoxelSpace();
    const stcPoint size = grid.getVoxelSize();
    const stcPoint lower = grid.getLowerCorner();
    const stcPoint upper{lower.x + grid.getCountX() * size.x, lower.y + grid.getCountY() * size.y,
                         lower.z + grid.getCountZ() * size.z};
    e.direction = {0.0, 0.0, 1.0};
    e.previousEnergy.energy_keV = 20.0;
    e.currentEnergy.energy_keV = 19.5;
    const auto depositAround = [&](const stcPoint& midpoint) {
        const double half = 0.1 * size.z;
        e.previousPosition = {midpoint.x, midpoint.y, midpoint.z - half};
        e.position = {midpoint.x, midpoint.y, midpoint.z + half};
        SolidSimulationTestAccess::depositEnergyInVoxels(*simulation, 2.0 * half);
    };

    // Inside: a piece across three layers puts all of it in the middle one.
    e.previousPosition = {1.0, 1.0, 0.5 * size.z};
    e.position = {1.0, 1.0, 2.5 * size.z};
    SolidSimulationTestAccess::depositEnergyInVoxels(*simulation, 2.0 * size.z);
    ASSERT_EQ(grid.getNumberOfVoxels(), 1);
    std::int32_t ix, iy, iz;
    ASSERT_TRUE(grid.computeIndices({1.0, 1.0, 1.5 * size.z}, ix, iy, iz));
    ASSERT_EQ(grid.getCellCount(ix, iy), 1);
    EXPECT_EQ(grid.getCellEntry(ix, iy, 0).z, iz);
    EXPECT_EQ(grid.getCellEntry(ix, iy, 0).value, 0.5f);

    const double cx = 0.5 * (lower.x + upper.x), cy = 0.5 * (lower.y + upper.y),
                 cz = 0.5 * (lower.z + upper.z);
    const struct {
        const char* name;
        stcPoint midpoint;
        qelVoxelSpace1D::OutsideSide side;
    } cases[] = {
        {"below z", {cx, cy, lower.z - size.z}, qelVoxelSpace1D::kOutsideBelowZ},
        {"above z", {cx, cy, upper.z + size.z}, qelVoxelSpace1D::kOutsideAboveZ},
        {"below y", {cx, lower.y - size.y, cz}, qelVoxelSpace1D::kOutsideBelowY},
        {"above y", {cx, upper.y + size.y, cz}, qelVoxelSpace1D::kOutsideAboveY},
        {"below x", {lower.x - size.x, cy, cz}, qelVoxelSpace1D::kOutsideBelowX},
        {"above x", {upper.x + size.x, cy, cz}, qelVoxelSpace1D::kOutsideAboveX},
        {"beyond x and z: z first",
         {upper.x + size.x, cy, upper.z + size.z},
         qelVoxelSpace1D::kOutsideAboveZ},
        {"beyond x and y: y first",
         {lower.x - size.x, upper.y + size.y, cz},
         qelVoxelSpace1D::kOutsideAboveY},
    };
    double expected[qelVoxelSpace1D::kOutsideSideCount] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        depositAround(c.midpoint);
        expected[c.side] += 0.5;
        for (int side = 0; side < qelVoxelSpace1D::kOutsideSideCount; ++side)
            EXPECT_EQ(grid.getOutsideTotal_keV(static_cast<qelVoxelSpace1D::OutsideSide>(side)),
                      expected[side])
                << side;
        EXPECT_EQ(grid.getNumberOfVoxels(), 1);
    }
    // Off, the same piece outside the grid leaves the outside totals alone.
    simulation->voxelMidpointMode = false;
    depositAround({cx, cy, upper.z + size.z});
    EXPECT_EQ(grid.getOutsideTotal_keV(qelVoxelSpace1D::kOutsideAboveZ),
              expected[qelVoxelSpace1D::kOutsideAboveZ]);
}

}  // namespace
