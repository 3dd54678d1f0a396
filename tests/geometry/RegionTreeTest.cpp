#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "GeometryTestUtil.h"
#include "geometry/RegionTree.h"

namespace {

// A set of region volumes with their tree and segment list, set up as the run does.
struct Specimen {
    std::vector<std::unique_ptr<qelVolume>> volumes;
    RegionTree tree;
    stcVec<LineSegment> segments;

    qelVolume& addBox(stcPoint low, stcPoint high) {
        qelVolume& v = add(qelVolumeConvex::kBox);
        *v.getBox() = stcBox(low, high);
        return v;
    }
    qelVolume& addSphere(stcPoint centre, double radius) {
        qelVolume& v = add(qelVolumeConvex::kSphere);
        *v.getSphere() = stcSphere(centre, radius);
        return v;
    }
    qelVolume& addCylinder(stcPoint origin, stcPoint direction, double height, double radius) {
        qelVolume& v = add(qelVolumeConvex::kCylinder);
        *v.getCylinder() = stcCylinder(origin, direction, height, radius);
        return v;
    }
    qelVolume& add(int kind) {
        volumes.push_back(std::make_unique<qelVolume>(kind));
        return *volumes.back();
    }
    bool build() {
        const int n = static_cast<int>(volumes.size());
        EXPECT_TRUE(tree.allocate(n));
        for (int i = 0; i < n; ++i) EXPECT_TRUE(tree.setVolume(i, volumes[i].get(), false));
        const bool oneRoot = tree.buildRegionTree();
        EXPECT_TRUE(tree.allocateSegments(segments));
        return oneRoot;
    }
    int intersect(stcPoint origin, stcPoint direction) {
        direction.normalize();
        return tree.intersectLineWithRegions(volumes[0].get(), 0, origin, direction, segments);
    }
    int findRegion(const stcPoint& p) const { return volumes[0]->findRegion(p, volumes[0]->descendants); }
};

struct ExpectedSegment {
    int region;
    double entry, exit;
};

void expectSegments(const Specimen& s, int count, const std::vector<ExpectedSegment>& expected) {
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    ASSERT_EQ(s.segments.length(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.segments[i].regionIndex, expected[i].region);
        EXPECT_NEAR(s.segments[i].entryDistance, expected[i].entry, 1e-12);
        EXPECT_NEAR(s.segments[i].exitDistance, expected[i].exit, 1e-12);
    }
}

}  // namespace

TEST(RegionTree, RefusesBadSizesAndIndices) {
    RegionTree tree;
    stcVec<LineSegment> segments;
    EXPECT_FALSE(tree.allocateSegments(segments));
    EXPECT_FALSE(tree.allocate(0));
    EXPECT_FALSE(tree.allocate(-3));
    qelVolume volume(qelVolumeConvex::kSphere);
    EXPECT_FALSE(tree.setVolume(0, &volume, true));
    ASSERT_TRUE(tree.allocate(2));
    EXPECT_EQ(tree.volumes.length(), 2);
    EXPECT_EQ(tree.crossings.capacity(), 5);
    EXPECT_FALSE(tree.setVolume(2, &volume, true));
    EXPECT_FALSE(tree.setVolume(-1, &volume, true));
    EXPECT_FALSE(tree.setVolume(0, nullptr, true));
    EXPECT_TRUE(tree.setVolume(1, &volume, true));
    EXPECT_TRUE(volume.vacuumFlag);
    EXPECT_TRUE(tree.allocateSegments(segments));
    EXPECT_EQ(segments.length(), 5);
    EXPECT_EQ(segments.capacity(), 5);
}

TEST(RegionTree, SetVolumeFillsTheBoundingBox) {
    Specimen s;
    s.addSphere({1, 2, 3}, 2);
    s.addCylinder({0, 0, 0}, {0, 0, 1}, -1, 1);  // no bounding box: corners stay
    s.volumes[1]->boundingBoxMax = {7, 7, 7};
    s.build();
    EXPECT_EQ(s.volumes[0]->boundingBoxMin, (stcPoint{-1, 0, 1}));
    EXPECT_EQ(s.volumes[0]->boundingBoxMax, (stcPoint{3, 4, 5}));
    EXPECT_EQ(s.volumes[1]->boundingBoxMax, (stcPoint{7, 7, 7}));
}

