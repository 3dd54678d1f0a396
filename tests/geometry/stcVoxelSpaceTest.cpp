#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "GeometryTestUtil.h"
#include "geometry/stcVoxelSpace.h"

namespace {

constexpr double kDoubleEpsilon = 2.220446049250313e-16;

using geometry_test::makeGrid;

void expectPoint(const stcPoint& actual, double x, double y, double z) {
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
    EXPECT_EQ(actual.z, z);
}

TEST(stcVoxelSpace, FacesAndBoxOfTheTenByTenByFiveGrid) {
    const stcVoxelSpace grid = makeGrid(10, 10, 5, {2, 2, 1}, {0, 0, 0});
    const double e = 5 * kDoubleEpsilon;  // the smallest extent is nz x sizeZ = 5
    const double expected[6] = {10 - e, -10, 10 - e, -10, 5 - e, 0};
    for (int face = 0; face < 6; ++face) EXPECT_EQ(grid.getFaceCoordinate(face), expected[face]) << face;

    expectPoint(grid.getBoundingBox().min, -10, -10, 0);
    expectPoint(grid.getBoundingBox().max, 10, 10, 5);
    expectPoint(grid.getMinimumCorner(), -10, -10, 0);
    expectPoint(grid.getLowerCorner(), -10, -10, 0);
    expectPoint(grid.getHalfCounts(), 5, 5, 0);
    expectPoint(grid.getIndexOffsets(), 5, 5, 0);

    const stcPoint normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const stcPoint points[6] = {{10 - e, 10 - e, 5 - e}, {-10, 10 - e, 5 - e},    {10 - e, 10 - e, 5 - e},
                                {10 - e, -10, 5 - e},    {10 - e, 10 - e, 5 - e}, {10 - e, 10 - e, 0}};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const stcPlane& plane = grid.getFacePlane(face);
        expectPoint(plane.normal, normals[face].x, normals[face].y, normals[face].z);
        expectPoint(plane.point, points[face].x, points[face].y, points[face].z);
    }
}

// An odd count puts the lower corner half a voxel off the centre: the lower faces, the box and the
// index of a coordinate on the lower face must all agree.
TEST(stcVoxelSpace, OddCountsKeepFacesBoxAndIndicesTogether) {
    const stcVoxelSpace grid = makeGrid(5, 3, 4, {2, 0.5, 1}, {1, -3, 7});
    expectPoint(grid.getHalfCounts(), 2.5, 1.5, 0);
    expectPoint(grid.getLowerCorner(), -4, -3.75, 7);
    EXPECT_EQ(grid.getFaceCoordinate(stcVoxelSpace::kFaceXMin), -4);
    EXPECT_EQ(grid.getFaceCoordinate(stcVoxelSpace::kFaceYMin), -3.75);
    EXPECT_EQ(grid.getFaceCoordinate(stcVoxelSpace::kFaceZMin), 7);
    expectPoint(grid.getBoundingBox().min, -4, -3.75, 7);
    expectPoint(grid.getBoundingBox().max, 6, -2.25, 11);
    const double e = 1.5 * kDoubleEpsilon;  // the smallest extent is 3 x 0.5
    EXPECT_EQ(grid.getFaceCoordinate(stcVoxelSpace::kFaceXMax), 6 - e);
    EXPECT_EQ(grid.getFaceCoordinate(stcVoxelSpace::kFaceYMax), -2.25 - e);
    EXPECT_EQ(grid.getFaceCoordinate(stcVoxelSpace::kFaceZMax), 11 - e);

    // Each lower face opens index 0 and each upper face closes the last index.
    const stcPoint lower = grid.getLowerCorner();
    const stcPoint upper = grid.getBoundingBox().max;
    const double c[3][2] = {{lower.x, upper.x}, {lower.y, upper.y}, {lower.z, upper.z}};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const int n = grid.getCount(axis);
        EXPECT_EQ(grid.computeIndex(axis, c[axis][0]), 0);
        EXPECT_EQ(grid.computeIndex(axis, std::nextafter(c[axis][0], -1e9)), -1);
        EXPECT_EQ(grid.computeIndex(axis, c[axis][1] - 1e-9), n - 1);
        EXPECT_EQ(grid.computeIndex(axis, c[axis][1]), n);
    }
}

TEST(stcVoxelSpace, EmptyGridHasADegenerateBoxAtTheOrigin) {
    stcVoxelSpace grid;
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(grid.getCount(axis), 0);
    expectPoint(grid.getVoxelSize(), 2, 2, 1);
    for (int face = 0; face < 6; ++face) EXPECT_EQ(grid.getFaceCoordinate(face), 0.0) << face;
    expectPoint(grid.getBoundingBox().min, 0, 0, 0);
    expectPoint(grid.getBoundingBox().max, 0, 0, 0);
    int ix, iy, iz;
    EXPECT_FALSE(grid.computeIndices({0, 0, 0}, ix, iy, iz));

    grid.setDimensions(-3, 4, -1);  // negative counts are taken as 0
    EXPECT_EQ(grid.getCountX(), 0);
    EXPECT_EQ(grid.getCountY(), 4);
    EXPECT_EQ(grid.getCountZ(), 0);
}

struct IndexCase {
    const char* name;
    double c;
    int expected;
};

