// The walk of a straight piece through the voxels of a grid: the pieces cover exactly the part of
// the line inside the grid, without gaps, and each lies in the voxel the walk names for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "GeometryTestUtil.h"
#include "geometry/VoxelWalk.h"

namespace {

using geometry_test::makeGrid;

stcPoint unit(stcPoint v) {
    v.normalize();
    return v;
}

struct Piece {
    std::int32_t index[3];
    double t;
    double length;
};

struct Walked {
    bool inGrid = false;
    std::vector<Piece> pieces;
};

Walked walkLine(const stcVoxelSpace& grid, const stcPoint& start, const stcPoint& direction, double length) {
    Walked w;
    VoxelWalk walk(grid);
    w.inGrid = walk.start(start, direction, length);
    if (!w.inGrid) return w;
    walk.run([&](std::int32_t ix, std::int32_t iy, std::int32_t iz, double t, double piece) {
        w.pieces.push_back({{ix, iy, iz}, t, piece});
        return true;
    });
    return w;
}

// The length of the line inside the grid's box, by clipping its parameter interval against the six
// face planes one after the other.
double insideLength(const stcVoxelSpace& grid, const stcPoint& start, const stcPoint& direction,
                    double length) {
    const stcPoint& low = grid.getMinimumCorner();
    const stcPoint& high = grid.getMaximumCorner();
    const double o[3] = {start.x, start.y, start.z}, d[3] = {direction.x, direction.y, direction.z};
    const double lo[3] = {low.x, low.y, low.z}, hi[3] = {high.x, high.y, high.z};
    double t0 = 0.0, t1 = length;
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.0) {
            if (o[a] < lo[a] || o[a] >= hi[a]) return 0.0;  // a line in an upper face lies outside
            continue;
        }
        double ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    return t1 > t0 ? t1 - t0 : 0.0;
}

// The pieces follow each other without gaps, each in the voxel that holds its midpoint by the
// grid's floor rule, and sum to the length inside the grid.
void expectPiecesCoverTheLine(const stcVoxelSpace& grid, const stcPoint& start, const stcPoint& direction,
                              double length, const Walked& w, double tolerance) {
    const double expected = insideLength(grid, start, direction, length);
    EXPECT_EQ(w.inGrid, expected > 0.0);
    double sum = 0.0;
    for (std::size_t k = 0; k < w.pieces.size(); ++k) {
        const Piece& p = w.pieces[k];
        SCOPED_TRACE(k);
        ASSERT_TRUE(std::isfinite(p.t) && std::isfinite(p.length));
        EXPECT_GT(p.length, 0.0);
        if (k > 0) {
            EXPECT_NEAR(p.t, w.pieces[k - 1].t + w.pieces[k - 1].length, 1e-12 * (1.0 + length));
        }
        std::int32_t mid[3];
        EXPECT_TRUE(grid.computeIndices(start + (p.t + p.length / 2.0) * direction, mid[0], mid[1], mid[2]));
        for (int a = 0; a < 3; ++a) EXPECT_EQ(p.index[a], mid[a]) << "axis " << a;
        sum += p.length;
    }
    EXPECT_NEAR(sum, expected, tolerance * std::max(expected, 1e-300));
}

// A grid of 4 x 3 x 5 voxels of 1 x 0.5 x 2: X from -2 to 2, Y from -0.75 to 0.75, Z from 0 to 10.
const stcVoxelSpace& boxGrid() {
    static const stcVoxelSpace grid = makeGrid(4, 3, 5, {1.0, 0.5, 2.0}, {0.0, 0.0, 0.0});
    return grid;
}

struct LineCase {
    const char* name;
    stcPoint start;
    stcPoint direction;  // normalised by the test
    double length;
    int pieces;     // pieces booked
    double inside;  // length inside the grid, by hand
};

