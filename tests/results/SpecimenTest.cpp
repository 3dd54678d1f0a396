/*
 * Checks, through Google Test, how Specimen manages its region list, deep copies, finds the region
 * holding a point, classifies where an electron leaves the energy voxel grid, sizes that grid from
 * the material, and writes sink maps, detector images, energy-loss profiles and spectra as text.
 * The helpers capture stream output, set box volumes, build the region tree and prepare a copper
 * run, and the ExitFace fixture lays a small grid directly so that exit indices can be traced by
 * hand. The tests rely on a fixed order of calls: region composition is updated, then
 * setupResultMaps runs, then setupVoxelSpaces. findRegion answers from a tree built from the
 * current regions and must be rebuilt after the region list changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

#include "geometry/RegionTree.h"
#include "results/Specimen.h"

namespace {

// What a writer puts into a stream.
template <class Write>
std::string capture(Write write) {
    // Collects everything the writer sends into a string, so the tests can compare exact text,
    // including the tab and blank-line layout.
    std::ostringstream out;
    write(out);
    return out.str();
}

// The volume is switched to a box before its corners are written, so the corners go into the box
// the volume then uses.
void setBox(Region& region, const stcPoint& min, const stcPoint& max) {
    region.getVolume().setVolumeType(qelVolumeConvex::kBox);
    stcBox& box = *region.getVolume().getBox();
    box.min = min;
    box.max = max;
}

// Region tree of the specimen's volumes, as the driver builds it before a run.
void buildTree(Specimen& specimen, RegionTree& tree) {
    // ASSERT inside a void helper returns from the helper on failure, leaving the tree partly
    // built; the calling test then goes on and may fail in findRegion rather than here.
    ASSERT_TRUE(tree.allocate(specimen.getNumberOfRegions()));
    // Each region's volume is registered under its own index, and the flag is true for regions
    // with no atoms, matching how the regions will be set up for the run.
    for (int r = 0; r < specimen.getNumberOfRegions(); ++r)
        ASSERT_TRUE(tree.setVolume(r, &specimen.getRegion(r).getVolume(),
                                   specimen.getRegion(r).getNumberOfAtoms() == 0));
    // The tree is built only after every volume is registered; findRegion reads this structure
    // afterwards.
    ASSERT_TRUE(tree.buildRegionTree());
}

// Pure copper, set up for a run at 20 keV on an n^3 grid centred on the beam at `origin`.
void setUpCopper(Specimen& specimen, int n, const stcPoint& origin = {0.0, 0.0, 0.0}) {
    // Copper (atomic number 29) at fraction 1.0, updated before the maps and grid are sized, which
    // both read the region's composition.
    specimen.getOwnRegion().addElement(29, 1.0);
    ASSERT_TRUE(specimen.getOwnRegion().update());
    // The result maps are sized before the voxel spaces, the order every test in this document
    // follows.
    specimen.setupResultMaps(4, n, n, n, 20.0);
    ASSERT_TRUE(specimen.setupVoxelSpaces(n, n, n, origin));
}

// A specimen whose energy grid is laid directly: counts (10, 10, 5), voxel size (2, 2, 1) at the
// origin, so the grid spans x and y from -10 to 10 and z from 0 to 5.
class ExitFace : public ::testing::Test {
  protected:
    // With counts (10, 10, 5) and voxel size (2, 2, 1) the grid is 20 by 20 by 5, so with the
    // origin at 0 the X and Y faces sit at -10 and 10 and the Z faces at 0 and 5.
    void SetUp() override {
        specimen.getEnergyVoxelSpace().setup(10, 10, 5, {2.0, 2.0, 1.0});
        specimen.getEnergyVoxelSpace().setOrigin({0.0, 0.0, 0.0});
    }
    // i and j are reset to -7 before each call, so a test can tell whether computeExitFace wrote
    // them; on a -1 result they stay at -7.
    int exitFace(const stcPoint& p, const stcPoint& d) {
        i = j = -7;
        return specimen.computeExitFace(p, d, i, j);
    }
    Specimen specimen;
    int i = -7, j = -7;
};

}  // namespace

TEST(Specimen, StartsWithRegionZeroAsTheDefaultBox) {
    Specimen specimen;
    EXPECT_EQ(specimen.getNumberOfRegions(), 1);
    EXPECT_EQ(specimen.getRegions()[0], &specimen.getOwnRegion());
    EXPECT_EQ(specimen.getRegions()[1], nullptr);
    EXPECT_EQ(specimen.getTopology(), Specimen::kTopologyNone);
    const stcBox* box = specimen.getOwnRegion().getVolume().getBox();
    ASSERT_NE(box, nullptr);
    // The default box is large enough to act as the surrounding medium for the other regions.
    EXPECT_EQ(box->min.x, -1e10);
    EXPECT_EQ(box->max.z, 2e10);
    // Every specimen uses the process-wide generator rather than its own instance.
    EXPECT_EQ(&specimen.getRandomNumberGenerator(), &RandomNumberGenerator::getInstance());

    Specimen three(3);
    EXPECT_EQ(three.getNumberOfRegions(), 3);
    // A request above the 256-region limit is refused, and the specimen keeps only region 0.
    Specimen refused(257);
    EXPECT_EQ(refused.getNumberOfRegions(), 1);
}

TEST(Specimen, RegionListStaysWithinOneTo256Regions) {
    Specimen specimen;
    // 1 + 255 = 256 fills the list. A further add of 1, or any add of 0 or a negative count,
    // leaves it unchanged.
    specimen.addRegions(255);
    EXPECT_EQ(specimen.getNumberOfRegions(), 256);
    for (int n : {1, 0, -1}) {
        specimen.addRegions(n);
        EXPECT_EQ(specimen.getNumberOfRegions(), 256);
    }
    EXPECT_EQ(specimen.getRegions()[256], nullptr);

    // setNumberOfRegions accepts only 1 to 256, returns false otherwise and then leaves the count
    // as it was.
    EXPECT_FALSE(specimen.setNumberOfRegions(0));
    EXPECT_FALSE(specimen.setNumberOfRegions(257));
    EXPECT_EQ(specimen.getNumberOfRegions(), 256);
    EXPECT_TRUE(specimen.setNumberOfRegions(2));
    EXPECT_EQ(specimen.getNumberOfRegions(), 2);
    EXPECT_EQ(specimen.getRegions()[2], nullptr);

    // resetRegions(0) is ignored, keeping 2 regions, while resetRegions(5) sets the count to 5.
    specimen.resetRegions(0);
    EXPECT_EQ(specimen.getNumberOfRegions(), 2);
    specimen.resetRegions(5);
    EXPECT_EQ(specimen.getNumberOfRegions(), 5);
}

TEST(Specimen, RemovingARegionClosesTheGapAndRegionZeroStays) {
    Specimen specimen(3);
    Region* second = specimen.getRegions()[2];
    // Index 0 (the own region) and any index outside 1 to count-1 are ignored.
    for (int index : {0, 3, -1, 99}) {
        specimen.removeRegion(index);
        EXPECT_EQ(specimen.getNumberOfRegions(), 3) << index;
    }
    // Removing index 1 moves the old region 2 down to slot 1 with the same pointer and clears the
    // freed slot.
    specimen.removeRegion(1);
    EXPECT_EQ(specimen.getNumberOfRegions(), 2);
    EXPECT_EQ(specimen.getRegions()[1], second);
    EXPECT_EQ(specimen.getRegions()[2], nullptr);
    specimen.removeRegion(1);
    EXPECT_EQ(specimen.getNumberOfRegions(), 1);
    // Once only region 0 is left, a further removal does nothing.
    specimen.removeRegion(1);
    EXPECT_EQ(specimen.getNumberOfRegions(), 1);
    EXPECT_EQ(specimen.getRegions()[0], &specimen.getOwnRegion());
}

TEST(Specimen, ClearingEmptiesRegionZeroButKeepsItsBox) {
    Specimen specimen(4);
    specimen.getOwnRegion().addElement(29, 1.0);
    specimen.getRegion(2).addElement(13, 1.0);
    setBox(specimen.getOwnRegion(), {-5.0, -5.0, 0.0}, {5.0, 5.0, 10.0});
    EXPECT_EQ(specimen.countRegionElements(), 2);

    // clearRegions drops every region but 0 and empties 0's elements, while 0's box keeps the 10
    // that was set above.
    specimen.clearRegions();
    EXPECT_EQ(specimen.getNumberOfRegions(), 1);
    EXPECT_EQ(specimen.countRegionElements(), 0);
    EXPECT_EQ(specimen.getRegions()[1], nullptr);
    const stcBox* box = specimen.getOwnRegion().getVolume().getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->max.z, 10.0);
}

TEST(Specimen, CopyIsDeepAndCopyingIntoItselfChangesNothing) {
    Specimen original(3);
    original.setTopology(Specimen::kTopologyStackZ);
    original.getOwnRegion().addElement(29, 1.0);
    original.getRegion(1).addElement(13, 0.5);
    original.getRegion(1).addElement(8, 0.5);
    original.getRegion(2).addElement(79, 1.0);
    // update is called for each region so the copy sees complete regions and not only raw element
    // lists.
    for (int r = 0; r < 3; ++r) original.getRegion(r).update();
    setBox(original.getOwnRegion(), {-100.0, -100.0, 0.0}, {100.0, 100.0, 50.0});
    // Absorbed energy is part of what copy carries over, checked below as 12.5.
    original.addAbsorbedEnergy_keV(12.5);

    Specimen copy(7);
    // Copying into a specimen with 7 regions leaves exactly the 3 of the original, with slot 3
    // null.
    copy.copy(original);
    ASSERT_EQ(copy.getNumberOfRegions(), 3);
    EXPECT_EQ(copy.getRegions()[3], nullptr);
    EXPECT_EQ(copy.getTopology(), Specimen::kTopologyStackZ);
    EXPECT_EQ(copy.getAbsorbedEnergy_keV(), 12.5);
    EXPECT_EQ(copy.countRegionElements(), 4);
    EXPECT_EQ(copy.getRegions()[0], &copy.getOwnRegion());
    // Each region is a separate object, so the copy shares no region with the original.
    for (int r = 0; r < 3; ++r) EXPECT_NE(&copy.getRegion(r), &original.getRegion(r));
    const stcBox* box = copy.getOwnRegion().getVolume().getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->max.x, 100.0);
    // The copy's bounding sphere matches the radius computed from the copied box.
    EXPECT_EQ(copy.getOwnRegion().getVolume().boundingSphere.radius,
              copy.getOwnRegion().getVolume().getBoundingRadius());

    // Changing or destroying the original leaves the copy alone.
    original.getRegion(1).removeElement(0);
    original.clearRegions();
    EXPECT_EQ(copy.countRegionElements(), 4);
    EXPECT_EQ(copy.getRegion(2).getAtom(0).getAtomicNumber(), 79.0);

    Region* first = copy.getRegions()[1];
    // Copying into itself keeps the same region objects, their elements and the box.
    copy.copy(copy);
    EXPECT_EQ(copy.getNumberOfRegions(), 3);
    EXPECT_EQ(copy.getRegions()[1], first);
    EXPECT_EQ(copy.countRegionElements(), 4);
    EXPECT_EQ(copy.getOwnRegion().getVolume().getBox()->max.x, 100.0);
}

TEST(Specimen, FindRegionGivesTheDeepestRegionContainingThePoint) {
    Specimen specimen(3);
    setBox(specimen.getRegion(1), {-1000.0, -1000.0, 0.0}, {1000.0, 1000.0, 2000.0});
    specimen.getRegion(2).getVolume().setVolumeType(qelVolumeConvex::kSphere);
    *specimen.getRegion(2).getVolume().getSphere() = stcSphere({0.0, 0.0, 1000.0}, 500.0);
    RegionTree tree;
    buildTree(specimen, tree);

    EXPECT_EQ(specimen.findRegion({0.0, 0.0, 1000.0}), 2);
    // At z = 1600 the point is 600 from the sphere centre, more than its radius 500, so only the
    // box (region 1) contains it.
    EXPECT_EQ(specimen.findRegion({0.0, 0.0, 1600.0}), 1);
    EXPECT_EQ(specimen.findRegion({900.0, -900.0, 10.0}), 1);
    // x = 5000 is outside region 1's box (|x| <= 1000), so only region 0 contains the point.
    EXPECT_EQ(specimen.findRegion({5000.0, 0.0, 1000.0}), 0);
    // -1 comes back for a point that no region contains, here one just below z = 0.
    EXPECT_EQ(specimen.findRegion({0.0, 0.0, -1.0}), -1);

    // Deleting a region leaves the tree's lists stale: region 0 answers until it is built again.
    specimen.removeRegion(1);
    // With the old tree the sphere centre now gives region 0, although the sphere has moved to
    // index 1.
    EXPECT_EQ(specimen.findRegion({0.0, 0.0, 1000.0}), 0);
    RegionTree rebuilt;
    buildTree(specimen, rebuilt);
    // After the rebuild the sphere, now at index 1, is found again, and the point that was in the
    // deleted box falls back to region 0.
    EXPECT_EQ(specimen.findRegion({0.0, 0.0, 1000.0}), 1);
    EXPECT_EQ(specimen.findRegion({900.0, -900.0, 10.0}), 0);
}

TEST(Specimen, FaceAndDetectorNamesAndSinkPlanes) {
    EXPECT_STREQ(Specimen::getFaceName(0), "X Max (Skirted)");
    EXPECT_STREQ(Specimen::getFaceName(4), "Z Max (Transmitted)");
    EXPECT_STREQ(Specimen::getFaceName(5), "Z Min (Backscattered)");
    // Face indices outside 0 to 5 give null instead of a name; the detector and topology lookups
    // do the same above their last index.
    EXPECT_EQ(Specimen::getFaceName(6), nullptr);
    EXPECT_EQ(Specimen::getFaceName(-1), nullptr);
    EXPECT_STREQ(Specimen::getAngularDetectorName(2), "High Angle Annular Dark Field");
    EXPECT_STREQ(Specimen::getAngularDetectorName(4), "DF+HAADF-BF");
    EXPECT_EQ(Specimen::getAngularDetectorName(5), nullptr);
    EXPECT_STREQ(Specimen::getTopologyName(6), "Random LogNormal-Poisson Spheres");
    EXPECT_EQ(Specimen::getTopologyName(7), nullptr);
    const int planes[6] = {2, 2, 1, 1, 0, 0};
    // Opposite faces share a sink plane: X faces 2, Y faces 1, Z faces 0.
    for (int f = 0; f < 6; ++f) EXPECT_EQ(Specimen::getSinkPlane(f), planes[f]);
}

TEST_F(ExitFace, SinkPositionsAreTheGridFacesInNanometres) {
    // The grid's faces lie at +-10 A in X and Y and at 0 and 5 A in Z.
    const double eps = 5 * 2.220446049250313e-16;
    const double expected_A[6] = {10.0 - eps, -10.0, 10.0 - eps, -10.0, 5.0 - eps, 0.0};
    // The factor 0.1 turns angstroms into nanometres, so face 0 is about 1.0 nm and face 5 is 0.0
    // nm. Index 6 gives 0.
    for (int f = 0; f < 6; ++f) EXPECT_DOUBLE_EQ(specimen.getSinkPosition(f), expected_A[f] * 0.1);
    EXPECT_EQ(specimen.getSinkPosition(6), 0.0);

    // The same lengths as the sink export's extents, which are in nm: face 0's map spans Y and Z,
    // face 4's spans X and Y.
    const auto extents_nm = [&](int face) {
        const std::string text =
            capture([&](std::ostream& out) { specimen.writeElectronSinkText(out, face, false); });
        double first = -1.0, second = -1.0;
        const size_t open =
            text.find("nm x") == std::string::npos ? std::string::npos : text.rfind('(', text.find("nm x"));
        if (open != std::string::npos) std::sscanf(text.c_str() + open, "(%lfnm x %lfnm)", &first, &second);
        return std::make_pair(first, second);
    };
    const auto [y_nm, z_nm] = extents_nm(0);
    const auto [x_nm, y2_nm] = extents_nm(4);
    // Face 0 minus face 1 is about 2.0 nm, the 20 A grid width, matching the X extent of face 4's
    // map.
    EXPECT_NEAR(specimen.getSinkPosition(0) - specimen.getSinkPosition(1), x_nm, 0.005);
    EXPECT_NEAR(specimen.getSinkPosition(2) - specimen.getSinkPosition(3), y_nm, 0.005);
    EXPECT_NEAR(specimen.getSinkPosition(2) - specimen.getSinkPosition(3), y2_nm, 0.005);
    EXPECT_NEAR(specimen.getSinkPosition(4) - specimen.getSinkPosition(5), z_nm, 0.005);
}

TEST_F(ExitFace, ElectronsLeavingThroughTheSurfaceAreBackscattered) {
    // Exit points from a line-plane intersection at the surface land a rounding error either side.
    const stcPoint d{0.3, 0.0, -0.954};
    for (double z : {1e-12, 1e-17, 0.0, -1e-17, -1e-12}) {
        // At x = 0 on the 10-voxel X and Y axes starting at -10 with step 2, the index is (0 + 10)
        // / 2 = 5, for both i and j.
        EXPECT_EQ(exitFace({0.0, 0.0, z}, d), 5) << z;
        EXPECT_EQ(i, 5);
        EXPECT_EQ(j, 5);
    }
    // On a run's grid too.
    Specimen copper;
    setUpCopper(copper, 128);
    for (double z : {1e-12, 0.0, -1e-12}) {
        int a = -1, b = -1;
        EXPECT_EQ(copper.computeExitFace({0.0, 0.0, z}, d, a, b), 5) << z;
        // On the 128-voxel run grid centred on the beam, the centre voxel is 64.
        EXPECT_EQ(a, 64);
        EXPECT_EQ(b, 64);
    }
}

TEST_F(ExitFace, CentreOfEachFace) {
    struct Case {
        stcPoint p, d;
        int face, i, j;
    };
    // For X faces i comes from Y and j from Z, for Y faces from X and Z, for Z faces from X and Y.
    // For example, y = 1 gives (1 + 10) / 2 = 5.5, taken as 5, and z = 2.5 gives layer 2.
    const Case cases[] = {
        {{10.0, 1.0, 2.5}, {1.0, 0.0, 0.0}, 0, 5, 2},  {{-10.0, 1.0, 2.5}, {-1.0, 0.0, 0.0}, 1, 5, 2},
        {{3.0, 10.0, 2.5}, {0.0, 1.0, 0.0}, 2, 6, 2},  {{3.0, -10.0, 2.5}, {0.0, -1.0, 0.0}, 3, 6, 2},
        {{-3.0, -1.0, 5.0}, {0.0, 0.0, 1.0}, 4, 3, 4}, {{-3.0, -1.0, 0.0}, {0.0, 0.0, -1.0}, 5, 3, 4},
        {{0.5, 0.5, 2.5}, {0.6, 0.0, 0.8}, 4, 6, 5},  // from inside: reaches the bottom first
        {{0.5, 0.5, 2.5}, {0.8, 0.0, -0.1}, 0, 5, 1},
    };
    // Inside case one: z reaches 5 at t = 2.5 / 0.8 = 3.125, where x = 2.375, giving i = 6 and j =
    // 5. Case two: x reaches 10 at t = 11.875, before z reaches 0 at t = 25, with z = 1.3125,
    // giving layer 1.
    for (const Case& c : cases) {
        EXPECT_EQ(exitFace(c.p, c.d), c.face) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(i, c.i) << c.face;
        EXPECT_EQ(j, c.j) << c.face;
    }
}

TEST_F(ExitFace, OnAnEdgeTheLowerFaceWins) {
    const double s = 1.0 / std::sqrt(2.0);
    // At a corner where two or three faces are hit at the same time, the face with the smallest
    // index is returned: 0 over 2, and 1 over 3 and 5.
    EXPECT_EQ(exitFace({10.0, 10.0, 2.5}, {s, s, 0.0}), 0);
    EXPECT_EQ(exitFace({-10.0, 10.0, 2.5}, {-s, s, 0.0}), 1);
    EXPECT_EQ(exitFace({-10.0, 0.0, 0.0}, {-s, 0.0, -s}), 1);
    EXPECT_EQ(exitFace({0.0, -10.0, 0.0}, {0.0, -s, -s}), 3);
    EXPECT_EQ(exitFace({0.0, 10.0, 5.0}, {0.0, s, s}), 2);
    // z = 5 would be layer 5 of 5, but it is held at the last layer, 4.
    EXPECT_EQ(j, 4);  // the last layer, although the hit point is on the grid's edge
    EXPECT_EQ(exitFace({-10.0, -10.0, 0.0}, {-0.5, -0.5, -s}), 1);
    // At the corner (-10, -10, 0) the Y index and the Z layer are both 0.
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
}

TEST_F(ExitFace, PointsOutsideTheGridOrWithoutDirectionAreNotPlaced) {
    const stcPoint down{0.0, 0.0, -1.0};
    // Within the margin (a millionth of a millionth of the extent) the point is taken back in.
    EXPECT_EQ(exitFace({0.0, 0.0, -4e-12}, down), 5);
    EXPECT_EQ(exitFace({10.0 + 1e-11, 0.0, 2.0}, {1.0, 0.0, 0.0}), 0);
    for (const stcPoint& p : {stcPoint{0.0, 0.0, -1e-9}, stcPoint{0.0, 0.0, -1.0}, stcPoint{10.001, 0.0, 2.0},
                              stcPoint{0.0, 0.0, 5.1}, stcPoint{NAN, 0.0, 1.0}}) {
        // Beyond the margin, or with a NaN coordinate, the result is -1 and i and j are not
        // written.
        EXPECT_EQ(exitFace(p, down), -1) << p.x << " " << p.z;
        EXPECT_EQ(i, -7);
    }
    // A zero or NaN direction gives -1 even for a point inside the grid.
    EXPECT_EQ(exitFace({0.0, 0.0, 1.0}, {0.0, 0.0, 0.0}), -1);
    EXPECT_EQ(exitFace({0.0, 0.0, 1.0}, {NAN, NAN, NAN}), -1);

    Specimen empty;  // no grid before the set-up
    int a = 0, b = 0;
    // Without setupVoxelSpaces the grid has no voxels, so no exit face is found.
    EXPECT_EQ(empty.computeExitFace({0.0, 0.0, 0.0}, down, a, b), -1);
}

TEST(SpecimenSetup, CopperAt20keVGivesTheRangeGrid) {
    Specimen specimen;
    setUpCopper(specimen, 128, {100.0, -50.0, 0.0});
    const qelVoxelSpace1D& grid = specimen.getEnergyVoxelSpace();
    // For copper at 20 keV the lateral voxel is about 227.4 A and the depth voxel about half of
    // that, 113.7 A.
    EXPECT_NEAR(grid.getSize(0), 227.4, 0.05);
    EXPECT_NEAR(grid.getSize(1), 227.4, 0.05);
    EXPECT_NEAR(grid.getSize(2), 113.7, 0.05);
    EXPECT_EQ(grid.getCountZ(), 128);
    // The origin given to setupVoxelSpaces is kept as it is; the grid's top face (5) is at z = 0
    // and face 1 is half the lateral width to the left of it.
    EXPECT_EQ(grid.getOrigin().x, 100.0);
    EXPECT_EQ(grid.getFaceCoordinate(5), 0.0);
    EXPECT_DOUBLE_EQ(grid.getFaceCoordinate(1), 100.0 - 64 * grid.getSize(0));

    // Every tally of the run shares the grid, and the regions know its extent.
    const Region& region = specimen.getOwnRegion();
    // X is the half width, 64 lateral voxels. The depth extent equals X too, so each of the 128
    // depth steps is X / 128 = 113.7 A, the Z voxel size.
    const double X = 64 * grid.getSize(0);
    EXPECT_DOUBLE_EQ(region.getExtents_A()[0], X);
    EXPECT_DOUBLE_EQ(region.getExtents_A()[2], X);
    EXPECT_DOUBLE_EQ(region.getVoxelSteps_A()[2], X / 128);
    for (const stcVoxelSpace* tally :
         {static_cast<const stcVoxelSpace*>(&region.getVoxelSpace()),
          static_cast<const stcVoxelSpace*>(&region.getAtom(0).getVoxelSpace())}) {
        // The region tally and each atom's tally have the same sizes, origin and faces as the
        // energy grid.
        for (int a = 0; a < 3; ++a) EXPECT_EQ(tally->getSize(a), grid.getSize(a));
        EXPECT_EQ(tally->getOrigin().y, -50.0);
        EXPECT_EQ(tally->getFaceCoordinate(0), grid.getFaceCoordinate(0));
    }
}

TEST(SpecimenSetup, RegionsWithoutElementsDoNotChangeTheGrid) {
    Specimen reference;
    setUpCopper(reference, 64);

    // An empty sphere that would narrow the grid, an empty box that would not.
    Specimen specimen(3);
    specimen.getRegion(1).getVolume().setVolumeType(qelVolumeConvex::kSphere);
    *specimen.getRegion(1).getVolume().getSphere() = stcSphere({0.0, 0.0, 500.0}, 100.0);
    // The sphere lies inside copper's range and the box covers everything; neither has elements,
    // so neither changes the grid sizes.
    setBox(specimen.getRegion(2), {-1e12, -1e12, 0.0}, {1e12, 1e12, 1e12});
    setUpCopper(specimen, 64);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(specimen.getEnergyVoxelSpace().getSize(a), reference.getEnergyVoxelSpace().getSize(a));
    // The empty regions get the common extent too.
    EXPECT_EQ(specimen.getRegion(1).getExtents_A()[0], specimen.getOwnRegion().getExtents_A()[0]);
}

TEST(SpecimenSetup, AThinFilmLimitsTheGridDepth) {
    Specimen specimen;
    // The film is 640 A thick, so with 64 layers each depth voxel is 640 / 64 = 10 A, while the
    // lateral size still follows the electron range.
    setBox(specimen.getOwnRegion(), {-1e6, -1e6, 0.0}, {1e6, 1e6, 640.0});
    setUpCopper(specimen, 64);
    EXPECT_DOUBLE_EQ(specimen.getEnergyVoxelSpace().getSize(2), 10.0);
    EXPECT_GT(specimen.getEnergyVoxelSpace().getSize(0), 200.0);
}

TEST(SpecimenSetup, WithoutElementsTheGridIsRefused) {
    Specimen specimen(2);
    specimen.setupResultMaps(4, 16, 16, 16, 20.0);
    // With no region holding an element, setupVoxelSpaces returns false and the grid keeps zero
    // voxels.
    EXPECT_FALSE(specimen.setupVoxelSpaces(16, 16, 16, {0.0, 0.0, 0.0}));
    EXPECT_EQ(specimen.getEnergyVoxelSpace().getCountX(), 0);

    specimen.getRegion(1).addElement(29, 1.0);
    specimen.getRegion(1).update();
    specimen.setupResultMaps(4, 16, 16, 16, 20.0);
    // A zero voxel count is refused even when an element is present.
    EXPECT_FALSE(specimen.setupVoxelSpaces(0, 16, 16, {0.0, 0.0, 0.0}));
    EXPECT_TRUE(specimen.setupVoxelSpaces(16, 16, 16, {0.0, 0.0, 0.0}));
    EXPECT_EQ(specimen.getEnergyVoxelSpace().getCountX(), 16);
}

TEST(SpecimenSetup, MapsAreSizedPerFaceAndLineMatricesPerRegion) {
    Specimen specimen(2);
    specimen.getOwnRegion().addElement(29, 1.0);
    specimen.getOwnRegion().update();
    specimen.getRegion(1).addElement(13, 0.6);
    specimen.getRegion(1).addElement(79, 0.4);
    specimen.getRegion(1).update();
    specimen.setupResultMaps(4, 8, 6, 5, 20.0);
    // With counts (8, 6, 5), X faces take Y by Z (6 x 5), Y faces X by Z (8 x 5) and Z faces X by
    // Y (8 x 6); the transmission maps are X by Y like the Z faces.
    const int rows[6] = {6, 6, 8, 8, 8, 8};
    const int cols[6] = {5, 5, 5, 5, 6, 6};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(specimen.getEnergySinkMap(f).rows(), rows[f]) << f;
        EXPECT_EQ(specimen.getEnergySinkMap(f).cols(), cols[f]) << f;
        EXPECT_EQ(specimen.getElectronSinkMap(f).rows(), rows[f]) << f;
        EXPECT_EQ(specimen.getElectronSinkMap(f).getSum(-1, -1), 0.0);
    }
    EXPECT_EQ(specimen.getTransmissionMap(Specimen::kHighAngleMap).rows(), 8);
    EXPECT_EQ(specimen.getTransmissionMap(Specimen::kHighAngleMap).cols(), 6);

    stcVec<> windows(4);
    // Four windows at 2, 6, 10 and 14 keV, one for each of the 4 passed to setupResultMaps.
    for (int k = 0; k < 4; ++k) windows[k] = 2.0 + 4.0 * k;
    specimen.computeAbsorptionCoefficients(windows);
    EXPECT_GT(specimen.getRegion(1).getAbsorptionCoefficients()[0], 0.0);
    specimen.setupLineMatrices();
    // Row k holds the absorption of the atom's lines (La in column 4) in region k: copper and the alloy
    // differ.
    const stcMtxQD& gold = specimen.getRegion(1).getAtom(1).getLineAbsorptionMatrix();
    // One row per region (2) and nine line columns; the copper atom of region 0 gets two rows as
    // well.
    ASSERT_EQ(gold.rows(), 2);
    ASSERT_EQ(gold.cols(), 9);
    EXPECT_GT(gold.getValue(0, 4), 0.0);
    EXPECT_GT(gold.getValue(1, 4), 0.0);
    EXPECT_NE(gold.getValue(0, 4), gold.getValue(1, 4));
    EXPECT_EQ(gold.getValue(0, 0), 0.0);  // no K lines at 20 keV
    EXPECT_EQ(specimen.getOwnRegion().getAtom(0).getLineAbsorptionMatrix().rows(), 2);
}

TEST(SpecimenText, SinkMapsAreWrittenColumnByColumn) {
    Specimen specimen;
    specimen.getEnergyVoxelSpace().setup(3, 2, 4, {10.0, 10.0, 5.0});
    specimen.setupResultMaps(1, 3, 2, 4, 10.0);
    stcMtxQD& electrons = specimen.getElectronSinkMap(5);  // 3 x 2
    electrons[0][0] = 1.0;
    electrons[2][0] = 2.0;
    electrons[1][1] = 4.5;
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeElectronSinkText(f, 5, false); }),
              "Electron Sink Z Min (Backscattered) (3.00nm x 2.00nm) {7 electrons}\n\n"
              "1.000000e+00\t0.000000e+00\t2.000000e+00\t\n"
              "0.000000e+00\t4.500000e+00\t0.000000e+00\t\n");
    specimen.getEnergySinkMap(0)[1][3] = 2.5;  // 2 x 4
    // Face 0's map is 2 rows (Y) by 4 columns (Z), so it prints 4 lines of 2 values. The heading
    // gives Y 2 nm by Z 4 x 5 A = 2 nm and a total of 2.5 KeV.
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeEnergySinkText(f, 0, false); }),
              "Energy Sink X Max (Skirted) (2.00nm x 2.00nm) {2.500000 KeV}\n\n"
              "0.000000e+00\t0.000000e+00\t\n0.000000e+00\t0.000000e+00\t\n"
              "0.000000e+00\t0.000000e+00\t\n0.000000e+00\t2.500000e+00\t\n");
    // With the all flag false, a face outside 0 to 5 writes nothing.
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeElectronSinkText(f, 6, false); }), "");

    // With the all flag true, the face argument is ignored and all six maps are written, each
    // followed by blank lines.
    const std::string all = capture([&](std::ostream& f) { specimen.writeElectronSinkText(f, 9, true); });
    for (int face = 0; face < 6; ++face) EXPECT_NE(all.find(Specimen::getFaceName(face)), std::string::npos);
    EXPECT_EQ(all.substr(all.size() - 3), "\n\n\n");

    Specimen unset;  // no maps: headings only
    // Without maps only the heading is written, with zero extents and a zero total.
    EXPECT_EQ(capture([&](std::ostream& f) { unset.writeEnergySinkText(f, 4, false); }),
              "Energy Sink Z Max (Transmitted) (0.00nm x 0.00nm) {0.000000 KeV}\n\n");
}

TEST(SpecimenText, DifferenceImageHasNoNegativeCounts) {
    Specimen specimen;
    specimen.setupResultMaps(1, 2, 1, 1, 10.0);
    specimen.getTransmissionMap(Specimen::kBrightFieldMap)[0][0] = 5.0;
    specimen.getTransmissionMap(Specimen::kDarkFieldMap)[0][0] = 1.0;
    specimen.getTransmissionMap(Specimen::kDarkFieldMap)[1][0] = 3.0;
    specimen.getTransmissionMap(Specimen::kHighAngleMap)[1][0] = 1.0;
    const double bf[2] = {0.0, 0.01}, df[2] = {0.02, 0.1}, haadf[2] = {0.15, 0.3};
    // The difference is floored at zero. Pixel 0 is 1 + 0 - 5 = -4, written as 0, and pixel 1 is 3
    // + 1 - 0 = 4.
    EXPECT_EQ(
        capture([&](std::ostream& f) { specimen.writeAngularDetectorText(f, 4, bf, df, haadf, false); }),
        "DF+HAADF-BF [2.00e-02 rad, 1.00e-01 rad]+[1.50e-01 rad, 3.00e-01 rad]-[0.00e+00 rad, 1.00e-02 rad] "
        "{0 electrons}\n\n0.000000e+00\t4.000000e+00\t\n");
    // The sum image adds all three detectors: 5 + 1 = 6 and 3 + 1 = 4, 10 in total.
    EXPECT_EQ(
        capture([&](std::ostream& f) { specimen.writeAngularDetectorText(f, 3, bf, df, haadf, false); }),
        "BF+DF+HAADF [0.00e+00 rad, 1.00e-02 rad]+[2.00e-02 rad, 1.00e-01 rad]+[1.50e-01 rad, 3.00e-01 rad] "
        "{10 electrons}\n\n6.000000e+00\t4.000000e+00\t\n");
    EXPECT_EQ(
        capture([&](std::ostream& f) { specimen.writeAngularDetectorText(f, 0, bf, df, haadf, false); }),
        "Bright Field [0.00e+00 rad, 1.00e-02 rad] {5 electrons}\n\n5.000000e+00\t0.000000e+00\t\n");
    EXPECT_EQ(
        capture([&](std::ostream& f) { specimen.writeAngularDetectorText(f, 5, bf, df, haadf, false); }), "");
    const std::string all =
        capture([&](std::ostream& f) { specimen.writeAngularDetectorText(f, 0, bf, df, haadf, true); });
    for (int k = 0; k < 5; ++k)
        EXPECT_NE(all.find(std::string(Specimen::getAngularDetectorName(k)) + " ["), std::string::npos) << k;
}

TEST(SpecimenText, EnergyLossProfileAndMapsSpanTheGrid) {
    Specimen specimen;
    qelVoxelSpace1D& grid = specimen.getEnergyVoxelSpace();
    // Voxels of 10, 20 and 5 A on a 4 x 2 x 2 grid: X spans 4 nm, Y 4 nm and Z 1 nm.
    grid.setup(4, 2, 2, {10.0, 20.0, 5.0});
    grid.setOrigin({0.0, 0.0, 0.0});
    *grid.getEntry(0, 0, 1) = 1.5f;
    *grid.getEntry(3, 1, 1) = 2.5f;
    *grid.getEntry(3, 1, 0) = 1.0f;

    // X spans -2 nm to 2 nm: one grid width, centred on the beam.
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeEnergyLossProfileText(f, 0, "X"); }),
              "Total energy loss distribution in X [5.00 KeV] {3 Voxels} - 4 points\n\n"
              "-2.000000e+00\t1.500000e+00\n-1.000000e+00\t0.000000e+00\n"
              "0.000000e+00\t0.000000e+00\n1.000000e+00\t3.500000e+00\n");
    // The Z profile starts at the top face: layers 0 and 1 at 0 and 0.5 nm, summing 1.0 and 1.5 +
    // 2.5 = 4.0.
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeEnergyLossProfileText(f, 2, "Z"); }),
              "Total energy loss distribution in Z [5.00 KeV] {3 Voxels} - 2 points\n\n"
              "0.000000e+00\t1.000000e+00\n5.000000e-01\t4.000000e+00\n");
    // An axis index outside 0 to 2 writes nothing.
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeEnergyLossProfileText(f, 3, "W"); }), "");

    // Summed over X, each line is one Z layer across Y: z0 gives (0, 1.0) and z1 gives (1.5, 2.5).
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeEnergyLossMapText(f, 0, 2, "YZ", 0, "X", true); }),
              "Total energy loss distribution in YZ [5.00 KeV] {3 Voxels}\n\n"
              "0.000000e+00\t1.000000e+00\t\n1.500000e+00\t2.500000e+00\t\n");
    // Layer 3 of the YZ plane is the last X layer, centred 1.5 nm beside the beam.
    EXPECT_EQ(
        capture([&](std::ostream& f) { specimen.writeEnergyLossMapText(f, 3, 2, "YZ", 0, "X", false); }),
        "Energy loss distribution in YZ at X[1.50 nm] [3.50 KeV] {2 Voxels}\n\n"
        "0.000000e+00\t1.000000e+00\t\n0.000000e+00\t2.500000e+00\t\n");
    // Z layer 1 is centred at (1 + 0.5) x 0.5 nm = 0.75 nm. Its lines run over Y across X, holding
    // 1.5 at (0, 0) and 2.5 at (3, 1), 4.0 in total.
    EXPECT_EQ(
        capture([&](std::ostream& f) { specimen.writeEnergyLossMapText(f, 1, 0, "XY", 2, "Z", false); }),
        "Energy loss distribution in XY at Z[0.75 nm] [4.00 KeV] {2 Voxels}\n\n"
        "1.500000e+00\t0.000000e+00\t0.000000e+00\t0.000000e+00\t\n"
        "0.000000e+00\t0.000000e+00\t0.000000e+00\t2.500000e+00\t\n");
}

TEST(SpecimenText, SpectraTakeTheSimulatedSpectrumOnlyWhenItFits) {
    Specimen specimen;
    stcVec<>& detected = specimen.getSpectrum(Specimen::kTotalDetected);
    detected.create(3);
    detected[0] = 2.0;
    detected[2] = 4.0;
    // Three channels over 10 keV are centred at (k + 0.5) x 10 / 3: 1.667, 5 and 8.333. The empty
    // middle channel is written as 0.1, not 0.
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeSpectraText(f, 10.0, false); }),
              "Specimen Spectra\n\n"
              "1.666667e+00\t2.000000e+00\n5.000000e+00\t1.000000e-01\n8.333333e+00\t4.000000e+00\n");
    // No simulated spectrum of that length: the detected values stay.
    EXPECT_EQ(capture([&](std::ostream& f) { specimen.writeSpectraText(f, 10.0, true); }),
              "Specimen  EDS Spectra\n\n"
              "1.666667e+00\t2.000000e+00\n5.000000e+00\t1.000000e-01\n8.333333e+00\t4.000000e+00\n");
}
