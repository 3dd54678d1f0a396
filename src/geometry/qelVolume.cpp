#include "geometry/qelVolume.h"

qelVolume::qelVolume(int kind) : qelVolumeConvex(kind) {
    setVolumeType(kind);
}

bool qelVolume::setVolumeType(int kind) {
    const bool created = createVolume(kind);
    boundingSphere.centre = getCenter();
    boundingSphere.radius = getBoundingRadius();
    return created;
}

bool qelVolume::setDefaultVolume(int kind) {
    if (!setVolumeType(kind)) return false;
    setDefaultExtents();
    return true;
}

int qelVolume::findRegion(const stcPoint& point, const stcVec<qelVolume*>& list) const {
    if (!containsPoint(point)) return -1;
    for (const qelVolume* v : list) {
        if (v == nullptr || !v->containsPoint(point)) continue;
        // The list holds all descendants, so v may be a grandchild met before its parent; the search
        // below it gives the same answer for properly nested volumes.
        if (!v->descendants.empty()) {
            const int r = v->findRegion(point, v->descendants);
            if (r >= 0) return r;
        }
        return v->regionIndex;
    }
    return regionIndex;
}
