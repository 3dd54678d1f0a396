/*
 * Checks how the dump tallies indices that fall outside the grid. Each addIndexFault call counts
 * one event and adds one for every axis below zero or at or above that axis's count. The per-axis
 * smallest and largest index only widen outward, and the counts may come as numbers or from a
 * voxel grid. setup renames the run and zeroes every tally.
 */
#include <gtest/gtest.h>

#include "results/InternalDumpResults.h"

TEST(InternalDumpResults, IndexFaultCountsTheAxesOutsideAndTheirExtremes) {
    InternalDumpResults dump;
    dump.setup("run");
    // Index (-1, 5, 40) against counts (10, 10, 40): x is below zero, y lies inside, and z equals
    // its count, so z counts as outside too.
    dump.addIndexFault(-1, 5, 40, 10, 10, 40);
    EXPECT_EQ(dump.outOfGridEvents, 1u);
    EXPECT_EQ(dump.indicesBelowZero[0], 1.0);
    EXPECT_EQ(dump.indicesBelowZero[1], 0.0);
    EXPECT_EQ(dump.indicesBelowZero[2], 0.0);
    EXPECT_EQ(dump.indicesAtOrAboveCount[0], 0.0);
    EXPECT_EQ(dump.indicesAtOrAboveCount[1], 0.0);
    EXPECT_EQ(dump.indicesAtOrAboveCount[2], 1.0);
    EXPECT_EQ(dump.smallestIndex[0], -1.0);
    EXPECT_EQ(dump.largestIndex[2], 40.0);
    // The extremes start at 0, so an axis that is only ever above its count keeps a smallest of 0,
    // and one only below keeps a largest of 0.
    EXPECT_EQ(dump.smallestIndex[2], 0.0);
    EXPECT_EQ(dump.largestIndex[0], 0.0);

    // Extremes only move outward.
    dump.addIndexFault(-3, 10, 41, 10, 10, 40);
    dump.addIndexFault(-2, -7, 40, 10, 10, 40);
    EXPECT_EQ(dump.outOfGridEvents, 3u);
    EXPECT_EQ(dump.indicesBelowZero[0], 3.0);
    EXPECT_EQ(dump.indicesBelowZero[1], 1.0);
    EXPECT_EQ(dump.indicesAtOrAboveCount[1], 1.0);
    EXPECT_EQ(dump.indicesAtOrAboveCount[2], 3.0);
    EXPECT_EQ(dump.smallestIndex[0], -3.0);
    EXPECT_EQ(dump.smallestIndex[1], -7.0);
    EXPECT_EQ(dump.largestIndex[1], 10.0);
    EXPECT_EQ(dump.largestIndex[2], 41.0);

    // The grid's own counts serve as well.
    stcVoxelSpace grid;
    grid.setDimensions(10, 10, 40);
    // The grid's dimensions (10, 10, 40) stand in for the three counts, so z = -1 counts as below
    // zero on axis 2.
    dump.addIndexFault(4, 4, -1, grid);
    EXPECT_EQ(dump.outOfGridEvents, 4u);
    EXPECT_EQ(dump.indicesBelowZero[2], 1.0);
    EXPECT_EQ(dump.indicesAtOrAboveCount[2], 3.0);

    dump.voxelSteps = 9;
    dump.zeroLengthNudges = 2;
    // A second setup must clear the tallies set above, not only the base name.
    dump.setup("next");
    EXPECT_EQ(dump.baseFilename, "next");
    EXPECT_EQ(dump.outOfGridEvents + dump.voxelSteps + dump.zeroLengthNudges, 0u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(dump.indicesBelowZero[axis] + dump.indicesAtOrAboveCount[axis], 0.0);
        EXPECT_EQ(dump.smallestIndex[axis], 0.0);
        EXPECT_EQ(dump.largestIndex[axis], 0.0);
    }
}
