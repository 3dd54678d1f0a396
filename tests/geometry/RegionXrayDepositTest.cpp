// The deposit of a step's X-rays into the voxel tallies of a region and its atoms, and the text
// exports of those tallies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "MatrixTestSupport.h"
#include "geometry/Region.h"

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// A copper region with every tally of a run on one grid of nx x ny x nz voxels of the given size,
// the beam at the origin, as the specimen lays it. The continuum of the step is (1, 2) generated and
// (0.5, 0.25) emitted; the atom's shell ionisations (3, 4, 0) and line emissions 0.1 x (l + 1).
std::unique_ptr<Region> makeRegion(std::int32_t nx, std::int32_t ny, std::int32_t nz, const stcPoint& size) {
    auto region = std::make_unique<Region>();
    region->addElement(29, 1.0);
    EXPECT_TRUE(region->update());
    region->setupResultMaps(2, nx, ny, nz, 20.0);
    region->getVoxelSpace().setVoxelSize(size);
    region->getVoxelSpace().setOrigin({0.0, 0.0, 0.0});
    Atom& atom = region->getAtom(0);
    atom.getVoxelSpace().setVoxelSize(size);
    atom.getVoxelSpace().setOrigin({0.0, 0.0, 0.0});
    region->getContinuumGenerated()[0] = 1.0;
    region->getContinuumGenerated()[1] = 2.0;
    region->getContinuumEmitted()[0] = 0.5;
    region->getContinuumEmitted()[1] = 0.25;
    atom.getShellIonizations()[0] = 3.0;
    atom.getShellIonizations()[1] = 4.0;
    for (int l = 0; l < kNumberOfXrayLines; ++l) atom.getLineEmissions()[l] = 0.1 * (l + 1);
    return region;
}

// Flat in Z, so that the shortest piece the walk books (a thousand roundings of the largest grid
// extent) is a visible part of a step along Z.
std::unique_ptr<Region> makeThinGridRegion() {
    return makeRegion(4, 4, 4, {1e8, 1e8, 1.0});
}

double shortestPieceOf(const Region& region) {
    const qelVoxelSpace1DPtr& v = region.getVoxelSpace();
    return std::max(
               {v.getCountX() * v.getSize(0), v.getCountY() * v.getSize(1), v.getCountZ() * v.getSize(2)}) *
           kEpsilon * 1000.0;
}

float generatedAt(Region& region, std::int32_t ix, std::int32_t iy, std::int32_t iz, int column) {
    return region.getVoxelSpace().getEntry(ix, iy, iz).generated(column);
}

}  // namespace

TEST(RegionXrayDeposit, StepInsideOneVoxelIsWhole) {
    auto region = makeThinGridRegion();
    region->depositXraysAlongStep(0, 1, {10.0, 10.0, 0.25}, {0.0, 0.0, 1.0}, 20.0, 0.5);
    ASSERT_EQ(region->getVoxelSpace().getNumberOfVoxels(), 1);
    EXPECT_EQ(generatedAt(*region, 2, 2, 0, 0), 1.0f);
    EXPECT_EQ(generatedAt(*region, 2, 2, 0, 1), 2.0f);
    EXPECT_EQ(region->getVoxelSpace().getEntry(2, 2, 0).emitted(1), 0.25f);
    const stcVoxelEntryPtr atom = region->getAtom(0).getVoxelSpace().getEntry(2, 2, 0);
    EXPECT_EQ(atom.generated(0), 3.0f);
    EXPECT_EQ(region->getAtom(0).getVoxelSpace().getNumberOfVoxels(), 1);
}