// Grid of 4 voxels of size 2 along each axis, origin (0, 0, 0): X and Y span [-4, 4), Z [0, 8).
TEST(stcVoxelSpace, IndexIsTheFloorAndStaysInRange) {
    const stcVoxelSpace grid = makeGrid(4, 4, 4, {2, 2, 2}, {0, 0, 0});
    const double inf = std::numeric_limits<double>::infinity();
    const IndexCase zCases[] = {
        {"OnTheSurface", 0.0, 0},
        {"RoundingErrorAboveTheSurface", 1e-17, 0},
        {"RoundingErrorBelowTheSurface", -1e-17, -1},  // truncation would put it inside
        {"HalfAVoxelBelow", -1.0, -1},
        {"InsideTheLastVoxel", 7.999, 3},
        {"OnTheUpperFace", 8.0, 4},
        {"FarBelow", -1e300, -1},
        {"FarAbove", 1e300, 4},
        {"MinusInfinity", -inf, -1},
        {"PlusInfinity", inf, 4},
        {"NotANumber", std::nan(""), -1},
        {"BeyondTheIntegers", 1e10, 4},
    };
    for (const IndexCase& c : zCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid.computeIndex(2, c.c), c.expected);
    }
    EXPECT_EQ(grid.computeIndex(0, -4.0), 0);
    EXPECT_EQ(grid.computeIndex(0, -4.0000001), -1);
    EXPECT_EQ(grid.computeIndex(1, -0.5), 1);
    EXPECT_EQ(grid.computeIndex(1, 0.0), 2);
}

// Wherever the grid is placed, a point inside lies within the bounds of the voxel of its indices,
// and a point is inside exactly when it lies in the box's half-open span.
TEST(stcVoxelSpace, PointsLieInTheVoxelOfTheirIndices) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const int n[3] = {1 + int(unit(random) * 9), 1 + int(unit(random) * 9), 1 + int(unit(random) * 9)};
        const stcPoint size{0.1 + unit(random) * 5, 0.1 + unit(random) * 5, 0.1 + unit(random) * 5};
        const stcPoint origin{unit(random) * 200 - 100, unit(random) * 200 - 100, unit(random) * 200 - 100};
        const stcVoxelSpace grid = makeGrid(n[0], n[1], n[2], size, origin);
        const stcBox& box = grid.getBoundingBox();
        for (int k = 0; k < 50; ++k) {
            const stcPoint p{box.min.x + (unit(random) * 1.2 - 0.1) * (box.max.x - box.min.x),
                             box.min.y + (unit(random) * 1.2 - 0.1) * (box.max.y - box.min.y),
                             box.min.z + (unit(random) * 1.2 - 0.1) * (box.max.z - box.min.z)};
            int ix, iy, iz;
            const bool inside = grid.computeIndices(p, ix, iy, iz);
            if (!inside) {
                const bool inBox = p.x >= box.min.x && p.x < box.max.x && p.y >= box.min.y &&
                                   p.y < box.max.y && p.z >= box.min.z && p.z < box.max.z;
                // Only rounding at a face may disagree with the box.
                if (inBox) {
                    const double d = std::min({p.x - box.min.x, box.max.x - p.x, p.y - box.min.y,
                                               box.max.y - p.y, p.z - box.min.z, box.max.z - p.z});
                    EXPECT_LT(d, 1e-12);
                }
                continue;
            }
            stcPoint min, max;
            grid.getVoxelBounds(ix, iy, iz, min, max);
            const double tolerance = 1e-12;
            EXPECT_GE(p.x, min.x - tolerance);
            EXPECT_LE(p.x, max.x + tolerance);
            EXPECT_GE(p.y, min.y - tolerance);
            EXPECT_LE(p.y, max.y + tolerance);
            EXPECT_GE(p.z, min.z - tolerance);
            EXPECT_LE(p.z, max.z + tolerance);
        }
    }
}

// The simulation walks a piece once for the energy and X-ray tallies only when their grids agree in
// every number a walk reads; a grid laid out alike but with any of them different must not pass.
TEST(stcVoxelSpace, SameGridOnlyWhenEveryVoxelLiesAtTheSamePlace) {
    const stcVoxelSpace grid = makeGrid(8, 6, 4, {2, 2, 1}, {0, 0, 0});
    EXPECT_TRUE(grid.hasSameGrid(grid));
    EXPECT_TRUE(grid.hasSameGrid(makeGrid(8, 6, 4, {2, 2, 1}, {0, 0, 0})));
    const struct {
        const char* what;
        stcVoxelSpace other;
    } cases[] = {
        {"count x", makeGrid(9, 6, 4, {2, 2, 1}, {0, 0, 0})},
        {"count z", makeGrid(8, 6, 5, {2, 2, 1}, {0, 0, 0})},
        {"size y", makeGrid(8, 6, 4, {2, 2.0000000000000004, 1}, {0, 0, 0})},
        {"origin x", makeGrid(8, 6, 4, {2, 2, 1}, {1e-12, 0, 0})},
        {"origin z", makeGrid(8, 6, 4, {2, 2, 1}, {0, 0, -0.5})},
        {"no size", makeGrid(8, 6, 4, {std::nan(""), 2, 1}, {0, 0, 0})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(grid.hasSameGrid(c.other)) << c.what;
        EXPECT_FALSE(c.other.hasSameGrid(grid)) << c.what;
    }
}

}  // namespace