TEST(RegionTree, OneRegion) {
    Specimen s;
    s.addBox({-10, -10, 0}, {10, 10, 20});
    EXPECT_TRUE(s.build());
    EXPECT_EQ(s.volumes[0]->parent, nullptr);
    EXPECT_TRUE(s.volumes[0]->descendants.empty());
    EXPECT_EQ(s.volumes[0]->regionIndex, 0);
    EXPECT_EQ(s.volumes[0]->volumeValue, 8000.0);
    EXPECT_EQ(s.volumes[0]->boundingSphere.centre, (stcPoint{0, 0, 10}));
    expectSegments(s, s.intersect({0, 0, 5}, {0, 0, 1}), {{0, 0.0, 15.0}});
    EXPECT_EQ(s.segments[0].entryPoint, (stcPoint{0, 0, 5}));
    EXPECT_EQ(s.segments[0].exitPoint, (stcPoint{0, 0, 20}));
    // A line that misses: no segment.
    EXPECT_EQ(s.intersect({0, 0, -5}, {1, 0, 0}), 0);
    EXPECT_EQ(s.segments.length(), 0);
}

// Region 0 a large box, region 1 a sphere in it, region 2 a sphere in region 1.
TEST(RegionTree, NestedSpheres) {
    Specimen s;
    s.addBox({-100, -100, 0}, {100, 100, 200});
    s.addSphere({0, 0, 50}, 20);
    s.addSphere({0, 0, 58}, 5);
    EXPECT_TRUE(s.build());
    EXPECT_EQ(s.volumes[1]->parent, s.volumes[0].get());
    EXPECT_EQ(s.volumes[2]->parent, s.volumes[1].get());
    ASSERT_EQ(s.volumes[0]->descendants.length(), 2);
    EXPECT_EQ(s.volumes[0]->descendants[0], s.volumes[1].get());
    EXPECT_EQ(s.volumes[0]->descendants[1], s.volumes[2].get());
    ASSERT_EQ(s.volumes[1]->descendants.length(), 1);
    EXPECT_TRUE(s.volumes[2]->descendants.empty());

    // Along x through region 1 only: the crossings and the three segments.
    const int n = s.intersect({-50, 0, 50}, {1, 0, 0});
    ASSERT_EQ(s.tree.crossings.length(), 4);
    const LineCrossing expectedCrossings[] = {{0, 1}, {30, 2}, {70, ~1}, {150, ~0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(s.tree.crossings[i].distance, expectedCrossings[i].distance);
        EXPECT_EQ(s.tree.crossings[i].signedIndex, expectedCrossings[i].signedIndex);
    }
    expectSegments(s, n, {{0, 0, 30}, {1, 30, 70}, {0, 70, 150}});
    EXPECT_EQ(s.segments[1].entryPoint, (stcPoint{-20, 0, 50}));
    EXPECT_EQ(s.segments[1].exitPoint, (stcPoint{20, 0, 50}));

    // Down the z axis through both spheres.
    expectSegments(s, s.intersect({0, 0, 10}, {0, 0, 1}),
                   {{0, 0, 20}, {1, 20, 43}, {2, 43, 53}, {1, 53, 60}, {0, 60, 190}});
}

// A line tangent to a nested volume touches it in one point and passes no length of it.
TEST(RegionTree, TangentLinesPassNoLengthOfTheVolume) {
    Specimen s;
    s.addBox({-100, -100, 0}, {100, 100, 200});
    s.addSphere({0, 0, 50}, 20);
    s.addCylinder({0, 50, 40}, {0, 0, 1}, 20, 5);
    s.addBox({50, 50, 50}, {60, 60, 60});
    s.build();
    expectSegments(s, s.intersect({-50, 20, 50}, {1, 0, 0}), {{0, 0, 150}});  // sphere
    expectSegments(s, s.intersect({-50, 45, 50}, {1, 0, 0}), {{0, 0, 150}});  // cylinder mantle
    expectSegments(s, s.intersect({40, 60, 60}, {1, -1, 0}), {{0, 0, 60 * std::sqrt(2.0)}});  // box corner
}

// Two boxes sharing a face: the exit of the first and the entry of the second form one group, and no
// zero-length segment lies between them.
TEST(RegionTree, BoxesSharingAFace) {
    Specimen s;
    s.addBox({-100, -100, 0}, {100, 100, 200});
    s.addBox({-20, -10, 10}, {0, 10, 30});
    s.addBox({0, -10, 10}, {30, 10, 30});
    EXPECT_TRUE(s.build());
    EXPECT_EQ(s.volumes[1]->parent, s.volumes[0].get());
    EXPECT_EQ(s.volumes[2]->parent, s.volumes[0].get());
    expectSegments(s, s.intersect({-50, 0, 20}, {1, 0, 0}),
                   {{0, 0, 30}, {1, 30, 50}, {2, 50, 80}, {0, 80, 150}});
    expectSegments(s, s.intersect({50, 0, 20}, {-1, 0, 0}),
                   {{0, 0, 20}, {2, 20, 50}, {1, 50, 70}, {0, 70, 150}});
}

TEST(RegionTree, LineStartingInsideANestedRegion) {
    Specimen s;
    s.addBox({-100, -100, 0}, {100, 100, 200});
    s.addSphere({0, 0, 50}, 20);
    s.build();
    // The group at distance 0 holds both entries; the segment starts in the inner region.
    expectSegments(s, s.intersect({0, 0, 50}, {1, 0, 0}), {{1, 0, 20}, {0, 20, 100}});
    EXPECT_EQ(s.segments[0].entryPoint, (stcPoint{0, 0, 50}));
}

// A line that starts exactly on a nested volume's boundary and moves outward is not in that volume.
TEST(RegionTree, LineLeavingANestedBoundaryBelongsToTheParent) {
    Specimen s;
    s.addBox({-100, -100, 0}, {100, 100, 200});
    s.addSphere({0, 0, 50}, 20);
    s.addBox({10, 10, 100}, {20, 20, 120});
    s.build();
    expectSegments(s, s.intersect({20, 0, 50}, {1, 0, 0}), {{0, 0, 80}});
    expectSegments(s, s.intersect({20, 15, 110}, {1, 0, 0}), {{0, 0, 80}});
    // Inward from the same points the nested volume comes first.
    expectSegments(s, s.intersect({20, 0, 50}, {-1, 0, 0}), {{1, 0, 40}, {0, 40, 120}});
    expectSegments(s, s.intersect({20, 15, 110}, {-1, 0, 0}), {{2, 0, 10}, {0, 10, 120}});
}

// The transport asks these on every step: they must not allocate.
TEST(RegionTree, QueriesAllocateNothing) {
    Specimen s;
    s.addBox({-100, -100, 0}, {100, 100, 200});
    s.addSphere({0, 0, 50}, 20);
    s.addCylinder({50, 0, 40}, {0.6, 0, 0.8}, 20, 5);
    s.addBox({-60, -10, 30}, {-40, 10, 70});
    s.build();
    const long before = allocationCount();
    int total = 0;
    for (int i = 0; i < 50; ++i) {
        total += s.intersect({-90.0 + i, 0.5 * i, 50}, {1, 0.01 * i, 0.2});
        total += s.tree.countCrossedVolumes(stcLine({-50, 0, 50}, {1, 0, 0}, i), s.volumes[0]->descendants);
        total += s.findRegion({-90.0 + 3 * i, 0, 50});
        LineSegment voxel;
        total +=
            stcBox({0, 0, 0}, {1, 1, 1}).intersectLine(stcLine({-1, 0.5, 0.01 * i}, {1, 0, 0}, 1.5), voxel);
    }
    EXPECT_EQ(allocationCount(), before);
    EXPECT_GT(total, 0);
}

TEST(RegionTree, CountCrossedVolumes) {
    Specimen s;
    s.addBox({-100, -100, 0}, {100, 100, 200});
    s.addSphere({0, 0, 50}, 20);
    s.addCylinder({50, 0, 40}, {0, 0, 1}, 20, 5);
    s.build();
    const stcVec<qelVolume*>& children = s.volumes[0]->descendants;
    EXPECT_EQ(s.tree.countCrossedVolumes(stcLine({-50, 0, 50}, {1, 0, 0}, 25), children), 0);
    EXPECT_EQ(s.tree.countCrossedVolumes(stcLine({-50, 0, 50}, {1, 0, 0}, 35), children), 1);
    EXPECT_EQ(s.tree.countCrossedVolumes(stcLine({-50, 0, 50}, {1, 0, 0}, 100), children), 2);
    EXPECT_EQ(s.tree.countCrossedVolumes(stcLine({-50, 0, 50}, {1, 0, 0}, 100), s.volumes[1]->descendants),
              0);
}

// A rebuild starts from scratch: a volume moved out of another loses that parent and the other its
// descendant.
TEST(RegionTree, RebuildForgetsOldLinks) {
    Specimen s;
    s.addBox({-100, -100, 0}, {100, 100, 200});
    s.addBox({-50, -50, 10}, {50, 50, 100});
    s.addSphere({0, 0, 50}, 10);
    s.build();
    EXPECT_EQ(s.volumes[2]->parent, s.volumes[1].get());
    EXPECT_EQ(s.volumes[1]->descendants.length(), 1);
    s.volumes[2]->getSphere()->centre = {0, 0, 150};
    EXPECT_TRUE(s.tree.buildRegionTree());
    EXPECT_EQ(s.volumes[2]->parent, s.volumes[0].get());
    EXPECT_TRUE(s.volumes[1]->descendants.empty());
    EXPECT_EQ(s.volumes[0]->descendants.length(), 2);
}

TEST(RegionTree, EqualVolumesNestInRegionOrder) {
    Specimen s;
    s.addBox({0, 0, 0}, {10, 10, 10});
    s.addBox({0, 0, 0}, {10, 10, 10});
    EXPECT_TRUE(s.build());
    EXPECT_EQ(s.volumes[0]->parent, nullptr);
    EXPECT_EQ(s.volumes[1]->parent, s.volumes[0].get());
}

// Two volumes that are not nested: two roots. The stretch between them lies in no region and no
// segment is made up for it.
TEST(RegionTree, TwoRootsLeaveAGap) {
    Specimen s;
    s.addBox({0, 0, 0}, {10, 10, 10});
    s.addBox({20, 0, 0}, {30, 10, 10});
    EXPECT_FALSE(s.build());
    expectSegments(s, s.intersect({5, 5, 5}, {1, 0, 0}), {{0, 0, 5}, {1, 15, 25}});
}

namespace {

using geometry_test::randomDirection;
using geometry_test::uniform;

// Fills `room` (an axis-aligned box inside `parent`) with up to two disjoint children of random kinds,
// recursively; every child lies inside its parent and apart from its siblings.
void addChildren(Specimen& s, std::mt19937_64& rng, const stcBox& room, qelVolume* parent, int depth,
                 std::vector<qelVolume*>& parents) {
    if (depth == 0) return;
    const stcPoint size = room.max - room.min;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    for (int half = 0; half < 2; ++half) {
        if (rng() % 4 == 0) continue;
        stcBox sub = room;
        double& low = axis == 0 ? sub.min.x : (axis == 1 ? sub.min.y : sub.min.z);
        double& high = axis == 0 ? sub.max.x : (axis == 1 ? sub.max.y : sub.max.z);
        const double middle = 0.5 * (low + high);
        (half == 0 ? high : low) = middle;
        // Shrink the sub-room a little so that siblings and parent never touch.
        const stcPoint margin = 0.05 * (sub.max - sub.min);
        sub = stcBox(sub.min + margin, sub.max - margin);
        const stcPoint centre = sub.getCenter();
        const stcPoint half_ = 0.5 * (sub.max - sub.min);
        const double inscribed = std::fmin(half_.x, std::fmin(half_.y, half_.z));
        stcBox inner;  // the room for this child's own children
        const int kind = static_cast<int>(rng() % 3);
        if (kind == 0) {
            const double r = uniform(rng, 0.5, 1.0) * inscribed;
            s.addSphere(centre, r);
            const double c = 0.9 * r / std::sqrt(3.0);
            inner = stcBox(centre - stcPoint{c, c, c}, centre + stcPoint{c, c, c});
        } else if (kind == 1) {
            const stcPoint shrink = uniform(rng, 0.0, 0.3) * half_;
            inner = stcBox(sub.min + shrink, sub.max - shrink);
            s.addBox(inner.min, inner.max);
            const stcPoint m = 0.05 * (inner.max - inner.min);
            inner = stcBox(inner.min + m, inner.max - m);
        } else {
            // A cylinder of random tilt, scaled down until its bounding box fits the sub-room.
            const stcPoint u = rng() % 2 ? stcPoint{0, 0, 1} : randomDirection(rng);
            double h = 1.6 * inscribed, r = 0.5 * inscribed;
            for (int shrink = 0; shrink < 100; ++shrink) {
                const stcCylinder c(centre - (h / 2) * u, u, h, r);
                stcPoint bl, bh;
                c.getBoundingBox(bl, bh);
                if (isPointInBox(bl, sub.min, sub.max) && isPointInBox(bh, sub.min, sub.max)) break;
                h *= 0.9;
                r *= 0.9;
            }
            s.addCylinder(centre - (h / 2) * u, u, h, r);
            const double c = 0.9 * std::fmin(r, h / 2) / std::sqrt(3.0);
            inner = stcBox(centre - stcPoint{c, c, c}, centre + stcPoint{c, c, c});
        }
        qelVolume* child = s.volumes.back().get();
        parents.push_back(parent);
        addChildren(s, rng, inner, child, depth - 1, parents);
    }
}

}  // namespace

// Random properly nested specimens of spheres, boxes and cylinders, and random lines: the tree finds
// the nesting it was built with; the segments follow one another without gaps, each lies in the
// region that findRegion gives for its middle, and the region changes at every segment boundary.
TEST(RegionTree, RandomNestedSpecimens) {
    std::mt19937_64 rng(5);
    int segmentsSeen = 0;
    for (int specimen = 0; specimen < 60; ++specimen) {
        SCOPED_TRACE("specimen " + std::to_string(specimen));
        Specimen s;
        std::vector<qelVolume*> parents{nullptr};
        s.addBox({-100, -100, 0}, {100, 100, 200});
        addChildren(s, rng, stcBox({-95, -95, 5}, {95, 95, 195}), s.volumes[0].get(), 3, parents);
        ASSERT_TRUE(s.build());
        for (size_t i = 0; i < s.volumes.size(); ++i) EXPECT_EQ(s.volumes[i]->parent, parents[i]) << i;

        for (int k = 0; k < 40; ++k) {
            SCOPED_TRACE("line " + std::to_string(k));
            const stcPoint origin = geometry_test::randomPoint(rng, -99, 99) + stcPoint{0, 0, 100};
            // Every other line is aimed at a nested volume's centre.
            const size_t target = s.volumes.size() > 1 ? 1 + rng() % (s.volumes.size() - 1) : 0;
            stcPoint direction =
                k % 2 || target == 0 ? randomDirection(rng) : s.volumes[target]->getCenter() - origin;
            direction.normalize();
            const int n = s.intersect(origin, direction);
            ASSERT_GE(n, 1);
            segmentsSeen += n;
            EXPECT_EQ(s.segments[0].entryDistance, 0.0);
            EXPECT_EQ(s.segments[0].entryPoint, origin);
            for (int i = 0; i < n; ++i) {
                const LineSegment& seg = s.segments[i];
                EXPECT_LE(seg.entryDistance, seg.exitDistance);
                if (i + 1 < n) {
                    EXPECT_EQ(seg.exitDistance, s.segments[i + 1].entryDistance) << i;
                    EXPECT_LT(geometry_test::distance(seg.exitPoint, s.segments[i + 1].entryPoint), 1e-9)
                        << i;
                    EXPECT_NE(seg.regionIndex, s.segments[i + 1].regionIndex) << i;
                }
                const double length = seg.exitDistance - seg.entryDistance;
                if (length > 1e-7) {
                    const stcPoint middle = origin + (seg.entryDistance + 0.5 * length) * direction;
                    EXPECT_EQ(s.findRegion(middle), seg.regionIndex) << i;
                    const stcPoint beyond = origin + (seg.exitDistance + 1e-7) * direction;
                    const int next = i + 1 < n ? s.segments[i + 1].regionIndex : -1;
                    EXPECT_EQ(s.findRegion(beyond), next) << i;
                }
            }
        }
    }
    EXPECT_GT(segmentsSeen, 5000);
}
