#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "geometry/DenseVoxelReference.h"
#include "geometry/qelVoxelSpace1D.h"

namespace {

TEST(qelVoxelSpace1D, EnergyCellsGrowByLnNz) {
    qelVoxelSpace1D space;
    space.setup(1, 1, 128, {1, 1, 1});
    EXPECT_FLOAT_EQ(space.getGrowthStep(), std::log(128.0f));
    EXPECT_EQ(space.getNumberOfVoxels(), 0);
    // Capacity after each new Z index: 0 at first, then 4 (ln 128 = 4.85), 8, 12.
    EXPECT_EQ(space.getCellCapacity(0, 0), 0);
    std::vector<int> capacities;
    for (int z = 0; z < 13; ++z) {
        ASSERT_NE(space.getEntry(0, 0, z), nullptr);
        capacities.push_back(space.getCellCapacity(0, 0));
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 16}));
    EXPECT_EQ(space.getGrowthCount(), 4);
    EXPECT_EQ(space.getCellCount(0, 0), 13);
}

// With nz = 1 or 2, ln(nz) truncates to 0: a full cell must still gain a slot.
TEST(qelVoxelSpace1D, OneOrTwoLayersFillWithoutOverrun) {
    for (int nz : {1, 2}) {
        SCOPED_TRACE(nz);
        qelVoxelSpace1D space;
        space.setup(2, 3, nz, {1, 1, 1});
        for (int round = 0; round < 3; ++round) {
            for (int z = nz - 1; z >= 0; --z) {
                float* value = space.getEntry(1, 2, z);
                ASSERT_NE(value, nullptr);
                *value += 1.0f;
            }
        }
        EXPECT_EQ(space.getCellCount(1, 2), nz);
        EXPECT_EQ(space.getGrowthCount(), nz);
        EXPECT_EQ(space.getNumberOfVoxels(), nz);
        EXPECT_FALSE(space.growCell(1, 2));  // a cell never holds more than nz entries
        for (int k = 0; k < nz; ++k) EXPECT_EQ(space.getCellEntry(1, 2, k).value, 3.0f);
        // Voxels outside the grid are refused, not written past the cells.
        EXPECT_EQ(space.getEntry(1, 2, nz), nullptr);
        EXPECT_EQ(space.getEntry(-1, 0, 0), nullptr);
        EXPECT_EQ(space.getEntry(0, 3, 0), nullptr);
        EXPECT_EQ(space.getEntry(2, 0, 0), nullptr);
        EXPECT_EQ(space.getNumberOfVoxels(), nz);
    }
}

TEST(qelVoxelSpace1D, AVoxelIsStoredOnceInOrderOfFirstUse) {
    qelVoxelSpace1D space;
    space.setup(3, 3, 128, {1, 1, 1});
    std::mt19937 random(3);
    std::vector<int> order(128);
    for (int z = 0; z < 128; ++z) order[z] = z;
    std::shuffle(order.begin(), order.end(), random);
    for (int pass = 0; pass < 2; ++pass)
        for (int z : order) *space.getEntry(2, 1, z) += 0.5f;
    ASSERT_EQ(space.getCellCount(2, 1), 128);
    EXPECT_EQ(space.getNumberOfVoxels(), 128);
    for (int k = 0; k < 128; ++k) {
        EXPECT_EQ(space.getCellEntry(2, 1, k).z, order[k]);
        EXPECT_EQ(space.getCellEntry(2, 1, k).value, 1.0f);
    }
    EXPECT_EQ(space.getCellCount(0, 0), 0);
    EXPECT_EQ(space.getCellCount(5, 0), 0);  // outside the grid
}

// The same voxel asked for again, directly and after its cell has grown (which moves the entries
// of the energy tally): every addition lands in the one stored entry.
TEST(qelVoxelSpace1D, RepeatedVoxelFollowsItsCellWhenItGrows) {
    qelVoxelSpace1D space;
    space.setup(2, 2, 64, {1, 1, 1});
    for (int round = 0; round < 20; ++round) {
        *space.getEntry(1, 1, 7) += 1.0f;
        if (round == 10) {
            ASSERT_TRUE(space.growCell(1, 1));
        }
        *space.getEntry(1, 1, 7) += 1.0f;
        *space.getEntry(1, 1, 40 + round) += 0.5f;  // fills the cell, so that it grows now and then
    }
    EXPECT_GT(space.getGrowthCount(), 2);
    ASSERT_EQ(space.getCellCount(1, 1), 21);
    EXPECT_EQ(space.getCellEntry(1, 1, 0).z, 7);
    EXPECT_EQ(space.getCellEntry(1, 1, 0).value, 40.0f);
    for (int k = 1; k < 21; ++k) EXPECT_EQ(space.getCellEntry(1, 1, k).value, 0.5f);
}