TEST(RegionXrayDeposit, StepAcrossThreeVoxelsIsSplitByChords) {
    auto region = makeThinGridRegion();
    const double d = 2.0;  // z from 0.5 to 2.5: voxels 0, 1 and 2
    region->depositXraysAlongStep(0, 0, {10.0, 10.0, 0.5}, {0.0, 0.0, 1.0}, 20.0, d);
    ASSERT_EQ(region->getVoxelSpace().getNumberOfVoxels(), 3);
    const float expected[3] = {0.25f, 0.5f, 0.25f};
    for (int iz = 0; iz < 3; ++iz) EXPECT_EQ(generatedAt(*region, 2, 2, iz, 0), expected[iz]) << iz;
    // Window 1 lies outside the windows deposited.
    EXPECT_EQ(generatedAt(*region, 2, 2, 1, 1), 0.0f);
}

// The shares are those of the part of the step that lies in the grid, measured from where the
// step enters it; a step along a diagonal through voxel corners books no sliver beside them.
TEST(RegionXrayDeposit, StepFromAboveTheGridThroughCornersSharesItsPartInside) {
    auto region = makeRegion(4, 4, 4, {1.0, 1.0, 1.0});
    region->getVolume().getBox()->min.z = -1.0;  // the step starts in the volume, above the grid
    const double s = 1.0 / std::sqrt(3.0);
    // From (-1.5, -1.5, -0.5) to (1.5, 1.5, 2.5): in the grid from the corner (-1, -1, 0), along the
    // diagonals of voxels (1, 1, 0) and (2, 2, 1), and half of that of (3, 3, 2).
    region->depositXraysAlongStep(0, 0, {-1.5, -1.5, -0.5}, {s, s, s}, 20.0, 3.0 * std::sqrt(3.0));
    EXPECT_EQ(region->getVoxelSpace().getNumberOfVoxels(), 3);
    EXPECT_NEAR(generatedAt(*region, 1, 1, 0, 0), 0.4, 1e-7);
    EXPECT_NEAR(generatedAt(*region, 2, 2, 1, 0), 0.4, 1e-7);
    EXPECT_NEAR(generatedAt(*region, 3, 3, 2, 0), 0.2, 1e-7);
}

TEST(RegionXrayDeposit, NothingForShortStepsOrStepsThatMissTheGridOrTheVolume) {
    auto region = makeThinGridRegion();
    region->depositXraysAlongStep(0, 1, {10.0, 10.0, 0.5}, {0.0, 0.0, 1.0}, 20.0, shortestPieceOf(*region));
    // Beside the grid and parallel to it.
    region->depositXraysAlongStep(0, 1, {10.0, 10.0, 5.0}, {1.0, 0.0, 0.0}, 20.0, 1.0);
    // Below the surface of the default volume and leaving it.
    region->depositXraysAlongStep(0, 1, {10.0, 10.0, -1.0}, {0.0, 0.0, -1.0}, 20.0, 1.0);
    // Midpoints outside the grid: far below it, and half a voxel below its lower face.
    region->depositXraysAtMidpoint(0, 1, {10.0, 10.0, -3.0}, {10.0, 10.0, -1.0}, 20.0);
    region->depositXraysAtMidpoint(0, 1, {10.0, 10.0, -0.75}, {10.0, 10.0, -0.25}, 20.0);
    EXPECT_EQ(region->getVoxelSpace().getNumberOfVoxels(), 0);
    EXPECT_EQ(region->getAtom(0).getVoxelSpace().getNumberOfVoxels(), 0);
}

TEST(RegionXrayDeposit, StepFromOutsideTheVolumeStartsAtItsSurface) {
    auto region = makeThinGridRegion();
    stcBox& box = *region->getVolume().getBox();
    box.min = {-1e9, -1e9, 1.0};
    box.max = {1e9, 1e9, 3.0};
    // z from 0.5 to 2.0: the part inside the volume, 1.0 to 2.0, is the whole of what is deposited.
    region->depositXraysAlongStep(0, 0, {10.0, 10.0, 0.5}, {0.0, 0.0, 1.0}, 20.0, 1.5);
    ASSERT_EQ(region->getVoxelSpace().getNumberOfVoxels(), 1);
    EXPECT_EQ(generatedAt(*region, 2, 2, 1, 0), 1.0f);
}

