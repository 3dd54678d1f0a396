#pragma once
// Small RECT helpers shared by the painting code and the views. A "size" rectangle keeps the width
// and height in its right and bottom fields.
#include <windows.h>

RECT makeRect(int left, int top, int right, int bottom);
// Left and top from the point; right and bottom carry the width and height, not the far corner.
RECT makeRectFromPointAndSize(POINT point, SIZE size);
RECT makeRectFromSize(SIZE size);  // (0, 0, width, height)

enum class RectKind { Window = 0, Client = 1 };
// Kind 0: the window rectangle in screen coordinates; 1: the client rectangle; any other kind, or a
// failing call: an empty rectangle.
RECT getWindowOrClientRect(HWND window, int kind);
SIZE getRectSize(const RECT& rect);                 // absolute width and height
RECT addRects(const RECT& a, const RECT& b);        // field by field
RECT intersectRects(const RECT& a, const RECT& b);  // empty (all zero) when they do not meet
bool isRectEmpty(const RECT& rect);                 // left = right or top = bottom

// Where a window of `size` goes beside `anchor` without covering it, inside `workArea`: to its right,
// else to its left (top edges aligned), else below, else above it (left edges aligned), moved along
// that side as far as needed to stay inside the work area. When no side has room, to the right,
// pushed back inside the work area.
POINT placeBeside(const RECT& anchor, SIZE size, const RECT& workArea);
// A window of `size` at `at`, moved clear of `keepClear` (another window that must stay uncovered)
// when it would cover it: below it, else to its right, else to its left, each only where the work
// area has room; else below it as far as the work area allows. Unmoved when the two do not meet.
POINT placeClearOf(POINT at, SIZE size, const RECT& keepClear, const RECT& workArea);
