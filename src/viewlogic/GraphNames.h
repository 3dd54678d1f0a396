#pragma once
// Names in the captions and titles of the result graphs: axes, planes, X-ray lines and their shells.
#include <cstring>

#include "models/xray/XrayLine.h"

inline const char* graphAxisName(int axis) {
    constexpr const char* kNames[] = {"X", "Y", "Z"};
    return axis >= 0 && axis < 3 ? kNames[axis] : "";
}

inline const char* graphPlaneName(int plane) {
    constexpr const char* kNames[] = {"XY", "XZ", "YZ"};
    return plane >= 0 && plane < 3 ? kNames[plane] : "";
}

// The engine's line labels carry a "Line " prefix that the graphs leave out.
inline const char* graphLineName(int line) {
    if (line < 0 || line >= kNumberOfXrayLines) return "";
    const char* label = xrayLineLabels[line];
    constexpr char kPrefix[] = "Line ";
    return std::strncmp(label, kPrefix, sizeof kPrefix - 1) == 0 ? label + sizeof kPrefix - 1 : label;
}

// The shell group of a line: K for lines 0-3, L for 4-7, M for 8.
inline const char* graphShellName(int line) {
    constexpr const char* kNames[] = {"Shell K", "Shell L", "Shell M"};
    return kNames[line < 4 ? 0 : line < 8 ? 1 : 2];
}