// Voxels: (0,0,1)=1, (0,0,3)=2, (1,2,1)=4, (1,0,0)=8 on a 2 x 3 x 4 grid.
class EnergyProjection : public ::testing::Test {
  protected:
    void SetUp() override {
        space.setup(2, 3, 4, {1, 1, 1});
        *space.getEntry(0, 0, 1) += 1;
        *space.getEntry(0, 0, 3) += 2;
        *space.getEntry(1, 2, 1) += 4;
        *space.getEntry(1, 0, 0) += 8;
    }
    qelVoxelSpace1D space;
};

TEST_F(EnergyProjection, AxisProfilesSumTheOtherAxes) {
    stcVec<> profile(7);
    space.projectOnAxis(0, profile);
    expectProfile(profile, {3, 12});
    space.projectOnAxis(1, profile);
    expectProfile(profile, {11, 0, 4});
    space.projectOnAxis(2, profile);
    expectProfile(profile, {8, 5, 0, 2});
    space.projectOnAxis(3, profile);  // no such axis: untouched
    expectProfile(profile, {8, 5, 0, 2});
}

TEST_F(EnergyProjection, PlaneMapsOfAllLayersAndOfOneLayer) {
    stcMtxQD map;
    int count = -1;
    space.projectOnPlane(0, 0, true, map, count);
    expectMap(map, {{3, 0, 0}, {8, 0, 4}});
    EXPECT_EQ(count, 4);
    space.projectOnPlane(0, 1, false, map, count);
    expectMap(map, {{1, 0, 0}, {0, 0, 4}});
    EXPECT_EQ(count, 2);
    space.projectOnPlane(0, 2, false, map, count);  // a layer without entries stays 0
    expectMap(map, {{0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(count, 0);
    space.projectOnPlane(1, 0, false, map, count);  // XZ at y index 0
    expectMap(map, {{0, 1, 0, 2}, {8, 0, 0, 0}});
    EXPECT_EQ(count, 3);
    space.projectOnPlane(2, 1, false, map, count);  // YZ at x index 1
    expectMap(map, {{8, 0, 0, 0}, {0, 0, 0, 0}, {0, 4, 0, 0}});
    EXPECT_EQ(count, 2);
    space.projectOnPlane(2, 0, true, map, count);
    expectMap(map, {{8, 1, 0, 2}, {0, 0, 0, 0}, {0, 4, 0, 0}});
    EXPECT_EQ(count, 4);
}

TEST_F(EnergyProjection, BadPlanesAndLayersReadNothingOutsideTheGrid) {
    stcMtxQD map;
    int count = -1;
    space.projectOnPlane(0, 0, true, map, count);
    space.projectOnPlane(3, 0, true, map, count);  // no such plane: the map stays, the count is 0
    EXPECT_EQ(count, 0);
    expectMap(map, {{3, 0, 0}, {8, 0, 4}});
    for (int plane = 0; plane < 3; ++plane) {
        for (int layer : {-1, 4, 1000000}) {
            SCOPED_TRACE(plane * 100 + layer);
            space.projectOnPlane(plane, layer, false, map, count);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(map.getSum(-1, -1), 0.0);
        }
    }
}

TEST(qelVoxelSpace1D, ValueRange) {
    qelVoxelSpace1D space;
    space.setup(2, 2, 2, {1, 1, 1});
    space.computeValueRange();
    EXPECT_EQ(space.getMaximumValue(), -double(FLT_MAX));
    EXPECT_EQ(space.getMinimumValue(), double(FLT_MAX));
    EXPECT_EQ(space.getMinimumNonZeroValue(), double(FLT_MAX));
    *space.getEntry(0, 0, 0) += 2.5f;
    space.getEntry(0, 1, 1);  // visited, nothing deposited
    *space.getEntry(1, 1, 0) += 0.25f;
    *space.getEntry(1, 1, 1) += 7.0f;
    space.computeValueRange();
    EXPECT_EQ(space.getMaximumValue(), 7.0);
    EXPECT_EQ(space.getMinimumValue(), 0.0);
    EXPECT_EQ(space.getMinimumNonZeroValue(), 0.25);
}

TEST(qelVoxelSpace1D, SetupAndClearStartAfresh) {
    qelVoxelSpace1D space;
    space.setup(4, 4, 8, {3, 3, 2});
    space.setOrigin({10, 20, 30});
    *space.getEntry(1, 1, 1) += 1;
    EXPECT_EQ(space.getNumberOfVoxels(), 1);
    space.setup(4, 4, 8, {3, 3, 2});
    EXPECT_EQ(space.getNumberOfVoxels(), 0);
    EXPECT_EQ(space.getCellCount(1, 1), 0);
    EXPECT_EQ(space.getGrowthCount(), 0);
    EXPECT_EQ(space.getOrigin().x, 0.0);
    EXPECT_EQ(space.getSize(0), 3.0);
    space.clear();
    EXPECT_EQ(space.getCountX(), 0);
    EXPECT_EQ(space.getSize(0), 2.0);
    EXPECT_EQ(space.getGrowthStep(), 0.0f);
    EXPECT_EQ(space.getEntry(0, 0, 0), nullptr);
}

// Cells the machine cannot hold: the set-up is logged, the grid geometry kept, nothing stored.
TEST(qelVoxelSpace1D, ImpossibleCellCountLeavesAnEmptyTally) {
    qelVoxelSpace1D space;
    space.setup(INT_MAX, INT_MAX, 128, {1, 1, 1});
    EXPECT_EQ(space.getCountX(), INT_MAX);
    EXPECT_EQ(space.getEntry(0, 0, 0), nullptr);
    EXPECT_EQ(space.getNumberOfVoxels(), 0);
    EXPECT_EQ(space.getCellCount(0, 0), 0);
}

// The status view reads the count from its own thread while the worker adds entries: it must only
// ever see counts that the tally has had, rising to the final one.
TEST(qelVoxelSpace1D, CountReadsFromAnotherThreadWhileCellsGrow) {
    qelVoxelSpace1D space;
    space.setup(32, 32, 64, {1, 1, 1});
    std::atomic<bool> done{false};
    std::vector<int> seen;
    std::thread reader([&] {
        while (!done.load()) seen.push_back(space.getNumberOfVoxels());
        seen.push_back(space.getNumberOfVoxels());
    });
    for (int iz = 0; iz < 64; ++iz)
        for (int ix = 0; ix < 32; ++ix)
            for (int iy = 0; iy < 32; ++iy) *space.getEntry(ix, iy, iz) += 1.0f;
    done.store(true);
    reader.join();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0);
    EXPECT_EQ(seen.back(), 32 * 32 * 64);
}

struct StressCase {
    int nx, ny, nz, deposits;
};

// Random deposits against a dense array of the whole grid: values, distinct voxels per cell and
// in all, every axis profile and every plane map, of all layers and of each layer, must agree
// exactly. Deposits are multiples of 1/8 small enough that every sum is exact in either order.
TEST(qelVoxelSpace1D, RandomDepositsMatchADenseGrid) {
    const StressCase cases[] = {{16, 11, 128, 1000000}, {5, 3, 2, 20000}, {3, 4, 1, 20000}};
    for (const StressCase& c : cases) {
        SCOPED_TRACE(c.nz);
        qelVoxelSpace1D space;
        space.setup(c.nx, c.ny, c.nz, {1, 1, 1});
        DenseVoxelReference dense(c.nx, c.ny, c.nz, 1);
        std::mt19937 random(c.nz);
        for (int d = 0; d < c.deposits; ++d) {
            // Squared draws crowd the deposits near the corner, so cells fill to very different depths.
            const std::uint32_t a = random() % 1024, b = random() % 1024, e = random() % 1024;
            const int ix = int(a * a / 1048576.0 * c.nx);
            const int iy = int(b * b / 1048576.0 * c.ny);
            const int iz = int(e * e / 1048576.0 * c.nz);
            const float v = float(1 + random() % 16) / 8.0f;
            float* value = space.getEntry(ix, iy, iz);
            ASSERT_NE(value, nullptr);
            *value += v;
            *dense.visit(ix, iy, iz) += v;
        }

        EXPECT_EQ(space.getNumberOfVoxels(), dense.visitedCount());
        for (int ix = 0; ix < c.nx; ++ix) {
            for (int iy = 0; iy < c.ny; ++iy) {
                const int n = space.getCellCount(ix, iy);
                ASSERT_EQ(n, dense.visitedInColumn(ix, iy));
                std::set<int> seen;
                for (int k = 0; k < n; ++k) {
                    const stcVoxelEntry entry = space.getCellEntry(ix, iy, k);
                    ASSERT_TRUE(dense.visited(ix, iy, entry.z));
                    EXPECT_TRUE(seen.insert(entry.z).second);
                    EXPECT_EQ(entry.value, *dense.at(ix, iy, entry.z));
                }
            }
        }

        const auto valueOf = [](const float* v) { return double(*v); };
        stcVec<> profile;
        for (int axis = 0; axis < 3; ++axis) {
            space.projectOnAxis(axis, profile);
            expectProfile(profile, dense.axisProfile(axis, valueOf));
        }
        stcMtxQD map, layerMap;
        for (int plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE(plane);
            int count = 0, expectedCount = 0;
            space.projectOnPlane(plane, 0, true, map, count);
            expectMap(map, dense.planeMap(plane, -1, valueOf, expectedCount));
            EXPECT_EQ(count, expectedCount);
            const int layers = plane == 0 ? c.nz : plane == 1 ? c.ny : c.nx;
            std::vector<std::vector<double>> sum(map.rows(), std::vector<double>(map.cols(), 0.0));
            int countSum = 0;
            for (int layer = 0; layer < layers; ++layer) {
                space.projectOnPlane(plane, layer, false, layerMap, count);
                expectMap(layerMap, dense.planeMap(plane, layer, valueOf, expectedCount));
                EXPECT_EQ(count, expectedCount);
                countSum += count;
                for (int i = 0; i < layerMap.rows(); ++i)
                    for (int j = 0; j < layerMap.cols(); ++j) sum[i][j] += layerMap.getRow(i)[j];
            }
            expectMap(map, sum);
            EXPECT_EQ(countSum, space.getNumberOfVoxels());
        }
    }
}

}  // namespace
