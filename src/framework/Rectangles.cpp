/*
 * Builds, measures, adds and intersects RECT values, and places a window of a given size inside a
 * work area, either beside an anchor rectangle or clear of another one. placeClearOf builds its
 * candidate rectangle with makeRect and tests overlap with intersectRects and isRectEmpty. Both
 * placement functions keep edges inside the work area with clampInto.
 */
#include "framework/Rectangles.h"

#include <algorithm>
#include <cstdlib>

RECT makeRect(int left, int top, int right, int bottom) {
    RECT rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return rect;
}

RECT makeRectFromPointAndSize(POINT point, SIZE size) {
    return makeRect(point.x, point.y, size.cx, size.cy);
}

RECT makeRectFromSize(SIZE size) {
    return makeRect(0, 0, size.cx, size.cy);
}

RECT getWindowOrClientRect(HWND window, int kind) {
    RECT rect = makeRect(0, 0, 0, 0);
    BOOL ok = FALSE;
    if (kind == static_cast<int>(RectKind::Window)) {
        ok = GetWindowRect(window, &rect);
    } else if (kind == static_cast<int>(RectKind::Client)) {
        ok = GetClientRect(window, &rect);
    }
    // Failure returns a fresh empty rectangle rather than whatever the call left in `rect`.
    return ok ? rect : makeRect(0, 0, 0, 0);
}

SIZE getRectSize(const RECT& rect) {
    SIZE size;
    // labs keeps the size positive for reversed edges: left 300 and right 100 give width 200.
    size.cx = std::labs(rect.right - rect.left);
    size.cy = std::labs(rect.bottom - rect.top);
    return size;
}

RECT addRects(const RECT& a, const RECT& b) {
    return makeRect(a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom);
}

RECT intersectRects(const RECT& a, const RECT& b) {
    RECT result = makeRect(0, 0, 0, 0);
    // IntersectRect's result is not checked; when the rectangles do not meet it sets `result` to
    // all zero, which isRectEmpty reports as empty.
    IntersectRect(&result, &a, &b);
    return result;
}

bool isRectEmpty(const RECT& rect) {
    return rect.left == rect.right || rect.top == rect.bottom;
}

namespace {

// Into [low, high]; low when the range is empty (a window larger than the work area keeps its top or
// left edge on the screen).
LONG clampInto(LONG value, LONG low, LONG high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

POINT placeBeside(const RECT& anchor, SIZE size, const RECT& workArea) {
    const LONG top = clampInto(anchor.top, workArea.top, workArea.bottom - size.cy);
    const LONG left = clampInto(anchor.left, workArea.left, workArea.right - size.cx);
    // Example: anchor (100, 50, 300, 250), size 200 x 100, work area (0, 0, 1000, 800): 300 + 200
    // fits, so the window goes to (300, 50), with top clamped into 0..700.
    if (anchor.right + size.cx <= workArea.right) return {std::max(anchor.right, workArea.left), top};
    // With anchor (700, 50, 900, 250) the right side overflows (1100 > 1000), but 700 - 200 = 500
    // fits, so (500, 50).
    if (anchor.left - size.cx >= workArea.left) return {std::min(anchor.left, workArea.right) - size.cx, top};
    if (anchor.bottom + size.cy <= workArea.bottom) return {left, std::max(anchor.bottom, workArea.top)};
    if (anchor.top - size.cy >= workArea.top) return {left, std::min(anchor.top, workArea.bottom) - size.cy};
    return {clampInto(anchor.right, workArea.left, workArea.right - size.cx), top};
}

POINT placeClearOf(POINT at, SIZE size, const RECT& keepClear, const RECT& workArea) {
    const RECT placed = makeRect(at.x, at.y, at.x + size.cx, at.y + size.cy);
    if (isRectEmpty(keepClear) || isRectEmpty(intersectRects(placed, keepClear))) return at;
    // Example: at (100, 100), size 200 x 100, keepClear (150, 150, 400, 300): they meet, and 300 +
    // 100 fits a work area ending at 800, so (100, 300).
    if (keepClear.bottom + size.cy <= workArea.bottom) return {at.x, keepClear.bottom};
    if (keepClear.right + size.cx <= workArea.right) return {keepClear.right, at.y};
    if (keepClear.left - size.cx >= workArea.left) return {keepClear.left - size.cx, at.y};
    return {at.x, clampInto(keepClear.bottom, workArea.top, workArea.bottom - size.cy)};
}
