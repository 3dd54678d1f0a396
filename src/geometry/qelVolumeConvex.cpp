/*
 * Implements the run-time shape holder. createVolume builds a default sphere, box or cylinder
 * chosen by kind number, copy reproduces another holder's shape, and every geometric query
 * forwards to the held shape. The kind field and the owned pointer are changed together, so that
 * getSphere, getBox and getCylinder can cast by kind alone. Containment between two holders is
 * decided by the pair of kinds, which picks one of the VolumeContainment tests.
 */
#include "geometry/qelVolumeConvex.h"

#include <new>

#include "geometry/VolumeContainment.h"

namespace {

// Nothrow allocation turns an out-of-memory failure into a null pointer, which createVolume
// reports as false; an unknown kind also gives null.
std::unique_ptr<stcVolumeConvex> makeDefaultShape(int kind) {
    switch (kind) {
        case qelVolumeConvex::kSphere:
            return std::unique_ptr<stcVolumeConvex>(new (std::nothrow) stcSphere());
        case qelVolumeConvex::kBox:
            return std::unique_ptr<stcVolumeConvex>(new (std::nothrow) stcBox());
        case qelVolumeConvex::kCylinder:
            return std::unique_ptr<stcVolumeConvex>(new (std::nothrow) stcCylinder());
        default:
            return nullptr;
    }
}

bool isShapeKind(int kind) {
    return kind == qelVolumeConvex::kSphere || kind == qelVolumeConvex::kBox ||
           kind == qelVolumeConvex::kCylinder;
}

}  // namespace

qelVolumeConvex::qelVolumeConvex(int kind) {
    createVolume(kind);
}

bool qelVolumeConvex::createVolume(int newKind) {
    // The kind is checked before deleteVolume, so an unknown kind leaves the old shape in place; a
    // failed allocation after the delete leaves the holder empty with kind kNoShape.
    if (!isShapeKind(newKind)) return false;
    deleteVolume();
    shape = makeDefaultShape(newKind);
    if (!shape) return false;
    // The kind is set only once the shape exists, keeping kind == kNoShape exactly when shape is
    // null.
    kind = newKind;
    return true;
}

void qelVolumeConvex::deleteVolume() {
    shape.reset();
    kind = kNoShape;
    boundingBoxMin = stcPoint{};
    boundingBoxMax = stcPoint{};
}

bool qelVolumeConvex::setDefaultExtents() {
    // The sphere centred at z = kExtent with radius kExtent spans z from 0 to 2 kExtent, as the
    // box does, so both start at the entry surface z = 0.
    constexpr double kExtent = 1e10;
    if (stcSphere* sphere = getSphere()) {
        sphere->centre = {0.0, 0.0, kExtent};
        sphere->radius = kExtent;
    } else if (stcBox* box = getBox()) {
        box->min = {-kExtent, -kExtent, 0.0};
        box->max = {kExtent, kExtent, 2.0 * kExtent};
    } else if (stcCylinder* cylinder = getCylinder()) {
        // From the entry surface z = 0 down, like the box.
        cylinder->set({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 2.0 * kExtent);
        cylinder->radius = kExtent;
    } else {
        // An empty holder has no shape to size.
        return false;
    }
    return true;
}

bool qelVolumeConvex::copy(const qelVolumeConvex& other) {
    // Copying an empty holder empties this one and counts as success, not failure.
    if (!isShapeKind(other.kind)) {
        deleteVolume();
        return true;
    }
    if (other.kind == kind) {
        // A self-copy always has equal kinds, so it is caught here before any shape is
        // overwritten.
        if (this == &other) return true;
        if (stcSphere* sphere = getSphere()) {
            *sphere = *other.getSphere();
        } else if (stcBox* box = getBox()) {
            *box = *other.getBox();
        } else if (stcCylinder* cylinder = getCylinder()) {
            cylinder->copy(*other.getCylinder());
            cylinder->radius = other.getCylinder()->radius;
        }
        return true;
    }
    // A different kind needs a new shape: the old one is deleted first, so a failed allocation
    // leaves this holder empty and returns false.
    deleteVolume();
    switch (other.kind) {
        case kSphere:
            shape.reset(new (std::nothrow) stcSphere(*other.getSphere()));
            break;
        case kBox:
            shape.reset(new (std::nothrow) stcBox(*other.getBox()));
            break;
        // Only kCylinder reaches here, because kinds without a shape returned above.
        default:
            shape.reset(new (std::nothrow) stcCylinder(*other.getCylinder()));
            break;
    }
    if (!shape) return false;
    kind = other.kind;
    return true;
}

bool qelVolumeConvex::containsVolume(const qelVolumeConvex& inner) const {
    if (!shape || !inner.shape) return false;
    // A box inside any outer shape has one general test. Otherwise the inner shape is a sphere or
    // a cylinder, since both holders have shapes, and the outer kind chooses the pairwise test.
    if (const stcBox* innerBox = inner.getBox()) return isBoxInVolume(*innerBox, *shape);
    switch (kind) {
        case kSphere:
            if (inner.kind == kSphere) return isSphereInSphere(*inner.getSphere(), *getSphere());
            return isCylinderInSphere(*inner.getCylinder(), *getSphere());
        case kBox:
            if (inner.kind == kSphere) return isSphereInBox(*inner.getSphere(), *getBox());
            return isCylinderInBox(*inner.getCylinder(), *getBox());
        case kCylinder:
            if (inner.kind == kSphere) return isSphereInCylinder(*inner.getSphere(), *getCylinder());
            return isCylinderInCylinder(*inner.getCylinder(), *getCylinder());
        default:
            return false;
    }
}

bool qelVolumeConvex::containsLine(const stcLine& line) const {
    return shape && shape->containsLine(line);
}

bool qelVolumeConvex::containsPoint(const stcPoint& p) const {
    return shape && shape->containsPoint(p);
}

bool qelVolumeConvex::intersectsPlane(const stcPlane& plane) const {
    return shape && shape->intersectsPlane(plane);
}

bool qelVolumeConvex::intersectsLine(const stcLine& line) const {
    return shape && shape->intersectsLine(line);
}

int qelVolumeConvex::intersectLine(const stcLine& line, LineSegment& segment) const {
    return shape ? shape->intersectLine(line, segment) : 0;
}

int qelVolumeConvex::computeLineIntersections(const stcLine& line, double distances[2],
                                              stcPoint points[2]) const {
    return shape ? shape->computeLineIntersections(line, distances, points) : 0;
}

bool qelVolumeConvex::getBoundingBox(stcPoint& min, stcPoint& max) const {
    return shape && shape->getBoundingBox(min, max);
}

// An empty holder gives radius 0 and the origin as centre, which qelVolume::setVolumeType stores
// into its bounding sphere even after a failed createVolume.
double qelVolumeConvex::getBoundingRadius() const {
    return shape ? shape->getBoundingRadius() : 0.0;
}

stcPoint qelVolumeConvex::getCenter() const {
    return shape ? shape->getCenter() : stcPoint{};
}

double qelVolumeConvex::getSurfaceArea() const {
    return shape ? shape->getSurfaceArea() : 0.0;
}

double qelVolumeConvex::getVolume() const {
    return shape ? shape->getVolume() : 0.0;
}
