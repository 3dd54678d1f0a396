/*
 * Checks how a Specimen lays out its regions under each topology. Grid rectangles and stacks split
 * or copy the whole box, spanning plus or minus kBig in x and y and 0 to 2 kBig in z. Random
 * sphere topologies place spheres that do not overlap and repeat for a seed. Each change of region
 * count through resetRegions, addRegions or removeRegion lays the regions out again. The sphere
 * tests seed the shared generator through SeededGenerator, which puts the generator model back
 * when it leaves scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/RegionTree.h"
#include "results/Specimen.h"

namespace {

// Half-width of the whole box in x and y; z runs from 0 to twice this.
constexpr double kBig = 1e10;

struct Bounds {
    double x0, x1, y0, y1, z0, z1;
};

void expectBox(const Specimen& specimen, int region, const Bounds& b) {
    // getBox yields a null pointer for a volume that is not a box, so the assert stops before any
    // dereference.
    const stcBox* box = specimen.getRegion(region).getVolume().getBox();
    ASSERT_NE(box, nullptr) << "region " << region;
    EXPECT_EQ(box->min.x, b.x0) << "region " << region;
    EXPECT_EQ(box->max.x, b.x1) << "region " << region;
    EXPECT_EQ(box->min.y, b.y0) << "region " << region;
    EXPECT_EQ(box->max.y, b.y1) << "region " << region;
    EXPECT_EQ(box->min.z, b.z0) << "region " << region;
    EXPECT_EQ(box->max.z, b.z1) << "region " << region;
}

const Bounds kWhole{-kBig, kBig, -kBig, kBig, 0.0, 2 * kBig};

// A specimen of n regions under the topology (the count is set first, then the layout applied).
void lay(Specimen& specimen, int topology, int n) {
    // setTopology comes before resetRegions so that the count change lays out with this topology.
    specimen.setTopology(topology);
    specimen.resetRegions(n);
}

// Seeds the process-wide generator and restores its model afterwards.
class SeededGenerator {
  public:
    SeededGenerator(RANDOM_NUMBER_Model model, std::uint32_t seed)
        : rng_(RandomNumberGenerator::getInstance()) {
        // The model is saved before it is changed so the destructor can restore it; the seed is
        // not restored.
        model_ = rng_.getModel();
        rng_.setModel(model);
        rng_.setSeed(seed);
    }
    ~SeededGenerator() { rng_.setModel(model_); }

  private:
    RandomNumberGenerator& rng_;
    RANDOM_NUMBER_Model model_;
};

std::vector<stcSphere> spheresOf(const Specimen& specimen) {
    std::vector<stcSphere> spheres;
    for (int r = 1; r < specimen.getNumberOfRegions(); ++r) {
        const stcSphere* s = specimen.getRegion(r).getVolume().getSphere();
        // A region without a sphere is recorded with radius -1, which fails the positive-radius
        // check.
        spheres.push_back(s != nullptr ? *s : stcSphere({0.0, 0.0, 0.0}, -1.0));
    }
    return spheres;
}

// All spheres inside the container of half-width n x 2500, none touching another, radii positive.
void expectPlacedSpheres(const Specimen& specimen) {
    const int n = specimen.getNumberOfRegions();
    // The container grows with the region count: n = 3 gives 7500, so spheres must lie within x
    // and y in (-7500, 7500) and z in (0, 15000).
    const double c = n * 2500.0;
    const std::vector<stcSphere> spheres = spheresOf(specimen);
    for (size_t a = 0; a < spheres.size(); ++a) {
        const stcSphere& s = spheres[a];
        EXPECT_GT(s.radius, 0.0);
        EXPECT_GT(s.centre.x - s.radius, -c);
        EXPECT_LT(s.centre.x + s.radius, c);
        EXPECT_GT(s.centre.y - s.radius, -c);
        EXPECT_LT(s.centre.y + s.radius, c);
        EXPECT_GT(s.centre.z - s.radius, 0.0);
        EXPECT_LT(s.centre.z + s.radius, 2 * c);
        for (size_t b = 0; b < a; ++b) {
            const stcSphere& t = spheres[b];
            const double dx = s.centre.x - t.centre.x, dy = s.centre.y - t.centre.y,
                         dz = s.centre.z - t.centre.z;
            // The distance must be strictly greater than the sum of radii, so touching spheres
            // fail too.
            EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), s.radius + t.radius) << a << " " << b;
        }
    }
}

}  // namespace

TEST(SpecimenLayouts, GridRectangleKeepsRegionZeroWhole) {
    Specimen two;
    lay(two, Specimen::kTopologyGridRectangle, 2);
    expectBox(two, 0, kWhole);
    // With two regions, region 1 takes the half with x >= 0.
    expectBox(two, 1, {0.0, kBig, -kBig, kBig, 0.0, 2 * kBig});

    Specimen three;
    lay(three, Specimen::kTopologyGridRectangle, 3);
    expectBox(three, 0, kWhole);
    // With three, region 1 is the x >= 0, y <= 0 quadrant and region 2 the whole y >= 0 half.
    expectBox(three, 1, {0.0, kBig, -kBig, 0.0, 0.0, 2 * kBig});
    expectBox(three, 2, {-kBig, kBig, 0.0, kBig, 0.0, 2 * kBig});

    Specimen four;
    lay(four, Specimen::kTopologyGridRectangle, 4);
    expectBox(four, 0, kWhole);
    // With four, regions 1 to 3 take three quadrants and the x < 0, y < 0 quadrant has no region
    // of its own.
    expectBox(four, 1, {0.0, kBig, -kBig, 0.0, 0.0, 2 * kBig});
    expectBox(four, 2, {-kBig, 0.0, 0.0, kBig, 0.0, 2 * kBig});
    expectBox(four, 3, {0.0, kBig, 0.0, kBig, 0.0, 2 * kBig});

    // The quadrant that no region covers belongs to region 0, and the region tree has one root.
    RegionTree tree;
    ASSERT_TRUE(tree.allocate(4));
    // The tree is built from all four volumes to check they nest under a single root.
    for (int r = 0; r < 4; ++r) ASSERT_TRUE(tree.setVolume(r, &four.getRegion(r).getVolume(), true));
    EXPECT_TRUE(tree.buildRegionTree());
    // A point in the uncovered quadrant resolves to region 0.
    EXPECT_EQ(four.findRegion({-5.0, -5.0, 1.0}), 0);
    EXPECT_EQ(four.findRegion({5.0, -5.0, 1.0}), 1);
    EXPECT_EQ(four.findRegion({-5.0, 5.0, 1.0}), 2);
    EXPECT_EQ(four.findRegion({5.0, 5.0, 1.0}), 3);

    Specimen five;
    lay(five, Specimen::kTopologyGridRectangle, 5);
    // Five or more regions leave every box whole.
    for (int r = 0; r < 5; ++r) expectBox(five, r, kWhole);
}

TEST(SpecimenLayouts, StacksAreChainedSlabsInsideTheWholeBox) {
    Specimen z;
    lay(z, Specimen::kTopologyStackZ, 3);
    expectBox(z, 0, kWhole);
    // A z stack of three splits 0 to 2 kBig at kBig between regions 1 and 2.
    expectBox(z, 1, {-kBig, kBig, -kBig, kBig, 0.0, kBig});
    expectBox(z, 2, {-kBig, kBig, -kBig, kBig, kBig, 2 * kBig});

    Specimen x;
    lay(x, Specimen::kTopologyStackX, 2);
    // With two regions the single slab fills the whole box.
    expectBox(x, 1, kWhole);

    Specimen y;
    lay(y, Specimen::kTopologyStackY, 5);
    // Five regions give four slabs, each 2 kBig / 4 = 5e9 wide, chained end to start from -kBig to
    // kBig.
    const double w = 2 * kBig / 4;
    for (int r = 1; r < 5; ++r) {
        const stcBox& box = *y.getRegion(r).getVolume().getBox();
        EXPECT_DOUBLE_EQ(box.max.y - box.min.y, w);
        EXPECT_EQ(box.min.x, -kBig);
        if (r > 1) {
            EXPECT_EQ(box.min.y, y.getRegion(r - 1).getVolume().getBox()->max.y);
        }
    }
    EXPECT_EQ(y.getRegion(1).getVolume().getBox()->min.y, -kBig);
    EXPECT_DOUBLE_EQ(y.getRegion(4).getVolume().getBox()->max.y, kBig);
}

TEST(SpecimenLayouts, EveryChangeOfCountLaysOutAgain) {
    Specimen specimen;
    lay(specimen, Specimen::kTopologyStackZ, 2);
    // Adding a region lays out again, so region 1 shrinks to the lower z slab.
    specimen.addRegions(1);
    expectBox(specimen, 1, {-kBig, kBig, -kBig, kBig, 0.0, kBig});
    specimen.removeRegion(1);
    // Back at two regions, region 1 is the whole box once more.
    expectBox(specimen, 1, kWhole);

    // Too few regions, topology 0 and unknown topologies leave the volumes as they are.
    Specimen alone;
    alone.setTopology(Specimen::kTopologyStackX);
    // max.z is changed so that any new layout would show.
    alone.getOwnRegion().getVolume().getBox()->max.z = 7.0;
    alone.applyTopology();
    EXPECT_EQ(alone.getOwnRegion().getVolume().getBox()->max.z, 7.0);
    // 0, 7 and -1 are passed as topologies that must change nothing.
    for (int topology : {0, 7, -1}) {
        Specimen specimen2(2);
        specimen2.getRegion(1).getVolume().getBox()->max.x = 3.0;
        specimen2.setTopology(topology);
        specimen2.applyTopology();
        EXPECT_EQ(specimen2.getRegion(1).getVolume().getBox()->max.x, 3.0) << topology;
    }

    // Elements are not touched by a layout.
    Specimen withElements(2);
    withElements.getRegion(1).addElement(26, 1.0);
    withElements.setTopology(Specimen::kTopologyRandomGaussianSpheres);
    withElements.applyTopology();
    // One element stays counted after the sphere layout.
    EXPECT_EQ(withElements.countRegionElements(), 1);
}

TEST(SpecimenLayouts, RandomSpheresFitWithoutOverlapAndRepeatForASeed) {
    for (int topology :
         {Specimen::kTopologyRandomGaussianSpheres, Specimen::kTopologyRandomLogNormalPoissonSpheres}) {
        for (RANDOM_NUMBER_Model model : {kRandomNumberModelSubtractive, kRandomNumberModelLaggedFibonacci,
                                          kRandomNumberModelMersenneTwister}) {
            // Counts range from the smallest, 2, up to 40 regions.
            for (int n : {2, 3, 12, 40}) {
                SCOPED_TRACE(::testing::Message()
                             << "topology " << topology << " model " << model << " n " << n);
                std::vector<stcSphere> first;
                {
                    SeededGenerator seeded(model, 4242);
                    Specimen specimen;
                    lay(specimen, topology, n);
                    expectBox(specimen, 0, kWhole);  // region 0 is not touched
                    expectPlacedSpheres(specimen);
                    first = spheresOf(specimen);
                }
                SeededGenerator seeded(model, 4242);
                Specimen again;
                lay(again, topology, n);
                const std::vector<stcSphere> second = spheresOf(again);
                ASSERT_EQ(second.size(), first.size());
                for (size_t k = 0; k < first.size(); ++k) {
                    EXPECT_EQ(second[k].radius, first[k].radius);
                    EXPECT_EQ(second[k].centre.x, first[k].centre.x);
                    EXPECT_EQ(second[k].centre.z, first[k].centre.z);
                }
            }
        }
    }
}

TEST(SpecimenLayouts, TwoRegionSphereLiesInTheSmallContainer) {
    // One seed serves all 50 specimens, so each draws fresh numbers.
    SeededGenerator seeded(kRandomNumberModelMersenneTwister, 7);
    for (int k = 0; k < 50; ++k) {
        Specimen specimen;
        lay(specimen, Specimen::kTopologyRandomGaussianSpheres, 2);
        const stcSphere& s = *specimen.getRegion(1).getVolume().getSphere();
        EXPECT_GT(s.radius, 0.0);
        // For n = 2 the half-width is 5000, so z runs from 0 to 10000.
        EXPECT_GT(s.centre.x - s.radius, -5000.0);
        EXPECT_LT(s.centre.x + s.radius, 5000.0);
        EXPECT_GT(s.centre.z - s.radius, 0.0);
        EXPECT_LT(s.centre.z + s.radius, 10000.0);
    }
}

TEST(SpecimenLayouts, AddingARegionMovesTheExistingSpheres) {
    SeededGenerator seeded(kRandomNumberModelMersenneTwister, 99);
    Specimen specimen;
    lay(specimen, Specimen::kTopologyRandomGaussianSpheres, 3);
    const stcSphere before = *specimen.getRegion(1).getVolume().getSphere();
    specimen.addRegions(1);
    const stcSphere after = *specimen.getRegion(1).getVolume().getSphere();
    // Region 1 is placed again when the count changes, so its centre moves.
    EXPECT_NE(before.centre.x, after.centre.x);
    expectPlacedSpheres(specimen);
}
