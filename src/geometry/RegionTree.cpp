#include "geometry/RegionTree.h"

#include <algorithm>
#include <limits>

#include "DebugLog.h"

namespace {

// Marks a crossing removed from the list; no region has this signed index.
constexpr std::int32_t kRemoved = std::numeric_limits<std::int32_t>::min();

// Crossings at the same distance keep the order in which fillCrossingList appended them (region
// order, entry before exit), so that the choices within a group never depend on the sort.
bool comesBefore(const LineCrossing& a, const LineCrossing& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    const int keyA = 2 * a.regionIndex() + (a.isEntry() ? 0 : 1);
    const int keyB = 2 * b.regionIndex() + (b.isEntry() ? 0 : 1);
    return keyA < keyB;
}

// Whether `volume` lies below `ancestor`, following parents from the volume's own parent. The walk is
// bounded by the number of volumes so that a broken chain cannot loop.
bool isBelow(const qelVolume* volume, const qelVolume* ancestor, int volumeCount) {
    const qelVolume* v = volume->parent;
    for (int steps = 0; v != nullptr && steps < volumeCount; ++steps, v = v->parent)
        if (v == ancestor) return true;
    return false;
}

}  // namespace

bool RegionTree::allocate(int n) {
    if (n <= 0) return false;
    volumes.allocate(n, n);
    crossings.allocate(2 * n + 1, 2 * n + 1);
    return true;
}

bool RegionTree::setVolume(int index, qelVolume* volume, bool vacuum) {
    if (volumes.length() == 0 || index < 0 || index >= volumes.length() || volume == nullptr) return false;
    volume->vacuumFlag = vacuum;
    volumes[index] = volume;
    volume->getBoundingBox(volume->boundingBoxMin, volume->boundingBoxMax);
    return true;
}

bool RegionTree::buildRegionTree() {
    const int n = volumes.length();
    if (n == 0 || crossings.capacity() < n) return false;
    // A rebuild must not keep links to volumes that were deleted or moved since the last one.
    for (qelVolume* v : volumes) {
        if (v == nullptr) continue;
        v->parent = nullptr;
        v->descendants.clear();
    }

    int placed = 0;
    for (int i = 0; i < n; ++i) {
        qelVolume* v = volumes[i];
        if (v == nullptr) continue;
        v->regionIndex = i;
        v->volumeValue = v->getVolume();
        v->boundingSphere = stcSphere(v->getCenter(), v->getBoundingRadius());
        crossings[placed++] = LineCrossing{v->volumeValue, i};
    }
    crossings.setLength(placed);
    // Largest first; among equal volumes the lower region index first, so that of two identical
    // volumes the earlier region becomes the parent.
    std::sort(crossings.begin(), crossings.end(), [](const LineCrossing& a, const LineCrossing& b) {
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.signedIndex < b.signedIndex;
    });

    // Later (smaller) containing volumes overwrite earlier ones: each volume ends with the smallest
    // volume that contains it.
    for (int a = 0; a < placed; ++a) {
        qelVolume* outer = volumes[crossings[a].signedIndex];
        for (int b = a + 1; b < placed; ++b) {
            qelVolume* inner = volumes[crossings[b].signedIndex];
            if (outer->containsVolume(*inner)) inner->parent = outer;
        }
    }

    int roots = 0;
    for (qelVolume* ancestor : volumes) {
        if (ancestor == nullptr) continue;
        if (ancestor->parent == nullptr) ++roots;
        int m = 0;
        for (const qelVolume* v : volumes)
            if (v != nullptr && isBelow(v, ancestor, n)) ++m;
        if (m == 0) continue;
        if (!ancestor->descendants.allocate(m, m)) {
            LOG_ERROR("RegionTree::buildRegionTree")
                << "Cannot allocate the list of nested volumes of region " << ancestor->regionIndex;
            continue;
        }
        int k = 0;
        for (qelVolume* v : volumes)
            if (v != nullptr && isBelow(v, ancestor, n)) ancestor->descendants[k++] = v;
    }
    return roots == 1;
}

bool RegionTree::allocateSegments(stcVec<LineSegment>& segments) const {
    if (volumes.length() == 0) return false;
    const int n = 2 * volumes.length() + 1;
    return segments.allocate(n, n);
}