TEST(RegionXrayDeposit, MidpointDepositIsWhole) {
    auto region = makeRegion(2, 2, 2, {10.0, 10.0, 10.0});
    region->depositXraysAtMidpoint(0, 1, {4.0, -8.0, 12.0}, {6.0, -2.0, 18.0}, 20.0);  // mid (5, -5, 15)
    const stcVoxelEntryPtr entry = region->getVoxelSpace().getEntry(1, 0, 1);
    EXPECT_EQ(entry.generated(0), 1.0f);
    EXPECT_EQ(entry.generated(1), 2.0f);
    EXPECT_EQ(entry.emitted(0), 0.5f);
    const stcVoxelEntryPtr atom = region->getAtom(0).getVoxelSpace().getEntry(1, 0, 1);
    EXPECT_EQ(atom.generated(0), 3.0f);
    EXPECT_EQ(atom.emitted(8), 0.0f);  // copper holds no M shell
    EXPECT_EQ(atom.emitted(4), 0.5f);
}

// ---- Text exports -------------------------------------------------------------------------------

class RegionText : public ::testing::Test {
  protected:
    void SetUp() override {
        region_ = makeRegion(2, 2, 2, {10.0, 10.0, 10.0});
        region_->depositXraysAtMidpoint(0, 1, {5.0, -5.0, 15.0}, {5.0, -5.0, 15.0}, 20.0);  // voxel (1, 0, 1)
        region_->depositXraysAtMidpoint(0, 1, {-5.0, 5.0, 5.0}, {-5.0, 5.0, 5.0}, 5.0);     // (0, 1, 0), no K
        windows_.create(2);
        windows_[0] = 0.5;
        windows_[1] = 1.5;
    }
    std::unique_ptr<Region> region_;
    stcVec<> windows_;
};

TEST_F(RegionText, ContinuumProfile) {
    // Positions in nm at the lower face of each voxel: Z from the surface, X centred on the beam.
    EXPECT_EQ(captureText([&](std::ostream& f) {
                  region_->writeContinuumPhiRhoText(f, windows_, 3, 2, "Z", 1, false);
              }),
              "Region[3] Continuum PhiRoZ[1.50 KeV] - 2 points\n\n"
              "0.000000e+00\t2.000000e+00\t2.500000e-01\n"
              "1.000000e+00\t2.000000e+00\t2.500000e-01\n"
              "\n");
    EXPECT_EQ(captureText([&](std::ostream& f) {
                  region_->writeContinuumPhiRhoText(f, windows_, 3, 0, "X", 0, false);
              }),
              "Region[3] Continuum PhiRoX[0.50 KeV] - 2 points\n\n"
              "-1.000000e+00\t1.000000e+00\t5.000000e-01\n"
              "0.000000e+00\t1.000000e+00\t5.000000e-01\n"
              "\n");
    const std::string all = captureText(
        [&](std::ostream& f) { region_->writeContinuumPhiRhoText(f, windows_, 3, 2, "Z", 0, true); });
    EXPECT_EQ(all.find("Region[3] Continuum PhiRoZ[0.50 KeV]"), 0u);
    EXPECT_NE(all.find("\n\n\nRegion[3] Continuum PhiRoZ[1.50 KeV]"), std::string::npos);
    EXPECT_EQ(all.substr(all.size() - 3), "\n\n\n");
}

TEST_F(RegionText, ContinuumMap) {
    EXPECT_EQ(captureText([&](std::ostream& f) {
                  region_->writeContinuumMapText(f, windows_, true, 3, 0, 0, "XY", 0, false);
              }),
              "Region[3] Continuum XY[0.50 KeV] {2 Voxels}\n\n"
              "0.000000e+00\t5.000000e-01\t\n"
              "5.000000e-01\t0.000000e+00\t\n");
    EXPECT_EQ(captureText([&](std::ostream& f) {
                  region_->writeContinuumMapText(f, windows_, false, 3, 0, 1, "XZ", 1, false);
              }),
              "Region[3] Continuum XZ[1.50 KeV] {2 Voxels}\n\n"
              "2.000000e+00\t0.000000e+00\t\n"
              "0.000000e+00\t2.000000e+00\t\n");
}

