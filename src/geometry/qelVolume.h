#pragma once
#include <cstdint>

#include "geometry/qelVolumeConvex.h"
#include "geometry/stcSphere.h"
#include "geometry/stcVec.h"

// A region's volume: the shape holder plus what the region tree keeps per volume (its place in the
// containment tree, and the crossings of the last line the tree tested against it).
class qelVolume : public qelVolumeConvex {
  public:
    std::int32_t regionIndex = -1;   // set by the region tree to the volume's position in it
    bool vacuumFlag = false;         // the region has no atoms; stored for the caller, not read here
    double volumeValue = 0.0;        // cubic angstrom, cached by the region tree
    stcSphere boundingSphere;        // quick line test of the region tree
    stcVec<qelVolume*> descendants;  // every volume below this one, in region order; not owned
    qelVolume* parent = nullptr;     // the smallest volume containing this one; null for a root

    // Crossings of the last line tested by the region tree.
    std::int32_t crossingCount = 0;
    double entryDistance = -1.0;  // 0 when the line starts inside
    double exitDistance = -1.0;
    stcPoint entryPoint;  // the line's origin when it starts inside
    stcPoint exitPoint;

    qelVolume() = default;
    explicit qelVolume(int kind);

    // createVolume, then the bounding sphere from the new shape.
    bool setVolumeType(int kind);
    // setVolumeType, then the extent of a whole specimen; the bounding sphere is left for the tree.
    bool setDefaultVolume(int kind);
    // The region index of the deepest volume that contains the point, searching `list` (normally this
    // volume's own descendants); -1 when this volume does not contain the point.
    int findRegion(const stcPoint& point, const stcVec<qelVolume*>& list) const;
};