TEST(VoxelWalk, TableOfLines) {
    const double r3 = std::sqrt(3.0);
    const LineCase cases[] = {
        {"along Z inside", {0.3, 0.1, 0.5}, {0, 0, 1}, 6.0, 4, 6.0},
        {"along Z in an X face and a Y face", {0.0, 0.25, 1.0}, {0, 0, 1}, 4.0, 3, 4.0},
        {"along the grid's lower edge", {-2.0, -0.75, 0.0}, {0, 0, 1}, 3.0, 2, 3.0},
        {"in the grid's upper X face", {2.0, 0.0, 1.0}, {0, 0, 1}, 3.0, 0, 0.0},
        {"from the upper X face inward", {2.0, 0.1, 1.0}, {-1, 0, 0}, 1.5, 2, 1.5},
        {"from the upper X face outward", {2.0, 0.1, 1.0}, {1, 0, 0}, 1.5, 0, 0.0},
        {"in an interior Y face along X", {-1.5, 0.25, 3.0}, {1, 0, 0}, 2.0, 3, 2.0},
        {"from an interior X face backward", {0.0, 0.0, 3.0}, {-1, 0, 0}, 5.0, 2, 2.0},
        {"from above the surface", {0.5, 0.2, -3.0}, {0, 0, 1}, 5.0, 1, 2.0},
        {"from the surface downward", {0.5, 0.2, 0.0}, {0, 0, 1}, 0.5, 1, 0.5},
        {"from beside the grid along X", {-5.0, 0.1, 1.0}, {1, 0, 0}, 20.0, 4, 4.0},
        {"from beyond the upper X face", {3.0, 0.1, 1.0}, {-1, 0, 0}, 2.0, 1, 1.0},
        {"up through the surface", {0.5, 0.1, 9.5}, {0, 0, -1}, 20.0, 5, 9.5},
        {"leaving through a side", {1.5, 0.0, 9.0}, {0.6, 0, 0.8}, 5.0, 1, 0.5 / 0.6},
        {"short", {0.2, 0.1, 0.3}, {1, 2, 3}, 0.01, 1, 0.01},
        {"short across a face", {0.99, 0.1, 0.3}, {1, 0, 0}, 0.02, 2, 0.02},
        {"zero length", {0.2, 0.1, 0.3}, {0, 0, 1}, 0.0, 0, 0.0},
        {"beside the grid", {-5.0, 1.0, 1.0}, {1, 0, 0}, 20.0, 0, 0.0},
        {"far away", {5.0, 5.0, 5.0}, {1, 0, 0}, 3.0, 0, 0.0},
        {"in through an edge of the box", {-3.0, 1.75, 4.0}, {1, -1, 0}, 3.0, 3, 3.0 - std::sqrt(2.0)},
        {"touching an edge of the box only", {-3.0, 0.25, 4.0}, {1, -1, 0}, 5.0, 0, 0.0},
        {"diagonal in the XZ plane through corners",
         {-2.0, 0.1, 0.0},
         {1, 0, 2},
         4.0 * std::sqrt(5.0),
         4,
         4.0 * std::sqrt(5.0)},
        {"oblique, in through the surface, out through a side",
         {-3.0, -1.0, -1.0},
         {1, 0.2, 0.5},
         12.0,
         4,
         3.0 * std::sqrt(1.29)},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const stcPoint d = unit(c.direction);
        const Walked w = walkLine(boxGrid(), c.start, d, c.length);
        EXPECT_EQ(static_cast<int>(w.pieces.size()), c.pieces);
        EXPECT_NEAR(insideLength(boxGrid(), c.start, d, c.length), c.inside, 1e-12 * (1.0 + c.inside));
        expectPiecesCoverTheLine(boxGrid(), c.start, d, c.length, w, 1e-12);
    }
    // In through an edge with every product exact (the direction is not normalised): the entry
    // lies exactly on the upper Y face, which the floor rule alone would put outside.
    const stcPoint half = {0.5, -0.5, 0.0};
    const Walked edge = walkLine(boxGrid(), {-3.0, 1.75, 4.0}, half, 4.5);
    EXPECT_EQ(edge.pieces.size(), 3u);
    expectPiecesCoverTheLine(boxGrid(), {-3.0, 1.75, 4.0}, half, 4.5, edge, 1e-12);
    // The diagonal of a cube grid through the corners of its voxels books one piece per voxel, the
    // slivers beside the corners aside.
    const stcVoxelSpace cubes = makeGrid(4, 4, 4, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    const stcPoint d = unit({1, 1, 1});
    const Walked w = walkLine(cubes, {-2.0, -2.0, 0.0}, d, 4.0 * r3);
    ASSERT_EQ(w.pieces.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(w.pieces[k].length, r3, 1e-12);
        for (int a = 0; a < 3; ++a) EXPECT_EQ(w.pieces[k].index[a], k);
    }
    expectPiecesCoverTheLine(cubes, {-2.0, -2.0, 0.0}, d, 4.0 * r3, w, 1e-12);
}

TEST(VoxelWalk, EntryExitStopAndNonFiniteInput) {
    VoxelWalk walk(boxGrid());
    ASSERT_TRUE(walk.start({0.5, 0.1, 9.5}, {0.0, 0.0, -1.0}, 20.0));
    EXPECT_FALSE(walk.startedOutside());
    EXPECT_TRUE(walk.run([](std::int32_t, std::int32_t, std::int32_t, double, double) { return true; }));
    EXPECT_DOUBLE_EQ(walk.getExitDistance(), 9.5);
    EXPECT_EQ(walk.getIndex(0), 2);
    EXPECT_EQ(walk.getIndex(1), 1);
    EXPECT_EQ(walk.getIndex(2), -1);

    ASSERT_TRUE(walk.start({0.5, 0.1, -3.0}, {0.0, 0.0, 1.0}, 5.0));
    EXPECT_TRUE(walk.startedOutside());
    EXPECT_EQ(walk.getStartIndex(2), -1);
    EXPECT_DOUBLE_EQ(walk.getEntryDistance(), 3.0);
    EXPECT_FALSE(walk.run([](std::int32_t, std::int32_t, std::int32_t, double, double) { return true; }));

    // Not a number, or infinite, in the origin, the direction or the length: nothing to walk.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(walk.start({nan, 0.1, 1.0}, {0.0, 0.0, 1.0}, 1.0));
    EXPECT_FALSE(walk.start({0.5, 0.1, 1.0}, {nan, 0.0, 1.0}, 1.0));
    EXPECT_FALSE(walk.start({0.5, 0.1, -inf}, {0.0, 0.0, 1.0}, 1.0));
    EXPECT_FALSE(walk.start({0.5, 0.1, 1.0}, {0.0, 0.0, 1.0}, nan));
    EXPECT_FALSE(walk.start({0.5, 0.1, 1.0}, {0.0, 0.0, 1.0}, inf));

    // The visitor stops the walk.
    ASSERT_TRUE(walk.start({0.3, 0.1, 0.5}, {0.0, 0.0, 1.0}, 9.0));
    int visited = 0;
    EXPECT_FALSE(
        walk.run([&](std::int32_t, std::int32_t, std::int32_t, double, double) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2);
}

// A grid one voxel thick on an axis, and a grid off the origin with odd counts.
TEST(VoxelWalk, ThinAndOffsetGrids) {
    const stcVoxelSpace thin = makeGrid(1, 3, 1, {2.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    for (const stcPoint& d :
         {stcPoint{1, 1, 1}, stcPoint{0, 1, 0}, stcPoint{-1, 2, 0.5}, stcPoint{0, 0, 1}}) {
        const stcPoint u = unit(d);
        const stcPoint start = stcPoint{0.2, -1.4, 0.1} - 0.5 * u;
        expectPiecesCoverTheLine(thin, start, u, 5.0, walkLine(thin, start, u, 5.0), 1e-12);
    }
    const stcVoxelSpace offset = makeGrid(5, 3, 4, {2.0, 0.5, 1.0}, {1.0, -3.0, 7.0});
    const stcPoint u = unit({0.3, -0.2, 1.0});
    const Walked w = walkLine(offset, {0.0, -2.5, 5.0}, u, 8.0);
    EXPECT_GE(w.pieces.size(), 4u);
    expectPiecesCoverTheLine(offset, {0.0, -2.5, 5.0}, u, 8.0, w, 1e-12);
}

// Seeded random lines, inside, outside and through the grid, some along axes or in planes.
TEST(VoxelWalk, RandomLines) {
    const stcVoxelSpace grid = makeGrid(7, 5, 6, {1.5, 0.75, 2.0}, {0.5, -1.0, 0.0});
    std::mt19937_64 rng(20261214);
    for (int n = 0; n < 3000; ++n) {
        SCOPED_TRACE(n);
        const stcPoint start = {geometry_test::uniform(rng, -8.0, 8.0),
                                geometry_test::uniform(rng, -4.0, 4.0),
                                geometry_test::uniform(rng, -3.0, 15.0)};
        stcPoint d = geometry_test::randomDirection(rng);
        if (n % 5 == 1) d.x = 0.0;
        if (n % 5 == 2) d.x = d.y = 0.0;
        if (n % 5 == 3) d.y = d.z = 0.0;
        d = unit(d);
        const double length = geometry_test::uniform(rng, 0.0, 20.0);
        expectPiecesCoverTheLine(grid, start, d, length, walkLine(grid, start, d, length), 1e-12);
        if (HasFailure()) break;
    }
}

}  // namespace
