/*
 * Exercises qelVolumeConvex, a holder that owns one convex shape chosen by a kind code, and
 * qelVolume, which also carries a region index, a parent, an entry distance, a bounding sphere and
 * a list of descendant volumes. The holder forwards each geometric query to its shape. When it
 * holds no shape it answers false, zero or the origin and leaves its output arguments as they
 * were. The FindRegion fixture builds a small nesting of volumes to check that the region found
 * for a point is the deepest one containing it, whatever the order of the descendant list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/qelVolume.h"

// createVolume rejects codes it does not know (3 and -1 here) and keeps the current shape with its
// values. A known code replaces the shape with a fresh default, so getBox returns null once the
// holder holds a sphere.
TEST(qelVolumeConvex, CreateVolumeRefusesUnknownKinds) {
    qelVolumeConvex holder(qelVolumeConvex::kBox);
    holder.getBox()->max = {3, 3, 3};
    EXPECT_FALSE(holder.createVolume(3));
    EXPECT_FALSE(holder.createVolume(-1));
    ASSERT_EQ(holder.getKind(), qelVolumeConvex::kBox);
    EXPECT_EQ(holder.getBox()->max, (stcPoint{3, 3, 3}));

    EXPECT_TRUE(holder.createVolume(qelVolumeConvex::kSphere));
    EXPECT_EQ(holder.getKind(), qelVolumeConvex::kSphere);
    EXPECT_EQ(holder.getBox(), nullptr);
    EXPECT_EQ(holder.getSphere()->radius, 0.0);
}

// An empty holder writes nothing into low, t or segment, so callers must check the result before
// reading those outputs.
TEST(qelVolumeConvex, EmptyHolderAnswersFalseZeroOrOrigin) {
    const qelVolumeConvex empty;
    EXPECT_EQ(empty.getKind(), qelVolumeConvex::kNoShape);
    EXPECT_EQ(empty.getShape(), nullptr);
    const stcLine line({0, 0, 0}, {0, 0, 1}, 1.0);
    EXPECT_FALSE(empty.containsPoint({0, 0, 0}));
    EXPECT_FALSE(empty.containsLine(line));
    EXPECT_FALSE(empty.intersectsLine(line));
    EXPECT_FALSE(empty.intersectsPlane(stcPlane()));
    stcPoint low{1, 2, 3}, high{4, 5, 6};
    EXPECT_FALSE(empty.getBoundingBox(low, high));
    EXPECT_EQ(low, (stcPoint{1, 2, 3}));
    double t[2] = {7, 7};
    stcPoint p[2];
    EXPECT_EQ(empty.computeLineIntersections(line, t, p), 0);
    EXPECT_EQ(t[0], 7.0);
    LineSegment segment;
    segment.entryDistance = 5;
    EXPECT_EQ(empty.intersectLine(line, segment), 0);
    EXPECT_EQ(segment.entryDistance, 5.0);
    EXPECT_EQ(empty.getVolume(), 0.0);
    EXPECT_EQ(empty.getSurfaceArea(), 0.0);
    EXPECT_EQ(empty.getBoundingRadius(), 0.0);
    EXPECT_EQ(empty.getCenter(), (stcPoint{0, 0, 0}));
}

// A sphere of radius 2 centred at z = 5: the line along +z from the origin meets it at distances 3
// and 7, and the volume is 4/3·π·2³.
TEST(qelVolumeConvex, ForwardsToTheShape) {
    qelVolumeConvex holder(qelVolumeConvex::kSphere);
    holder.getSphere()->centre = {0, 0, 5};
    holder.getSphere()->radius = 2;
    EXPECT_TRUE(holder.containsPoint({0, 0, 6.5}));
    double t[2];
    stcPoint p[2];
    EXPECT_EQ(holder.computeLineIntersections(stcLine({0, 0, 0}, {0, 0, 1}, -1), t, p), 2);
    EXPECT_DOUBLE_EQ(t[0], 3.0);
    EXPECT_DOUBLE_EQ(holder.getVolume(), 4.0 / 3.0 * 3.141592653589793 * 8.0);
}

// Copying a holder of another kind builds a new, separate shape. Copying one of the same kind
// writes the values into the existing shape, so pointers to it stay valid. Copying an empty holder
// empties the target.
TEST(qelVolumeConvex, CopyReplacesOrEmpties) {
    qelVolumeConvex sphere(qelVolumeConvex::kSphere);
    sphere.getSphere()->centre = {1, 2, 3};
    sphere.getSphere()->radius = 4;
    qelVolumeConvex target(qelVolumeConvex::kBox);
    target.boundingBoxMax = {9, 9, 9};
    EXPECT_TRUE(target.copy(sphere));
    ASSERT_EQ(target.getKind(), qelVolumeConvex::kSphere);
    EXPECT_EQ(target.getSphere()->centre, (stcPoint{1, 2, 3}));
    EXPECT_EQ(target.getSphere()->radius, 4.0);
    EXPECT_NE(target.getShape(), sphere.getShape());

    sphere.getSphere()->radius = 5;  // same kind: parameters copied into the existing shape
    const stcVolumeConvex* before = target.getShape();
    EXPECT_TRUE(target.copy(sphere));
    EXPECT_EQ(target.getShape(), before);
    EXPECT_EQ(target.getSphere()->radius, 5.0);

    qelVolumeConvex cylinder(qelVolumeConvex::kCylinder);
    cylinder.getCylinder()->set({1, 1, 1}, {0, 1, 0}, 7);
    cylinder.getCylinder()->radius = 0.5;
    qelVolumeConvex other(qelVolumeConvex::kCylinder);
    EXPECT_TRUE(other.copy(cylinder));
    EXPECT_EQ(other.getCylinder()->origin, (stcPoint{1, 1, 1}));
    EXPECT_EQ(other.getCylinder()->length, 7.0);
    EXPECT_EQ(other.getCylinder()->radius, 0.5);

    const qelVolumeConvex empty;
    EXPECT_TRUE(target.copy(empty));
    EXPECT_EQ(target.getKind(), qelVolumeConvex::kNoShape);
    EXPECT_EQ(target.getShape(), nullptr);
}

TEST(qelVolume, DefaultShapesAndExtents) {
    const qelVolume cylinder(qelVolumeConvex::kCylinder);
    stcPoint low, high;
    EXPECT_FALSE(cylinder.getBoundingBox(low, high));  // height -1
    // The default cylinder's bounding sphere has a radius of √1.25, both through the getter and in
    // the stored field.
    EXPECT_DOUBLE_EQ(cylinder.getBoundingRadius(), std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(cylinder.boundingSphere.radius, std::sqrt(1.25));
    EXPECT_EQ(cylinder.regionIndex, -1);
    EXPECT_EQ(cylinder.parent, nullptr);
    EXPECT_EQ(cylinder.entryDistance, -1.0);

    qelVolume box;
    // setDefaultVolume fills z ≥ 0 with shapes far larger than any specimen: a box spanning ±1e10
    // from z = 0 to 2e10, and a sphere of radius 1e10 that touches z = 0 from above.
    EXPECT_TRUE(box.setDefaultVolume(qelVolumeConvex::kBox));
    EXPECT_EQ(box.getBox()->min, (stcPoint{-1e10, -1e10, 0}));
    EXPECT_EQ(box.getBox()->max, (stcPoint{1e10, 1e10, 2e10}));
    // The bounding sphere still describes the default unit box until the tree is built.
    EXPECT_EQ(box.boundingSphere.centre, (stcPoint{0.5, 0.5, 0.5}));
    EXPECT_DOUBLE_EQ(box.boundingSphere.radius, std::sqrt(0.75));

    qelVolume sphere;
    EXPECT_TRUE(sphere.setDefaultVolume(qelVolumeConvex::kSphere));
    EXPECT_EQ(sphere.getSphere()->centre, (stcPoint{0, 0, 1e10}));
    EXPECT_EQ(sphere.getSphere()->radius, 1e10);

    // Like the other two, the default cylinder fills the space below the entry surface.
    qelVolume specimenCylinder;
    EXPECT_TRUE(specimenCylinder.setDefaultVolume(qelVolumeConvex::kCylinder));
    EXPECT_TRUE(specimenCylinder.containsPoint({0, 0, 1}));
    EXPECT_TRUE(specimenCylinder.containsPoint({1e9, -1e9, 1e10}));
    EXPECT_FALSE(specimenCylinder.containsPoint({0, 0, -1}));

    // An unknown kind (7) is refused and the existing shape is kept.
    EXPECT_FALSE(sphere.setDefaultVolume(7));
    EXPECT_EQ(sphere.getKind(), qelVolumeConvex::kSphere);
}

// Region 0: a box; inside it region 2, a box, holding region 1, a sphere; region 3, a sphere beside.
class FindRegion : public ::testing::Test {
  protected:
    // The box lists the sphere as its only descendant, while listInOrder decides which volumes the
    // specimen lists directly. Listing the sphere there as well checks that the most deeply nested
    // match wins.
    void SetUp() override {
        specimen.getBox()->min = {-100, -100, 0};
        specimen.getBox()->max = {100, 100, 200};
        specimen.regionIndex = 0;
        box.getBox()->min = {0, 0, 10};
        box.getBox()->max = {50, 50, 60};
        box.regionIndex = 2;
        sphere.getSphere()->centre = {25, 25, 35};
        sphere.getSphere()->radius = 10;
        sphere.regionIndex = 1;
        side.getSphere()->centre = {-50, -50, 50};
        side.getSphere()->radius = 20;
        side.regionIndex = 3;
        box.descendants.allocate(1, 1);
        box.descendants[0] = &sphere;
    }
    // Fills the specimen's three descendant slots in the given order, replacing whatever order was
    // set before.
    void listInOrder(qelVolume* a, qelVolume* b, qelVolume* c) {
        specimen.descendants.allocate(3, 3);
        specimen.descendants[0] = a;
        specimen.descendants[1] = b;
        specimen.descendants[2] = c;
    }
    qelVolume specimen{qelVolumeConvex::kBox}, box{qelVolumeConvex::kBox}, sphere{qelVolumeConvex::kSphere},
        side{qelVolumeConvex::kSphere};
};

TEST_F(FindRegion, DeepestVolumeWhateverTheListOrder) {
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        if (order == 0)
            listInOrder(&sphere, &box, &side);
        else
            listInOrder(&box, &sphere, &side);
        // The sphere's centre lies inside the box too, yet it must give region 1 whether the
        // sphere or the box comes first in the list.
        EXPECT_EQ(specimen.findRegion({25, 25, 35}, specimen.descendants), 1);
        EXPECT_EQ(specimen.findRegion({1, 1, 11}, specimen.descendants), 2);
        EXPECT_EQ(specimen.findRegion({-50, -50, 60}, specimen.descendants), 3);
        // A point inside the specimen only gives 0, and a point below z = 0, outside every volume,
        // gives -1.
        EXPECT_EQ(specimen.findRegion({90, -90, 150}, specimen.descendants), 0);
        EXPECT_EQ(specimen.findRegion({0, 0, -1}, specimen.descendants), -1);
    }
}
