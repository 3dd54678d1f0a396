#pragma once
// A point on a drawing surface in whole pixels. The engine keeps plot points in this record so that
// it needs no window-system header; the graphical program converts to its own point type.
#include <cstdint>

struct stcPixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
