/*
 * Builds a segment's entry and exit from 0, 1 or 2 surface crossings; -1 marks a distance that
 * does not exist.
 */
#include "geometry/stcVolumeConvex.h"

#include <cmath>

void stcVolumeConvex::fillSegment(const stcLine& line, int count, const double t[2], const stcPoint p[2],
                                  bool startsInside, LineSegment& segment) {
    if (count == 2) {
        segment.entryDistance = t[0];
        segment.entryPoint = p[0];
        segment.exitDistance = t[1];
        segment.exitPoint = p[1];
    } else if (count == 1 && startsInside) {
        segment.entryDistance = 0.0;
        segment.entryPoint = line.origin;
        segment.exitDistance = t[0];
        segment.exitPoint = p[0];
    } else if (count == 1) {
        segment.entryDistance = t[0];
        segment.entryPoint = p[0];
        stcPoint end;
        // One crossing from outside is the entry; the exit is the line's end point if it has one,
        // else -1.
        if (line.getEndPoint(end)) {
            segment.exitPoint = end;
            segment.exitDistance = std::sqrt(squaredLength(end - line.origin));
        } else {
            segment.exitDistance = -1.0;
            segment.exitPoint = stcPoint{};
        }
    } else {
        segment.entryDistance = -1.0;
        segment.exitDistance = -1.0;
        segment.entryPoint = stcPoint{};
        segment.exitPoint = stcPoint{};
    }
}
