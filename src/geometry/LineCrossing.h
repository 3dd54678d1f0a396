#pragma once
#include <cstdint>

// One crossing of a line with the volume of region i: signedIndex is i + 1 for an entry and ~i
// (that is -(i + 1)) for an exit, so a positive value means entry and 0 or below means exit.
struct LineCrossing {
    double distance = 0.0;  // from the line's origin, angstrom
    std::int32_t signedIndex = 0;

    bool isEntry() const { return signedIndex > 0; }
    std::int32_t regionIndex() const { return signedIndex > 0 ? signedIndex - 1 : ~signedIndex; }
};