TEST_F(RegionText, LineProfileAndMaps) {
    EXPECT_EQ(captureText([&](std::ostream& f) { region_->writeLinePhiRhoText(f, 3, 0, 0, "X", 4, false); }),
              "Region[3] Copper PhiRoX[Line La ] - 2 points\n\n"
              "-1.000000e+00\t4.000000e+00\t5.000000e-01\n"
              "0.000000e+00\t4.000000e+00\t5.000000e-01\n"
              "\n");
    // The generated map of a K line is that of its shell; the second voxel got no K group.
    EXPECT_EQ(captureText(
                  [&](std::ostream& f) { region_->writeLineMapText(f, false, 3, 0, 0, 1, "XZ", 0, false); }),
              "Region[3] Copper XZ[Shell K] {2 Voxels}\n\n"
              "0.000000e+00\t0.000000e+00\t\n"
              "0.000000e+00\t3.000000e+00\t\n");
    EXPECT_EQ(
        captureText([&](std::ostream& f) { region_->writeLineMapText(f, true, 3, 0, 0, 2, "YZ", 5, false); }),
        "Region[3] Copper YZ[Line Lb1] {2 Voxels}\n\n"
        "0.000000e+00\t6.000000e-01\t\n"
        "6.000000e-01\t0.000000e+00\t\n");
    const std::string all =
        captureText([&](std::ostream& f) { region_->writeLineMapText(f, true, 3, 0, 0, 0, "XY", 0, true); });
    std::size_t blocks = 0;
    for (std::size_t p = all.find("Region[3]"); p != std::string::npos; p = all.find("Region[3]", p + 1))
        ++blocks;
    EXPECT_EQ(blocks, 9u);
    EXPECT_NE(all.find("XY[Line Ma ] {2 Voxels}"), std::string::npos);
}

TEST_F(RegionText, RegionWithoutAtomsIsVoid) {
    Region vacuum;
    EXPECT_EQ(
        captureText([&](std::ostream& f) { vacuum.writeLineMapText(f, true, 1, 0, 0, 0, "XY", 0, false); }),
        "Region[1] Void XY[Line Ka1] {0 Voxels}\n\n");
    EXPECT_EQ(
        captureText([&](std::ostream& f) { vacuum.writeLineMapText(f, false, 1, 0, 0, 0, "XY", 4, false); }),
        "Region[1] Void XY[Shell L] {0 Voxels}\n\n");
    // An empty profile is its heading and the closing line end.
    EXPECT_EQ(captureText([&](std::ostream& f) { vacuum.writeLinePhiRhoText(f, 1, 0, 2, "Z", 0, false); }),
              "Region[1] Void PhiRoZ[Line Ka1] - 0 points\n\n\n");
}

TEST_F(RegionText, Spectra) {
    stcVec<>& broadened = region_->getSpectrum(Region::kBroadenedTotal);
    broadened.create(3);
    broadened[1] = 7.5;
    EXPECT_EQ(captureText([&](std::ostream& f) { region_->writeSpectraText(f, 3, 20.0, false); }),
              "Region[3] Spectra\n\n"
              "3.333333e+00\t1.000000e-01\n"
              "1.000000e+01\t7.500000e+00\n"
              "1.666667e+01\t1.000000e-01\n");
    region_->getSimulatedSpectrum().create(2);
    region_->getSimulatedSpectrum()[0] = 4.0;
    EXPECT_EQ(captureText([&](std::ostream& f) { region_->writeSpectraText(f, 3, 20.0, true); }),
              "Region[3]  EDS Spectra\n\n"
              "5.000000e+00\t4.000000e+00\n"
              "1.500000e+01\t1.000000e-01\n");
}
