/*
 * Wraps Win32 scroll bars, each one caching its SCROLLINFO, target window, bar kind and a visible
 * flag. stcScrollBarHV pairs a horizontal and a vertical bar, sends each operation to both, and
 * decides from sizes which bars a picture needs. setRange makes the position a pixel offset whose
 * last reachable value shows the picture's end. The visible flag, set only by show, decides in
 * setRange whether a bar gets a range or is reset to its minimum.
 */
#include "framework/stcScrollBar.h"

stcScrollBar::stcScrollBar() {
    info = SCROLLINFO{};
    info.cbSize = sizeof(SCROLLINFO);
    // Includes SIF_TRACKPOS in the starting mask. initialize, setPos and setRange replace the mask
    // before each SetScrollInfo call.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    info.nPage = 1;
}

int stcScrollBar::initialize(HWND barWindow, int barKind, int minimum, int maximum, int page, int position,
                             BOOL redraw) {
    window = barWindow;
    bar = barKind;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = minimum;
    info.nMax = maximum;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    return SetScrollInfo(window, bar, &info, redraw);
}

bool stcScrollBar::setPos(int position, BOOL redraw) {
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(window, bar, &info, redraw);
    // The result does not depend on whether the position was accepted. SetScrollInfo clamps the
    // position, so read it back with getPos.
    return IsWindow(window) != FALSE;
}

int stcScrollBar::getPos() {
    // Refreshes the cached nPos from the bar.
    info.nPos = GetScrollPos(window, bar);
    return info.nPos;
}

bool stcScrollBar::show(bool shown) {
    visible = shown ? 1 : 0;
    return ShowScrollBar(window, bar, shown ? TRUE : FALSE) != FALSE;
}

int stcScrollBar::scroll(int code) {
    // The range covers SB_LINEUP through SB_THUMBTRACK, the six codes handled below. Any other
    // code leaves the bar unmoved.
    if (code < SB_LINEUP || code > SB_THUMBTRACK) return 0;
    // SIF_ALL also fetches nTrackPos, which the thumb codes need, along with the current page.
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    int position = info.nPos;
    switch (code) {
        case SB_LINEUP:
            position -= 1;
            break;
        case SB_LINEDOWN:
            position += 1;
            break;
        case SB_PAGEUP:
            position -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            position += static_cast<int>(info.nPage);
            break;
        default:  // SB_THUMBPOSITION, SB_THUMBTRACK
            position = info.nTrackPos;
            break;
    }
    setPos(position, TRUE);
    // Returns the position after the system clamps it into range, not the raw position computed
    // above.
    return getPos();
}

void stcScrollBar::setRange(int extent, int client) {
    if (!visible) {
        // Uses the cached nMin from the last time the range was set.
        setPos(info.nMin, TRUE);
        return;
    }
    const int page = client / 16;
    // For example, an extent of 1000 in a 320-pixel client gives a page of 20 and a maximum of
    // 699. The last reachable position is then 699 - 19 = 680 = 1000 - 320.
    int maximum = extent + page - client - 1;
    if (maximum < 0) maximum = 0;
    int position = GetScrollPos(window, bar);
    // Keeps the old position inside the new range when the client grows or the picture shrinks.
    if (position > maximum - (page - 1)) position = maximum - (page - 1);
    if (position < 0) position = 0;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = maximum;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    SetScrollInfo(window, bar, &info, TRUE);
}

stcScrollBarHV::Needed stcScrollBarHV::neededBars(SIZE picture, SIZE client, bool horizontalShown,
                                                  bool verticalShown, int verticalBarWidth,
                                                  int horizontalBarHeight) {
    // Adds back the thickness of bars shown now, so the test is against the whole area.
    const int fullWidth = client.cx + (verticalShown ? verticalBarWidth : 0);
    const int fullHeight = client.cy + (horizontalShown ? horizontalBarHeight : 0);
    Needed needed;
    needed.horizontal = picture.cx > fullWidth;
    needed.vertical = picture.cy > fullHeight - (needed.horizontal ? horizontalBarHeight : 0);
    // The vertical bar takes width from the picture, which may then need the horizontal bar too.
    if (needed.vertical) needed.horizontal = picture.cx > fullWidth - verticalBarWidth;
    return needed;
}

stcScrollBarHV::Needed stcScrollBarHV::neededBars(SIZE picture, SIZE client) const {
    return neededBars(picture, client, horizontal.visible != 0, vertical.visible != 0,
                      GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
}

void stcScrollBarHV::initialize(HWND window, POINT minimum, POINT maximum, POINT page, POINT position,
                                BOOL redraw) {
    vertical.initialize(window, SB_VERT, minimum.y, maximum.y, page.y, position.y, redraw);
    horizontal.initialize(window, SB_HORZ, minimum.x, maximum.x, page.x, position.x, redraw);
}

bool stcScrollBarHV::setPos(POINT position, BOOL redraw) {
    // Both bars are always set, because both calls run before their results are combined.
    const bool h = horizontal.setPos(position.x, redraw);
    const bool v = vertical.setPos(position.y, redraw);
    return h && v;
}

POINT stcScrollBarHV::getPos() {
    return POINT{horizontal.getPos(), vertical.getPos()};
}

bool stcScrollBarHV::show(bool horizontalVisible, bool verticalVisible) {
    const bool h = horizontal.show(horizontalVisible);
    const bool v = vertical.show(verticalVisible);
    return h && v;
}

POINT stcScrollBarHV::scroll(UINT message, int code) {
    if (message == WM_HSCROLL) {
        horizontal.scroll(code);
    } else if (message == WM_VSCROLL) {
        vertical.scroll(code);
    }
    // Any other message moves no bar but still returns both positions.
    return getPos();
}

void stcScrollBarHV::setRange(SIZE picture, SIZE client) {
    horizontal.setRange(picture.cx, client.cx);
    vertical.setRange(picture.cy, client.cy);
}
