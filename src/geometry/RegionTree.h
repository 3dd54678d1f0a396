#pragma once
#include "geometry/LineCrossing.h"
#include "geometry/LineSegment.h"
#include "geometry/qelVolume.h"
#include "geometry/stcLine.h"
#include "geometry/stcVec.h"

// The containment tree of the region volumes, built once per run, and the two per-step questions of
// the transport: which regions a line passes through, in order, and whether a step meets a nested
// volume. The crossing data of the line in hand live in the volumes themselves, so one tree serves one
// thread at a time. Queries allocate nothing: every array is sized at set-up.
class RegionTree {
  public:
    stcVec<qelVolume*> volumes;  // at index = region index; the volumes are not owned
    stcVec<LineCrossing>
        crossings;  // capacity 2n + 1: the size ordering while building, then the last line's

    RegionTree() = default;
    RegionTree(const RegionTree&) = delete;
    RegionTree& operator=(const RegionTree&) = delete;

    // Room for n volumes (all null) and their crossings; false for n <= 0.
    bool allocate(int n);
    // Places a region's volume and fills its bounding box; false for a bad index, a null volume or an
    // unallocated tree.
    bool setVolume(int index, qelVolume* volume, bool vacuum);
    // Orders the volumes into the containment tree: every volume's parent is the smallest volume that
    // contains it, its descendants all volumes below it. True when exactly one volume is a root.
    bool buildRegionTree();
    // Sizes a segment list for the lines of this tree (2n + 1 cleared records); false without volumes.
    bool allocateSegments(stcVec<LineSegment>& segments) const;
    // The ordered stretches of the unbounded line from `origin` along `direction` through the regions,
    // from the first entry (distance 0 when the origin lies inside) until the line leaves the last
    // volume. Returns the number of segments, which is also the list's length. `fallback` fills the
    // unused first record when the line crosses no volume; `currentRegion` is not needed.
    int intersectLineWithRegions(const qelVolume* fallback, int currentRegion, const stcPoint& origin,
                                 const stcPoint& direction, stcVec<LineSegment>& segments);
    // The number of volumes in `list` that the line crosses at least once.
    int countCrossedVolumes(const stcLine& line, const stcVec<qelVolume*>& list) const;
    // Every volume's crossings with the line; returns the number of volumes crossed.
    int computeCrossings(const stcLine& line);

  private:
    void fillCrossingList();
    void cancelTouchingPairs();
    int buildSegments(stcVec<LineSegment>& segments) const;
    const qelVolume* volumeOf(const LineCrossing& crossing) const;
    int chooseGroupStart(int pos, int& next) const;
    int chooseGroupEnd(int next, int a) const;
};
