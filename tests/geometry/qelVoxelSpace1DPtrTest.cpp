/*
 * Exercises qelVoxelSpace1DPtr, a sparse voxel tally. It is an nx × ny grid of cells, each a
 * growable list of entries keyed by z index, and each entry holds a generated array and an emitted
 * array of floats. setupAtom fixes both lengths. setupRegion gives one length to both arrays and
 * lets entries store only part of it, widening when asked for a higher window. The tests check
 * cell growth, weighted additions, axis and plane projections, column sums and value ranges,
 * mostly against a dense reference grid or a tally of whole entries, bit for bit. A set-up comes
 * before any getEntry, and ranges are read after computeValueRange.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "geometry/DenseVoxelReference.h"
#include "geometry/qelVoxelSpace1DPtr.h"

namespace {

// Copies a brace list into an stcVec<> in order.
stcVec<> makeValues(std::initializer_list<double> values) {
    stcVec<> v(int(values.size()));
    int i = 0;
    for (double x : values) v[i++] = x;
    return v;
}

TEST(qelVoxelSpace1DPtr, XrayCellsGrowByTheSquareRootOfTheirLength) {
    qelVoxelSpace1DPtr space;
    // Capacities grow as 4 → 6 → 8 → 10 → 13, each step adding about the square root of the
    // current capacity. getGrowthCount reports 5 after the thirteen entries.
    space.setupAtom(5, 9, 2, 2, 128, {1, 1, 1});
    std::vector<int> capacities;
    for (int z = 0; z < 13; ++z) {
        ASSERT_TRUE(space.getEntry(1, 0, z));
        capacities.push_back(space.getCellCapacity(1, 0));
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 6, 6, 8, 8, 10, 10, 13, 13, 13}));
    EXPECT_EQ(space.getGrowthCount(), 5);

    // A cell that reaches nz holds every Z index of its column once.
    for (int z = 127; z >= 0; --z) ASSERT_TRUE(space.getEntry(0, 1, z));
    EXPECT_EQ(space.getCellCount(0, 1), 128);
    EXPECT_EQ(space.getCellCapacity(0, 1), 128);
    std::set<int> seen;
    for (int k = 0; k < 128; ++k) seen.insert(space.getCellEntry(0, 1, k).getZ());
    EXPECT_EQ(seen.size(), 128u);
    EXPECT_FALSE(space.getEntry(0, 1, 128));
    EXPECT_EQ(space.getNumberOfVoxels(), 13 + 128);
}

TEST(qelVoxelSpace1DPtr, OneLayerGridFills) {
    qelVoxelSpace1DPtr space;
    space.setupRegion(3, 2, 2, 1, {1, 1, 1});
    // With nz = 1, asking three times for the same voxel stores it once, and growCell reports that
    // the cell cannot grow past capacity 1.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(space.getEntry(1, 1, 0));
    EXPECT_EQ(space.getCellCount(1, 1), 1);
    EXPECT_EQ(space.getCellCapacity(1, 1), 1);
    EXPECT_FALSE(space.growCell(1, 1));
}

TEST(qelVoxelSpace1DPtr, AnAtomEntryHasFiveGeneratedAndNineEmittedZeros) {
    qelVoxelSpace1DPtr space;
    space.setupAtom(5, 9, 3, 3, 16, {1, 1, 1});
    // A fresh atom entry is zero in both arrays. Writes go through the entry into the tally's
    // storage, so a second getEntry for the same voxel sees them, returns the same pointer and
    // adds no entry.
    const stcVoxelEntryPtr entry = space.getEntry(2, 1, 7);
    ASSERT_TRUE(entry.isValid());
    EXPECT_EQ(entry.getZ(), 7);
    ASSERT_EQ(entry.getGeneratedLength(), 5);
    ASSERT_EQ(entry.getEmittedLength(), 9);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(entry.generated(i), 0.0f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(entry.emitted(i), 0.0f);

    entry.generated(1) = 3.0f;
    entry.emitted(8) = 4.0f;
    const stcVoxelEntryPtr again = space.getEntry(2, 1, 7);
    EXPECT_EQ(again.getGenerated(), entry.getGenerated());
    EXPECT_EQ(again.generated(1), 3.0f);
    EXPECT_EQ(again.emitted(8), 4.0f);
    EXPECT_EQ(space.getCellCount(2, 1), 1);
    EXPECT_EQ(space.getNumberOfVoxels(), 1);
    // Outside the grid: an invalid entry, nothing stored.
    EXPECT_FALSE(space.getEntry(3, 0, 0));
    EXPECT_FALSE(space.getEntry(0, -1, 0));
    EXPECT_FALSE(space.getEntry(0, 0, 16));
    EXPECT_EQ(space.getNumberOfVoxels(), 1);
}

TEST(qelVoxelSpace1DPtr, WeightedAdditionsRoundOncePerElement) {
    qelVoxelSpace1DPtr space;
    space.setupRegion(4, 1, 1, 4, {1, 1, 1});
    const stcVoxelEntryPtr entry = space.getEntry(0, 0, 2);
    entry.generated(1) = 1.0f;
    const stcVec<> values = makeValues({10, 1e-8, 3, 5});
    // addToGenerated(first, last, values, w) adds w·values[i] to element i for i in [first, last].
    // The sum is formed in double and rounded once to float.
    entry.addToGenerated(1, 2, values, 0.5f);
    EXPECT_EQ(entry.generated(0), 0.0f);
    // Formed in double, rounded once: 1 + 5e-9 rounds back to 1 in single precision.
    EXPECT_EQ(entry.generated(1), 1.0f);
    EXPECT_EQ(entry.generated(2), 1.5f);
    EXPECT_EQ(entry.generated(3), 0.0f);
    entry.addToGenerated(3, 2, values, 1.0f);  // first > last: nothing
    EXPECT_EQ(entry.generated(3), 0.0f);
    // Ranges beyond either array are kept within both.
    entry.addToEmitted(-2, 10, values, 2.0f);
    EXPECT_EQ(entry.emitted(0), 20.0f);
    EXPECT_EQ(entry.emitted(3), 10.0f);
    const stcVec<> shortValues = makeValues({1, 1});
    entry.addToEmitted(0, 3, shortValues, 1.0f);
    // Element 1 held float(2e-8) and gains 1, which rounds to 1 in single precision.
    EXPECT_EQ(entry.emitted(1), float(2e-8) + 1.0f);
    EXPECT_EQ(entry.emitted(2), 6.0f);  // beyond the short values: unchanged
    EXPECT_EQ(entry.emitted(3), 10.0f);
}

// Two entries of an atom tally on a 2 x 2 x 3 grid.
class AtomProjection : public ::testing::Test {
  protected:
    // Entry a at (0, 1, z 2) has generated values 1 to 5 and emitted values all 0.5. Entry b at
    // (1, 1, z 0) has generated[0] = 2 and emitted[4] = 8. Both lie at y index 1.
    void SetUp() override {
        space.setupAtom(5, 9, 2, 2, 3, {1, 1, 1});
        const stcVoxelEntryPtr a = space.getEntry(0, 1, 2);
        const stcVoxelEntryPtr b = space.getEntry(1, 1, 0);
        for (int i = 0; i < 5; ++i) a.generated(i) = float(i + 1);  // sum 15
        for (int i = 0; i < 9; ++i) a.emitted(i) = 0.5f;            // sum 4.5
        b.generated(0) = 2.0f;
        b.emitted(4) = 8.0f;
    }
    qelVoxelSpace1DPtr space;
};

TEST_F(AtomProjection, AllColumnsAddTheWholeArrays) {
    stcVec<> generated, emitted;
    // With true, each voxel's whole array is summed and binned along the axis. Along y, both
    // entries fall in index 1, giving 15 + 2 = 17 and 4.5 + 8 = 12.5. Along z, b lies in layer 0
    // and a in layer 2.
    space.projectOnAxis(1, 0, 0, true, generated, emitted);
    expectProfile(generated, {0, 17});
    expectProfile(emitted, {0, 12.5});
    space.projectOnAxis(2, 0, 0, true, generated, emitted);
    expectProfile(generated, {2, 0, 15});
    expectProfile(emitted, {8, 0, 4.5});
}

TEST_F(AtomProjection, OneColumnOfEachArray) {
    stcVec<> generated, emitted;
    // With false, the second and third arguments pick generated column 0 and emitted column 4.
    // Along x, a at index 0 gives 1 and 0.5, and b at index 1 gives 2 and 8.
    space.projectOnAxis(0, 0, 4, false, generated, emitted);  // a shell group and one of its lines
    expectProfile(generated, {1, 2});
    expectProfile(emitted, {0.5, 8});
    // Generated column 4 along z: only a, in layer 2, holds 5.
    space.projectGeneratedOnAxis(2, 4, false, generated);
    expectProfile(generated, {0, 0, 5});
    // Column 9 is past the 9 emitted values, so the profile comes back as zeros of the axis
    // length.
    space.projectEmittedOnAxis(2, 9, false, emitted);  // no such line: nothing added
    expectProfile(emitted, {0, 0, 0});
    // Axis 5 does not exist, so the vector keeps what it held.
    space.projectEmittedOnAxis(5, 0, false, emitted);  // no such axis: untouched
    expectProfile(emitted, {0, 0, 0});
}

TEST_F(AtomProjection, PlaneMapsOfOneColumn) {
    stcMtxQD map;
    int count = -1;
    // Plane 0 is XY, and the map is indexed [x][y]. With all layers, generated column 1 gives 2
    // for a at (0, 1) and 0 for b at (1, 1). count is 2 because entries holding zero are counted
    // too.
    space.projectGeneratedOnPlane(0, 0, 1, true, map, count);
    expectMap(map, {{0, 2}, {0, 0}});
    EXPECT_EQ(count, 2);
    space.projectEmittedOnPlane(1, 1, 4, false, map, count);  // XZ at y index 1
    expectMap(map, {{0, 0, 0.5}, {8, 0, 0}});
    EXPECT_EQ(count, 2);
    // Only a lies at x index 0, so the count drops to 1.
    space.projectEmittedOnPlane(2, 0, 4, false, map, count);  // YZ at x index 0
    expectMap(map, {{0, 0, 0}, {0, 0, 0.5}});
    EXPECT_EQ(count, 1);
    // Column 5 is past the 5 generated values: the map comes back as zeros and the count as 0.
    space.projectGeneratedOnPlane(0, 0, 5, true, map, count);  // no such column
    expectMap(map, {{0, 0}, {0, 0}});
    EXPECT_EQ(count, 0);
}

TEST_F(AtomProjection, ValueRanges) {
    // The extra entry of zeros makes both minima 0. The non-zero minima are the smallest
    // magnitudes, 1 and 0.5, and the overall ranges combine both arrays.
    space.getEntry(1, 0, 1);  // an entry of zeros
    space.computeValueRange();
    EXPECT_EQ(space.getGeneratedMaximum(), 5.0);
    EXPECT_EQ(space.getGeneratedMinimum(), 0.0);
    EXPECT_EQ(space.getGeneratedMinimumNonZero(), 1.0);
    EXPECT_EQ(space.getEmittedMaximum(), 8.0);
    EXPECT_EQ(space.getEmittedMinimum(), 0.0);
    EXPECT_EQ(space.getEmittedMinimumNonZero(), 0.5);
    EXPECT_EQ(space.getMaximum(), 8.0);
    EXPECT_EQ(space.getMinimum(), 0.0);
    EXPECT_EQ(space.getMinimumNonZero(), 0.5);
    // Single-column profiles: generated column 4 along Z is (0, 0, 5); column 0 along X is (1, 2).
    EXPECT_EQ(space.getGeneratedProfileMaximum(2), 5.0);
    EXPECT_EQ(space.getGeneratedProfileMaximum(0), 5.0);
    EXPECT_EQ(space.getGeneratedProfileMinimum(0), 0.0);  // columns 1 to 4 are (0, k + 1) along X
    EXPECT_EQ(space.getGeneratedProfileMinimumNonZero(0), 1.0);
    EXPECT_EQ(space.getEmittedProfileMaximum(1), 8.5);  // line 4 of both entries at y index 1
    EXPECT_EQ(space.getEmittedProfileMinimumNonZero(2), 0.5);
}

// Arrays of no values take no part in the ranges, and nothing is read from them.
TEST(qelVoxelSpace1DPtr, RangesSkipEmptyArrays) {
    qelVoxelSpace1DPtr space;
    // With no generated values, the generated range keeps its starting values, -FLT_MAX for the
    // maximum and FLT_MAX for the minimum, and takes no part in the overall range.
    space.setupAtom(0, 2, 2, 2, 2, {1, 1, 1});
    const stcVoxelEntryPtr entry = space.getEntry(1, 1, 1);
    ASSERT_TRUE(entry);
    entry.emitted(0) = -3.0f;
    entry.emitted(1) = 6.0f;
    space.computeValueRange();
    EXPECT_EQ(space.getGeneratedMaximum(), -double(FLT_MAX));
    EXPECT_EQ(space.getGeneratedMinimum(), double(FLT_MAX));
    EXPECT_EQ(space.getEmittedMinimum(), -3.0);
    EXPECT_EQ(space.getEmittedMaximum(), 6.0);
    EXPECT_EQ(space.getEmittedMinimumNonZero(), 3.0);  // a magnitude
    EXPECT_EQ(space.getMinimum(), -3.0);
    EXPECT_EQ(space.getMaximum(), 6.0);
    EXPECT_EQ(space.getMinimumNonZero(), 3.0);

    // With no values at all, the overall maximum stays at its start, yet the entry still counts as
    // a voxel.
    qelVoxelSpace1DPtr none;
    none.setupAtom(0, 0, 2, 2, 2, {1, 1, 1});
    ASSERT_TRUE(none.getEntry(0, 0, 0));
    none.computeValueRange();
    EXPECT_EQ(none.getMaximum(), -double(FLT_MAX));
    EXPECT_EQ(none.getNumberOfVoxels(), 1);
}

// The value ranges read blocks of values side by side; they must be what a scan of the values in
// their order gives, bit for bit: the sign of a zero extreme (the first zero met stays), NaNs passed
// over, infinities and values past the last whole block.
TEST(qelVoxelSpace1DPtr, ValueRangesEqualAnInOrderScan) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int length;
        std::vector<std::pair<int, float>> values;
        float rest;
    };
    const Case cases[] = {
        {"positive values over zeros", 64, {{3, 2.5f}, {40, 7.0f}, {63, 0.125f}}, 0.0f},
        {"negative zero after positive zeros", 64, {{9, -0.0f}, {20, 4.0f}}, 0.0f},
        {"negative zero first", 16, {{0, -0.0f}, {5, 3.0f}}, 0.0f},
        // The least value is a zero met first as +0, while -0 is the first zero of an earlier lane.
        {"zero least, negative zero in another lane", 16, {{1, 0.0f}, {8, -0.0f}}, 1.0f},
        {"zero greatest, negative zero in another lane", 16, {{1, 0.0f}, {8, -0.0f}}, -1.0f},
        {"negative zero past the blocks", 19, {{18, -0.0f}, {2, 1.0f}}, 0.0f},
        {"only negative zeros",
         8,
         {{0, -0.0f}, {1, -0.0f}, {2, -0.0f}, {3, -0.0f}, {4, -0.0f}, {5, -0.0f}, {6, -0.0f}, {7, -0.0f}},
         0.0f},
        {"negative values and NaNs", 24, {{1, nan}, {2, -5.0f}, {11, nan}, {17, 9.0f}, {23, -0.5f}}, 0.0f},
        {"infinities", 32, {{4, inf}, {12, -inf}, {30, 1e-30f}}, 0.0f},
        {"NaNs only",
         8,
         {{0, nan}, {1, nan}, {2, nan}, {3, nan}, {4, nan}, {5, nan}, {6, nan}, {7, nan}},
         0.0f},
        {"short array", 5, {{1, -2.0f}, {4, 3.0f}}, 0.0f},
    };
    // Compares bit patterns, so +0 and -0 differ, while any two NaNs match.
    const auto sameBits = [](double a, double b) {
        return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qelVoxelSpace1DPtr space;
        space.setupRegion(c.length, 1, 1, 1, {1, 1, 1});
        const stcVoxelEntryPtr entry = space.getEntry(0, 0, 0);
        ASSERT_TRUE(entry);
        // The two arrays lie back to back in memory, so filling 2·length floats from getGenerated
        // sets every element of both to the background value.
        std::fill_n(entry.getGenerated(), 2 * c.length, c.rest);
        for (const auto& [index, value] : c.values) {
            entry.generated(index) = value;
            // The emitted array gets the same values in reverse order, so each value sits at a
            // different position within a block than it does in the generated array.
            entry.emitted(c.length - 1 - index) = value;
        }
        space.computeValueRange();
        for (const bool emitted : {false, true}) {
            SCOPED_TRACE(emitted);
            const float* v = emitted ? entry.getEmitted() : entry.getGenerated();
            // The reference scan relies on std::min and std::max keeping the first of equal
            // values, so the first zero met keeps its sign, and a NaN never replaces the running
            // value.
            float minimum = FLT_MAX, maximum = -FLT_MAX, minimumNonZero = FLT_MAX;
            for (int i = 0; i < c.length; ++i) {
                minimum = std::min(minimum, v[i]);
                maximum = std::max(maximum, v[i]);
                if (v[i] != 0.0f) minimumNonZero = std::min(minimumNonZero, std::fabs(v[i]));
            }
            const double gotMinimum = emitted ? space.getEmittedMinimum() : space.getGeneratedMinimum();
            const double gotMaximum = emitted ? space.getEmittedMaximum() : space.getGeneratedMaximum();
            const double gotNonZero =
                emitted ? space.getEmittedMinimumNonZero() : space.getGeneratedMinimumNonZero();
            EXPECT_TRUE(sameBits(gotMinimum, minimum)) << gotMinimum << " vs " << minimum;
            EXPECT_TRUE(sameBits(gotMaximum, maximum)) << gotMaximum << " vs " << maximum;
            EXPECT_TRUE(sameBits(gotNonZero, minimumNonZero)) << gotNonZero << " vs " << minimumNonZero;
        }
    }
}

// Returns the bit pattern of a double, so comparisons tell -0 from +0 and need no tolerance.
std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Requires equal lengths and identical bits in every element.
void expectSameVector(const stcVec<>& got, const stcVec<>& expected) {
    ASSERT_EQ(got.length(), expected.length());
    for (int i = 0; i < got.length(); ++i) EXPECT_EQ(bitsOf(got[i]), bitsOf(expected[i])) << "element " << i;
}

// Requires equal shapes and identical bits in every cell.
void expectSameMap(const stcMtx& got, const stcMtx& expected) {
    ASSERT_EQ(got.rows(), expected.rows());
    ASSERT_EQ(got.cols(), expected.cols());
    for (int i = 0; i < got.rows(); ++i)
        for (int j = 0; j < got.cols(); ++j)
            EXPECT_EQ(bitsOf(got.getRow(i)[j]), bitsOf(expected.getRow(i)[j])) << i << ", " << j;
}

// Everything a tally reports, read from a region tally and from a tally of whole entries.
void expectSameTally(qelVoxelSpace1DPtr& partial, qelVoxelSpace1DPtr& whole, int windows) {
    // Cells must list their entries in the same order with the same z. A partial entry never
    // stores more than windows values, and each window it does not store must match a zero in the
    // whole entry.
    ASSERT_EQ(partial.getNumberOfVoxels(), whole.getNumberOfVoxels());
    for (int ix = 0; ix < whole.getCountX(); ++ix) {
        for (int iy = 0; iy < whole.getCountY(); ++iy) {
            ASSERT_EQ(partial.getCellCount(ix, iy), whole.getCellCount(ix, iy));
            for (int k = 0; k < whole.getCellCount(ix, iy); ++k) {
                const stcVoxelEntryPtr p = partial.getCellEntry(ix, iy, k), q = whole.getCellEntry(ix, iy, k);
                ASSERT_EQ(p.getZ(), q.getZ());
                ASSERT_LE(p.getGeneratedLength(), windows);
                for (int i = 0; i < windows; ++i) {
                    EXPECT_EQ(i < p.getGeneratedLength() ? p.generated(i) : 0.0f, q.generated(i));
                    EXPECT_EQ(i < p.getEmittedLength() ? p.emitted(i) : 0.0f, q.emitted(i));
                }
            }
        }
    }
    stcVec<> pg, pe, qg, qe;
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        partial.projectOnAxis(axis, 0, 0, true, pg, pe);
        whole.projectOnAxis(axis, 0, 0, true, qg, qe);
        expectSameVector(pg, qg);
        expectSameVector(pe, qe);
        // Columns are tried up to and including windows, one past the last, so a column no entry
        // holds is covered too.
        for (int column = 0; column <= windows; ++column) {
            partial.projectOnAxis(axis, column, column, false, pg, pe);
            whole.projectOnAxis(axis, column, column, false, qg, qe);
            expectSameVector(pg, qg);
            expectSameVector(pe, qe);
        }
    }
    stcMtxQD pm, qm;
    int pCount = 0, qCount = 0;
    for (int plane = 0; plane < 3; ++plane) {
        // Plane maps of the first, middle and last column: all layers for generated values, layer
        // 1 for emitted values.
        for (const int column : {0, windows / 2, windows - 1}) {
            partial.projectGeneratedOnPlane(plane, 0, column, true, pm, pCount);
            whole.projectGeneratedOnPlane(plane, 0, column, true, qm, qCount);
            expectSameMap(pm, qm);
            EXPECT_EQ(pCount, qCount);
            partial.projectEmittedOnPlane(plane, 1, column, false, pm, pCount);
            whole.projectEmittedOnPlane(plane, 1, column, false, qm, qCount);
            expectSameMap(pm, qm);
            EXPECT_EQ(pCount, qCount);
        }
    }
    // Asking for one column more than either array holds.
    partial.sumColumns(windows + 1, windows + 1, pg, pe);
    whole.sumColumns(windows + 1, windows + 1, qg, qe);
    expectSameVector(pg, qg);
    expectSameVector(pe, qe);

    // Every range getter, overall and per axis, must agree in its bit pattern.
    partial.computeValueRange();
    whole.computeValueRange();
    using Getter = double (qelVoxelSpace1DPtr::*)() const;
    for (const Getter getter :
         {&qelVoxelSpace1DPtr::getGeneratedMaximum, &qelVoxelSpace1DPtr::getGeneratedMinimum,
          &qelVoxelSpace1DPtr::getGeneratedMinimumNonZero, &qelVoxelSpace1DPtr::getEmittedMaximum,
          &qelVoxelSpace1DPtr::getEmittedMinimum, &qelVoxelSpace1DPtr::getEmittedMinimumNonZero,
          &qelVoxelSpace1DPtr::getMaximum, &qelVoxelSpace1DPtr::getMinimum,
          &qelVoxelSpace1DPtr::getMinimumNonZero})
        EXPECT_EQ(bitsOf((partial.*getter)()), bitsOf((whole.*getter)()));
    using AxisGetter = double (qelVoxelSpace1DPtr::*)(int) const;
    for (int axis = 0; axis < 3; ++axis)
        for (const AxisGetter getter :
             {&qelVoxelSpace1DPtr::getGeneratedProfileMaximum,
              &qelVoxelSpace1DPtr::getGeneratedProfileMinimum,
              &qelVoxelSpace1DPtr::getGeneratedProfileMinimumNonZero,
              &qelVoxelSpace1DPtr::getEmittedProfileMaximum, &qelVoxelSpace1DPtr::getEmittedProfileMinimum,
              &qelVoxelSpace1DPtr::getEmittedProfileMinimumNonZero})
            EXPECT_EQ(bitsOf((partial.*getter)(axis)), bitsOf((whole.*getter)(axis))) << axis;
}

// A region's entries hold the windows up to the highest one asked for, widening when a higher one
// comes; what the tally reports must be what whole entries give, bit for bit. The same deposits go
// to a region tally and to a tally of whole entries (an atom's, with as many values in each array),
// twice: the second run reuses the first one's memory, kept slots included.
TEST(qelVoxelSpace1DPtr, PartialRegionEntriesReadAsWholeOnes) {
    const int nx = 5, ny = 4, nz = 9;
    for (const int windows : {64, 21, 3}) {
        SCOPED_TRACE(windows);
        qelVoxelSpace1DPtr partial, whole;
        // The seed is fixed so failures repeat. The generator carries on into the second run, so
        // the reused memory receives different deposits.
        std::mt19937 random(11);
        stcVec<> g(windows), e(windows);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            partial.setupRegion(windows, nx, ny, nz, {1, 1, 1});
            whole.setupAtom(windows, windows, nx, ny, nz, {1, 1, 1});
            bool someNarrow = false;
            for (int d = 0; d < 4000; ++d) {
                for (int i = 0; i < windows; ++i) {
                    // Integers from 1 to 1000 scaled by powers of two down to 2^-19. Their
                    // products with w are exact in double, so only the float rounding of each sum
                    // matters, and it is the same in both tallies.
                    g[i] = std::ldexp(double(random() % 1000 + 1), -int(random() % 20));
                    e[i] = std::ldexp(double(random() % 1000 + 1), -int(random() % 20));
                }
                const int ix = int(random() % nx), iy = int(random() % ny), iz = int(random() % nz);
                // Mostly low windows, a high one now and then: entries widen after their first use.
                const int last =
                    random() % 8 == 0 ? int(random() % windows) : int(random() % std::min(windows, 10));
                const int first = random() % 4 == 0 ? std::min(last, int(random() % 3)) : 0;
                const float w = float(random() % 100 + 1) / 64.0f;
                // The fourth argument is the number of windows needed. The entry returned stores
                // at least that many, in both arrays equally.
                const stcVoxelEntryPtr p = partial.getEntry(ix, iy, iz, last + 1);
                ASSERT_TRUE(p);
                ASSERT_GE(p.getGeneratedLength(), last + 1);
                ASSERT_EQ(p.getEmittedLength(), p.getGeneratedLength());
                someNarrow = someNarrow || p.getGeneratedLength() < windows;
                p.addToGenerated(first, last, g, w);
                p.addToEmitted(first, last, e, w);
                // The whole tally receives the same deposit in the same order, so each float sum
                // goes through the same roundings.
                const stcVoxelEntryPtr q = whole.getEntry(ix, iy, iz);
                ASSERT_TRUE(q);
                q.addToGenerated(first, last, g, w);
                q.addToEmitted(first, last, e, w);
            }
            const int step = qelVoxelCellStore<int, true>::kPairedColumnStep;
            // Narrow entries appear only when windows exceeds the store's column step. With 3
            // windows, every entry is whole from the start.
            EXPECT_EQ(someNarrow, windows > step);
            expectSameTally(partial, whole, windows);
            // Scaling in place through the entries (as the thin-film division does) keeps them equal.
            for (qelVoxelSpace1DPtr* space : {&partial, &whole})
                space->forEachEntry([](std::int32_t, std::int32_t, const stcVoxelEntryPtr& entry) {
                    for (int i = 0; i < entry.getGeneratedLength(); ++i) entry.generated(i) /= 3.0f;
                    for (int i = 0; i < entry.getEmittedLength(); ++i) entry.emitted(i) /= 3.0f;
                });
            expectSameTally(partial, whole, windows);
        }
    }
}

// One entry holding the first 8 of 64 windows, all non-zero: its other windows are zeros for the
// ranges, the sums and the projections, and asking for window 40 widens it with its values kept.
TEST(qelVoxelSpace1DPtr, ANarrowEntryCountsItsUnstoredWindowsAsZeros) {
    const int windows = 64;
    qelVoxelSpace1DPtr partial, whole;
    partial.setupRegion(windows, 2, 2, 3, {1, 1, 1});
    whole.setupAtom(windows, windows, 2, 2, 3, {1, 1, 1});
    // Asking for 3 windows stores 8; stored lengths are rounded up.
    const stcVoxelEntryPtr narrow = partial.getEntry(1, 0, 2, 3);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow.getGeneratedLength(), 8);
    const stcVoxelEntryPtr full = whole.getEntry(1, 0, 2);
    for (int i = 0; i < 8; ++i) {
        narrow.generated(i) = full.generated(i) = float(i + 1);
        narrow.emitted(i) = full.emitted(i) = float(2 * i + 1);
    }
    expectSameTally(partial, whole, windows);
    // The eight stored values are all positive, so these zero minima can come only from the
    // unstored windows counting as zeros.
    EXPECT_EQ(partial.getGeneratedMinimum(), 0.0);
    EXPECT_EQ(partial.getEmittedMinimum(), 0.0);
    EXPECT_EQ(partial.getGeneratedProfileMinimum(2), 0.0);

    // Asking for 41 windows widens the same entry to 48 values. It keeps its first eight values
    // and stays one voxel.
    const stcVoxelEntryPtr wide = partial.getEntry(1, 0, 2, 41);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide.getGeneratedLength(), 48);
    EXPECT_EQ(partial.getNumberOfVoxels(), 1);
    wide.generated(40) = full.generated(40) = 5.0f;
    wide.emitted(40) = full.emitted(40) = 7.0f;
    expectSameTally(partial, whole, windows);
    // 15 is the largest emitted value, 2·7 + 1, which is above the 7 just written at window 40.
    EXPECT_EQ(partial.getEmittedMaximum(), 15.0);
}

TEST(qelVoxelSpace1DPtr, ClearKeepsNothingOfTheRun) {
    qelVoxelSpace1DPtr space;
    space.setupRegion(8, 4, 4, 4, {5, 5, 2});
    space.getEntry(1, 2, 3).generated(7) = 1.0f;
    space.computeValueRange();
    // After clear, the tally reports no voxels, no lengths and no grid, the range reads 0, and
    // getEntry returns an invalid entry until the next set-up.
    space.clear();
    EXPECT_EQ(space.getNumberOfVoxels(), 0);
    EXPECT_EQ(space.getGeneratedLength(), 0);
    EXPECT_EQ(space.getCountZ(), 0);
    EXPECT_EQ(space.getSize(0), 2.0);
    EXPECT_EQ(space.getMaximum(), 0.0);
    EXPECT_FALSE(space.getEntry(0, 0, 0));
}

// A region tally of 64 windows filled with many entries: its slots outgrow the small chunks into
// large blocks, and every entry keeps its own values, wherever its slot lies.
TEST(qelVoxelSpace1DPtr, ManyEntriesKeepTheirValues) {
    const int nx = 40, ny = 40, nz = 16, windows = 64;
    qelVoxelSpace1DPtr space;
    space.setupRegion(windows, nx, ny, nz, {1, 1, 1});
    // For a given window the value differs from voxel to voxel and stays below 2^24, so it is
    // exact in float and any entry read through another entry's slot would show.
    const auto valueOf = [](int ix, int iy, int iz, int i) {
        return float(((ix * 41 + iy) * 17 + iz) * 3 + i);
    };
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix)
            for (int iy = 0; iy < ny; ++iy) {
                const stcVoxelEntryPtr entry = space.getEntry(ix, iy, iz);
                ASSERT_TRUE(entry);
                for (int i = 0; i < windows; i += 21) entry.generated(i) = valueOf(ix, iy, iz, i);
                entry.emitted(windows - 1) = -valueOf(ix, iy, iz, 0);
            }
    EXPECT_EQ(space.getNumberOfVoxels(), nx * ny * nz);
    int checked = 0;
    // forEachEntry must reach all nx·ny·nz entries exactly once, each with its own values and
    // zeros everywhere else.
    space.forEachEntry([&](int ix, int iy, const stcVoxelEntryPtr& entry) {
        const int iz = entry.getZ();
        for (int i = 0; i < windows; ++i)
            ASSERT_EQ(entry.generated(i), i % 21 == 0 ? valueOf(ix, iy, iz, i) : 0.0f);
        for (int i = 0; i + 1 < windows; ++i) ASSERT_EQ(entry.emitted(i), 0.0f);
        ASSERT_EQ(entry.emitted(windows - 1), -valueOf(ix, iy, iz, 0));
        ++checked;
    });
    EXPECT_EQ(checked, nx * ny * nz);
}

// A second set-up reuses the memory of the first run's entries: every new entry still starts at
// zero, whatever the slot held, and a set-up with other array lengths starts afresh.
TEST(qelVoxelSpace1DPtr, SetUpAgainStartsFromZero) {
    qelVoxelSpace1DPtr space;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const int windows = run < 2 ? 64 : 5;
        space.setupRegion(windows, 30, 30, 8, {1, 1, 1});
        EXPECT_EQ(space.getNumberOfVoxels(), 0);
        // The second run visits the voxels in another order, so slots meet other voxels.
        for (int k = 0; k < 30 * 30 * 8; ++k) {
            // Run 1 walks the voxels in reverse so that reused slots meet different voxels. Run 2
            // changes the length to 5, so the set-up must discard the old layout.
            const int v = run == 1 ? 30 * 30 * 8 - 1 - k : k;
            const stcVoxelEntryPtr entry = space.getEntry(v % 30, v / 30 % 30, v / 900);
            ASSERT_TRUE(entry);
            for (int i = 0; i < windows; ++i) {
                ASSERT_EQ(entry.generated(i), 0.0f);
                ASSERT_EQ(entry.emitted(i), 0.0f);
            }
            // These leftovers in the last window and in window 0 must not be seen by the next run.
            entry.generated(windows - 1) = float(k + 1);
            entry.emitted(0) = float(run + 1);
        }
        EXPECT_EQ(space.getNumberOfVoxels(), 30 * 30 * 8);
    }
}

// Random weighted deposits into a region tally (3 windows) and an atom tally (5 and 9 values)
// against dense arrays: every value, the distinct voxels, the profiles of each column and of all
// columns, and the plane maps of all layers and of each layer must agree exactly.
TEST(qelVoxelSpace1DPtr, RandomDepositsMatchADenseGrid) {
    struct Tally {
        int generated, emitted;
    };
    const int nx = 9, ny = 6, nz = 40;
    for (const Tally t : {Tally{3, 3}, Tally{5, 9}}) {
        SCOPED_TRACE(t.emitted);
        qelVoxelSpace1DPtr space;
        space.setupAtom(t.generated, t.emitted, nx, ny, nz, {1, 1, 1});
        // The reference stores generated then emitted values side by side for each voxel,
        // generated + emitted floats each.
        DenseVoxelReference dense(nx, ny, nz, t.generated + t.emitted);
        std::mt19937 random(t.emitted);
        stcVec<> g(t.generated), e(t.emitted);
        const int deposits = t.generated == 3 ? 1000000 : 200000;
        for (int d = 0; d < deposits; ++d) {
            const std::uint32_t a = random() % 1024, b = random() % 1024, c = random() % 1024;
            // Squaring a uniform value crowds the deposits towards index 0, so some cells receive
            // many entries and grow while others stay empty.
            const int ix = int(a * a / 1048576.0 * nx);
            const int iy = int(b * b / 1048576.0 * ny);
            const int iz = int(c * c / 1048576.0 * nz);
            for (int i = 0; i < t.generated; ++i) g[i] = double(random() % 8) / 4.0;
            for (int i = 0; i < t.emitted; ++i) e[i] = double(random() % 8) / 4.0;
            const float w = (random() % 2) ? 1.0f : 0.5f;
            // first shifts the start of the generated range up and shortens the emitted range from
            // the top by the same amount.
            const int first = int(random() % 3);
            const stcVoxelEntryPtr entry = space.getEntry(ix, iy, iz);
            ASSERT_TRUE(entry);
            entry.addToGenerated(first, t.generated - 1, g, w);
            entry.addToEmitted(0, t.emitted - 1 - first, e, w);
            float* ref = dense.visit(ix, iy, iz);
            // The reference adds in double and rounds once to float per element, matching what
            // WeightedAdditionsRoundOncePerElement requires of the tally.
            for (int i = first; i < t.generated; ++i) ref[i] = float(double(ref[i]) + double(w) * g[i]);
            for (int i = 0; i < t.emitted - first; ++i)
                ref[t.generated + i] = float(double(ref[t.generated + i]) + double(w) * e[i]);
        }

        EXPECT_EQ(space.getNumberOfVoxels(), dense.visitedCount());
        space.forEachEntry([&](int ix, int iy, const stcVoxelEntryPtr& entry) {
            ASSERT_TRUE(dense.visited(ix, iy, entry.getZ()));
            const float* ref = dense.at(ix, iy, entry.getZ());
            for (int i = 0; i < t.generated; ++i) EXPECT_EQ(entry.generated(i), ref[i]);
            for (int i = 0; i < t.emitted; ++i) EXPECT_EQ(entry.emitted(i), ref[t.generated + i]);
        });
        for (int ix = 0; ix < nx; ++ix)
            for (int iy = 0; iy < ny; ++iy)
                EXPECT_EQ(space.getCellCount(ix, iy), dense.visitedInColumn(ix, iy));

        const int G = t.generated;
        // Sums a voxel's array in single precision, then widens the result, to build the
        // whole-array profile the tally is compared with.
        const auto sum = [](const float* v, int n) {
            float s = 0.0f;
            for (int i = 0; i < n; ++i) s += v[i];
            return double(s);
        };
        stcVec<> generated, emitted;
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(axis);
            space.projectOnAxis(axis, 0, 0, true, generated, emitted);
            expectProfile(generated, dense.axisProfile(axis, [&](const float* v) { return sum(v, G); }));
            expectProfile(emitted,
                          dense.axisProfile(axis, [&](const float* v) { return sum(v + G, t.emitted); }));
            for (int column = 0; column < t.emitted; ++column) {
                space.projectOnAxis(axis, column, column, false, generated, emitted);
                // In the atom case the emitted array has more columns than the generated one, so
                // generated profiles are compared only for columns that exist.
                if (column < G) {
                    expectProfile(generated,
                                  dense.axisProfile(axis, [&](const float* v) { return double(v[column]); }));
                }
                expectProfile(emitted,
                              dense.axisProfile(axis, [&](const float* v) { return double(v[G + column]); }));
            }
        }
        stcMtxQD map, layerMap;
        for (int plane = 0; plane < 3; ++plane) {
            const int column = t.emitted - 1;
            const auto valueOf = [&](const float* v) { return double(v[G + column]); };
            int count = 0, expectedCount = 0;
            space.projectEmittedOnPlane(plane, 0, column, true, map, count);
            // A layer of -1 asks the reference for all layers, matching the true flag given to the
            // tally.
            expectMap(map, dense.planeMap(plane, -1, valueOf, expectedCount));
            EXPECT_EQ(count, expectedCount);
            // Plane 0 (XY) is layered along z, plane 1 (XZ) along y, and plane 2 (YZ) along x.
            const int layers = plane == 0 ? nz : plane == 1 ? ny : nx;
            for (int layer = 0; layer < layers; ++layer) {
                space.projectEmittedOnPlane(plane, layer, column, false, layerMap, count);
                expectMap(layerMap, dense.planeMap(plane, layer, valueOf, expectedCount));
                EXPECT_EQ(count, expectedCount);
            }
            space.projectGeneratedOnPlane(plane, 0, 1, true, map, count);
            expectMap(map, dense.planeMap(
                               plane, -1, [](const float* v) { return double(v[1]); }, expectedCount));
        }

        // The profile ranges: over every column of an array, the extremes of its profile along the
        // axis (the maximum rounded to single precision), as the dense column profiles give them.
        space.computeValueRange();
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(axis);
            for (const bool isEmitted : {false, true}) {
                double maximum = -FLT_MAX, minimum = FLT_MAX, minimumNonZero = FLT_MAX;
                for (int column = 0; column < (isEmitted ? t.emitted : G); ++column) {
                    const int index = (isEmitted ? G : 0) + column;
                    const std::vector<double> p =
                        dense.axisProfile(axis, [&](const float* v) { return double(v[index]); });
                    for (std::size_t i = 0; i < p.size(); ++i) {
                        maximum = std::max(maximum, double(float(p[i])));
                        minimum = std::min(minimum, p[i]);
                        if (p[i] != 0.0) minimumNonZero = std::min(minimumNonZero, std::fabs(p[i]));
                    }
                }
                EXPECT_EQ(
                    isEmitted ? space.getEmittedProfileMaximum(axis) : space.getGeneratedProfileMaximum(axis),
                    maximum);
                EXPECT_EQ(
                    isEmitted ? space.getEmittedProfileMinimum(axis) : space.getGeneratedProfileMinimum(axis),
                    minimum);
                EXPECT_EQ(isEmitted ? space.getEmittedProfileMinimumNonZero(axis)
                                    : space.getGeneratedProfileMinimumNonZero(axis),
                          minimumNonZero);
            }
        }
    }
}

// The one-pass column sums must be the very numbers the spectra got from one Z profile per column.
TEST(qelVoxelSpace1DPtr, ColumnSumsEqualTheSumsOfTheirZProfiles) {
    const int generatedLength = 6, emittedLength = 4, nz = 17;
    qelVoxelSpace1DPtr space;
    space.setupAtom(generatedLength, emittedLength, 5, 4, nz, {1, 1, 1});
    std::mt19937 random(7);
    stcVec<> g(generatedLength), e(emittedLength);
    for (int d = 0; d < 20000; ++d) {
        for (int i = 0; i < generatedLength; ++i)
            g[i] = std::ldexp(double(random() % 1000 + 1), -int(random() % 30));
        for (int i = 0; i < emittedLength; ++i)
            e[i] = std::ldexp(double(random() % 1000 + 1), -int(random() % 30));
        const stcVoxelEntryPtr entry =
            space.getEntry(int(random() % 5), int(random() % 4), int(random() % nz));
        ASSERT_TRUE(entry);
        entry.addToGenerated(0, generatedLength - 1, g, 0.3f);
        entry.addToEmitted(0, emittedLength - 1, e, 0.7f);
    }
    // Both arrays from one walk, each asked for more columns than it holds; and the generated array
    // asked for fewer, which must not shift the emitted sums.
    stcVec<> allSums[2], fewerGenerated, emittedBeside;
    // sumColumns(generatedCount, emittedCount, generatedSums, emittedSums) returns vectors of the
    // lengths asked for, with 0 for columns past an array's length.
    space.sumColumns(generatedLength + 2, emittedLength + 2, allSums[0], allSums[1]);
    space.sumColumns(2, emittedLength, fewerGenerated, emittedBeside);
    ASSERT_EQ(fewerGenerated.length(), 2);
    ASSERT_EQ(emittedBeside.length(), emittedLength);
    for (int c = 0; c < 2; ++c) EXPECT_EQ(fewerGenerated[c], allSums[0][c]) << c;
    for (int c = 0; c < emittedLength; ++c) EXPECT_EQ(emittedBeside[c], allSums[1][c]) << c;
    for (const bool emitted : {false, true}) {
        SCOPED_TRACE(emitted);
        const int length = emitted ? emittedLength : generatedLength;
        const stcVec<>& sums = allSums[emitted ? 1 : 0];
        ASSERT_EQ(sums.length(), length + 2);
        // Each column sum must equal the double total of its z profile, added in profile order.
        for (int c = 0; c < length; ++c) {
            stcVec<> profile;
            if (emitted)
                space.projectEmittedOnAxis(2, c, false, profile);
            else
                space.projectGeneratedOnAxis(2, c, false, profile);
            double expected = 0.0;
            for (double v : profile) expected += v;
            EXPECT_EQ(sums[c], expected) << c;
        }
        EXPECT_EQ(sums[length], 0.0);
        EXPECT_EQ(sums[length + 1], 0.0);
    }
    qelVoxelSpace1DPtr empty;
    stcVec<> sums, none;
    // A tally that was never set up still returns vectors of the lengths asked for, filled with
    // zeros.
    empty.sumColumns(3, 0, sums, none);
    EXPECT_EQ(sums.length(), 3);
    EXPECT_EQ(sums[0], 0.0);
    EXPECT_EQ(none.length(), 0);
}

}  // namespace
