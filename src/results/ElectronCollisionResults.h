#pragma once
// One recorded event of an electron trajectory: where the electron was, with which energy, in which
// region, and what happened there.
#include <cstdint>

#include "geometry/stcPoint.h"

class ElectronCollisionResults {
  public:
    // What the transport records.
    enum EventType : std::int32_t {
        kEventStart = 1,         // the electron enters at the beam spot
        kEventBoundary = 2,      // a step crossed a material segment to its end (a region boundary)
        kEventLeftSpecimen = 3,  // the electron's line left the specimen
        kEventCollision = 5,     // an elastic collision point
    };

    ElectronCollisionResults() = default;
    ElectronCollisionResults(const stcPoint& position_A, double energy_keV, std::int64_t regionIndex,
                             std::int32_t eventType)
        : position(position_A), energy_keV(energy_keV), regionIndex(regionIndex), eventType(eventType) {}
    ElectronCollisionResults(const ElectronCollisionResults&) = default;
    ElectronCollisionResults(ElectronCollisionResults&&) = default;
    ElectronCollisionResults& operator=(const ElectronCollisionResults&) = default;
    ElectronCollisionResults& operator=(ElectronCollisionResults&&) = default;
    virtual ~ElectronCollisionResults() = default;

    stcPoint position;  // angstrom
    double energy_keV = 0.0;
    std::int64_t regionIndex = 0;
    std::int32_t eventType = 0;
};
