#pragma once
// How a result graph is drawn: image contrast and definition, the kind of curve plot, scaling to the
// global maximum, logarithmic values, and the axis of a profile with the plane of a map. The
// "Display Parameters" window edits one; the spectrum view keeps the one in force.
#include <cstdint>

struct stcGraphicSettings {
    enum PlotKind : std::int32_t { kBar = 0, kPoint = 1, kMix = 2 };
    enum Axis : std::int32_t { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };
    enum Plane : std::int32_t { kPlaneXY = 0, kPlaneXZ = 1, kPlaneYZ = 2 };

    std::int32_t contrast = 64;
    std::int32_t contrastRange = 254;
    std::int32_t definition = 128;
    std::int32_t definitionLimit = 128;
    std::int32_t plotKind = kMix;
    unsigned char scale = 0;
    unsigned char log = 0;
    std::int32_t axis = kAxisZ;
    std::int32_t plane = kPlaneXY;
};

// Axis and plane stay perpendicular: X with YZ, Y with XZ, Z with XY.
constexpr std::int32_t getPerpendicular(std::int32_t axisOrPlane) {
    return 2 - axisOrPlane;
}