int RegionTree::computeCrossings(const stcLine& line) {
    const int n = volumes.length();
    int crossed = 0;
    for (qelVolume* v : volumes) {
        if (v == nullptr) continue;
        v->crossingCount = 0;
        v->entryDistance = 0.0;
        v->exitDistance = 0.0;
        v->entryPoint = stcPoint{};
        v->exitPoint = stcPoint{};
        if (n > 1 && v->getKind() != qelVolumeConvex::kSphere &&
            !sphereIntersectsLine(v->boundingSphere.centre, v->boundingSphere.radius, line.origin,
                                  line.direction, line.length))
            continue;
        double t[2];
        stcPoint p[2];
        const int count = v->computeLineIntersections(line, t, p);
        v->crossingCount = count;
        if (count == 1 && t[0] > 0.0 && !v->containsPoint(line.origin + (0.5 * t[0]) * line.direction)) {
            // A line that only touches the volume (tangent to a sphere or a cylinder's mantle) also
            // gives one crossing; it enters and leaves there, so both crossings are that point.
            v->crossingCount = 2;
            v->entryDistance = v->exitDistance = t[0];
            v->entryPoint = v->exitPoint = p[0];
        } else if (count == 1) {
            // A single crossing is the exit of a line that starts inside. The middle of the stretch to
            // it decides rather than the origin itself, which may lie just outside by rounding when
            // the line starts where an earlier one entered.
            v->exitDistance = t[0];
            v->exitPoint = p[0];
            v->entryPoint = line.origin;
        } else if (count == 2) {
            v->entryDistance = t[0];
            v->entryPoint = p[0];
            v->exitDistance = t[1];
            v->exitPoint = p[1];
        }
        if (count >= 1) ++crossed;
    }
    return crossed;
}

int RegionTree::intersectLineWithRegions(const qelVolume* fallback, int /*currentRegion*/,
                                         const stcPoint& origin, const stcPoint& direction,
                                         stcVec<LineSegment>& segments) {
    const stcLine line(origin, direction, -1.0);
    const int crossed = computeCrossings(line);
    if (crossed >= 2) {
        fillCrossingList();
        cancelTouchingPairs();
        segments.setLength(0);
        return buildSegments(segments);
    }
    const qelVolume* source = fallback;
    for (const qelVolume* v : volumes) {
        if (v != nullptr && v->crossingCount != 0) {
            source = v;
            break;
        }
    }
    if (segments.capacity() < 1 || source == nullptr) {
        segments.setLength(0);
        return 0;
    }
    segments[0] = LineSegment{source->regionIndex, source->entryDistance, source->exitDistance,
                              source->entryPoint, source->exitPoint};
    segments.setLength(crossed);
    return crossed;
}

int RegionTree::countCrossedVolumes(const stcLine& line, const stcVec<qelVolume*>& list) const {
    int count = 0;
    for (const qelVolume* v : list) {
        double t[2];
        stcPoint p[2];
        if (v != nullptr && v->computeLineIntersections(line, t, p) > 0) ++count;
    }
    return count;
}

void RegionTree::fillCrossingList() {
    int k = 0;
    for (const qelVolume* v : volumes) {
        if (v == nullptr || v->crossingCount <= 0) continue;
        crossings[k++] = LineCrossing{v->entryDistance, v->regionIndex + 1};
        crossings[k++] = LineCrossing{v->exitDistance, ~v->regionIndex};
    }
    crossings.setLength(k);
    std::sort(crossings.begin(), crossings.end(), comesBefore);
}

