#pragma once
// Scroll bars of a window (SB_HORZ, SB_VERT) or scroll-bar controls (SB_CTL), and the rules that fit
// a picture into a client area: which bars it needs and their ranges, the position being the pixel
// offset of the view into the picture.
#include <windows.h>

struct stcScrollBar {
    stcScrollBar();

    // Sets range, page and position; returns SetScrollInfo's result (the position).
    int initialize(HWND window, int bar, int minimum, int maximum, int page, int position, BOOL redraw);
    // True when the bar's window exists.
    bool setPos(int position, BOOL redraw);
    int getPos();
    bool show(bool visible);
    // Moves by a scroll code: SB_LINEUP/DOWN by one, SB_PAGEUP/DOWN by a page, SB_THUMBPOSITION and
    // SB_THUMBTRACK to the track position. Returns the position the system kept; 0, without moving,
    // for any other code.
    int scroll(int code);
    // The selectors' step: as scroll, but with `wrap` a line down from the last reachable position
    // goes to the minimum and a line up from the minimum to the last reachable position.
    int scrollWrap(int code, bool wrap);
    // Range for a picture extent shown in a client extent: a hidden bar only goes back to its minimum;
    // a shown bar gets a page of client / 16 and a maximum that lets the view reach the picture's end.
    void setRange(int extent, int client);

    SCROLLINFO info;
    HWND window = nullptr;
    int bar = SB_HORZ;
    int visible = 1;
};

struct stcScrollBarHV {
    struct Needed {
        bool horizontal;
        bool vertical;
    };
    // The bars a picture needs in a client area; the client sizes exclude the bars shown now (their
    // thickness given by the last two arguments).
    static Needed neededBars(SIZE picture, SIZE client, bool horizontalShown, bool verticalShown,
                             int verticalBarWidth, int horizontalBarHeight);
    // The same with this pair's visible flags and the system's bar sizes.
    Needed neededBars(SIZE picture, SIZE client) const;

    // The window's own bars, the vertical one set first.
    void initialize(HWND window, POINT minimum, POINT maximum, POINT page, POINT position, BOOL redraw);
    bool setPos(POINT position, BOOL redraw);
    POINT getPos();
    bool show(bool horizontalVisible, bool verticalVisible);
    // WM_HSCROLL or WM_VSCROLL with a scroll code; both positions afterwards.
    POINT scroll(UINT message, int code);
    void setRange(SIZE picture, SIZE client);

    stcScrollBar horizontal;
    stcScrollBar vertical;
};
