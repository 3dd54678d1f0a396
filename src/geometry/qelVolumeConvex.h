#pragma once
#include <cstdint>
#include <memory>

#include "geometry/stcBox.h"
#include "geometry/stcCylinder.h"
#include "geometry/stcSphere.h"
#include "geometry/stcVolumeConvex.h"

// Holds one convex shape chosen at run time by its kind number and answers every volume query by
// forwarding to it. Without a shape the queries answer false, 0 or the origin.
class qelVolumeConvex : public stcVolumeConvex {
  public:
    static constexpr std::int32_t kNoShape = -1;
    static constexpr std::int32_t kSphere = 0;
    static constexpr std::int32_t kBox = 1;
    static constexpr std::int32_t kCylinder = 2;

    // Filled by RegionTree::setVolume from getBoundingBox.
    stcPoint boundingBoxMin;
    stcPoint boundingBoxMax;

    qelVolumeConvex() = default;
    explicit qelVolumeConvex(int kind);
    // The holder owns its shape; a copy is made explicitly with copy().
    qelVolumeConvex(const qelVolumeConvex&) = delete;
    qelVolumeConvex& operator=(const qelVolumeConvex&) = delete;
    ~qelVolumeConvex() override = default;

    // Replaces the shape by a default one of the kind (0 sphere of radius 0 at the origin, 1 unit box
    // at the origin, 2 cylinder of height -1 and radius 1 along (1, 1, 1)). Any other kind: false and
    // nothing changes. A failed allocation leaves the holder empty and returns false.
    bool createVolume(int kind);
    // Deletes the shape; the holder is empty and its bounding box corners are zero.
    void deleteVolume();
    // Gives the shape the extent of a whole specimen: the half-space z >= 0 for all practical purposes.
    bool setDefaultExtents();
    // Makes this holder's shape equal to the other's (an empty other empties this one). The bounding box
    // corners are not copied.
    bool copy(const qelVolumeConvex& other);
    // True when the inner holder's shape lies wholly inside this one's; false when either is empty.
    bool containsVolume(const qelVolumeConvex& inner) const;

    std::int32_t getKind() const { return kind; }
    const stcVolumeConvex* getShape() const { return shape.get(); }
    // The shape when it is of that kind, else null.
    stcSphere* getSphere() { return kind == kSphere ? static_cast<stcSphere*>(shape.get()) : nullptr; }
    stcBox* getBox() { return kind == kBox ? static_cast<stcBox*>(shape.get()) : nullptr; }
    stcCylinder* getCylinder() {
        return kind == kCylinder ? static_cast<stcCylinder*>(shape.get()) : nullptr;
    }
    const stcSphere* getSphere() const { return const_cast<qelVolumeConvex*>(this)->getSphere(); }
    const stcBox* getBox() const { return const_cast<qelVolumeConvex*>(this)->getBox(); }
    const stcCylinder* getCylinder() const { return const_cast<qelVolumeConvex*>(this)->getCylinder(); }

    bool containsLine(const stcLine& line) const override;
    bool containsPoint(const stcPoint& p) const override;
    bool intersectsPlane(const stcPlane& plane) const override;
    bool intersectsLine(const stcLine& line) const override;
    int intersectLine(const stcLine& line, LineSegment& segment) const override;
    int computeLineIntersections(const stcLine& line, double distances[2], stcPoint points[2]) const override;
    bool getBoundingBox(stcPoint& min, stcPoint& max) const override;
    double getBoundingRadius() const override;
    stcPoint getCenter() const override;
    double getSurfaceArea() const override;
    double getVolume() const override;

  private:
    // kind is kNoShape exactly when shape is null, and otherwise names shape's class.
    std::int32_t kind = kNoShape;
    std::unique_ptr<stcVolumeConvex> shape;
};