// An entry and an exit of one volume at the same distance are a pass through no length of it: a line
// that starts on a nested volume's boundary and moves outward, or one that only touches a volume. Such
// a pair would otherwise make the group's choice attribute the following stretch to that volume.
void RegionTree::cancelTouchingPairs() {
    const int n = crossings.length();
    bool removedAny = false;
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && crossings[end].distance == crossings[start].distance) ++end;
        for (int i = start; i < end; ++i) {
            if (crossings[i].signedIndex == kRemoved) continue;
            for (int j = i + 1; j < end; ++j) {
                if (crossings[j].signedIndex == kRemoved) continue;
                if (crossings[j].regionIndex() == crossings[i].regionIndex() &&
                    crossings[j].isEntry() != crossings[i].isEntry()) {
                    crossings[i].signedIndex = kRemoved;
                    crossings[j].signedIndex = kRemoved;
                    removedAny = true;
                    break;
                }
            }
        }
        start = end;
    }
    if (!removedAny) return;
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (crossings[i].signedIndex != kRemoved) crossings[kept++] = crossings[i];
    crossings.setLength(kept);
}

const qelVolume* RegionTree::volumeOf(const LineCrossing& crossing) const {
    const int index = crossing.regionIndex();
    return index >= 0 && index < volumes.length() ? volumes[index] : nullptr;
}

int RegionTree::buildSegments(stcVec<LineSegment>& segments) const {
    const int n = crossings.length();
    int written = 0;
    int pos = 0;
    while (pos < n - 1) {
        int next = n;
        const int a = chooseGroupStart(pos, next);
        if (next >= n) break;
        const int b = chooseGroupEnd(next, a);
        if (b >= n) break;
        const qelVolume* va = volumeOf(crossings[a]);
        const qelVolume* vb = volumeOf(crossings[b]);
        pos = next;
        if (va == nullptr || vb == nullptr) continue;
        const bool aEnters = crossings[a].isEntry();
        const bool bEnters = crossings[b].isEntry();
        LineSegment s;
        if (aEnters) {
            // After entering a volume the stretch lies in it.
            s.regionIndex = va->regionIndex;
            s.entryDistance = va->entryDistance;
            s.entryPoint = va->entryPoint;
        } else {
            // After leaving a volume the stretch lies in its parent when the next event enters a
            // volume, and in the volume left next when it is another exit.
            if (bEnters && va->parent == nullptr) continue;  // between two roots: in no region
            s.regionIndex = bEnters ? va->parent->regionIndex : vb->regionIndex;
            s.entryDistance = va->exitDistance;
            s.entryPoint = va->exitPoint;
        }
        s.exitDistance = bEnters ? vb->entryDistance : vb->exitDistance;
        s.exitPoint = bEnters ? vb->entryPoint : vb->exitPoint;
        if (written < segments.capacity()) segments[written++] = s;
    }
    segments.setLength(written);
    return written;
}

int RegionTree::chooseGroupStart(int pos, int& next) const {
    const int n = crossings.length();
    next = pos + 1;
    while (next < n && crossings[next].distance == crossings[pos].distance) ++next;
    // With an entry in the group: the innermost volume entered (the later one among equals); else the
    // outermost volume left (the earlier one among equals).
    int entry = -1, exit = -1;
    double entryValue = 0.0, exitValue = 0.0;
    for (int k = pos; k < next; ++k) {
        const qelVolume* v = volumeOf(crossings[k]);
        const double value = v != nullptr ? v->volumeValue : 0.0;
        if (crossings[k].isEntry()) {
            if (entry < 0 || value <= entryValue) {
                entry = k;
                entryValue = value;
            }
        } else if (exit < 0 || value > exitValue) {
            exit = k;
            exitValue = value;
        }
    }
    return entry >= 0 ? entry : exit;
}

int RegionTree::chooseGroupEnd(int next, int a) const {
    if (crossings[a].isEntry()) return next;
    const int n = crossings.length();
    int end = next + 1;
    while (end < n && crossings[end].distance == crossings[next].distance) ++end;
    const auto valueAt = [this](int k) {
        const qelVolume* v = volumeOf(crossings[k]);
        return v != nullptr ? v->volumeValue : 0.0;
    };
    int exit = -1;
    for (int k = next; k < end && exit < 0; ++k)
        if (!crossings[k].isEntry()) exit = k;
    int entry = next;
    double smallest = valueAt(next);
    for (int k = next + 1; k < end; ++k) {
        const double value = valueAt(k);
        if (value < smallest) {
            smallest = value;
            if (crossings[k].isEntry())
                entry = k;
            else
                exit = k;
        }
    }
    return exit >= 0 ? exit : entry;
}
