/*
 * Paints on a 20 x 20 memory bitmap through qelPaint and reads it back as strings of pixel
 * letters. This checks raised and sunken frames, edge offsets, clipping and the pen and brush
 * restore of release. It also checks the Rectangles.h helpers, including placing a window beside
 * an anchor or clear of another window inside a work area. Each qelPaint is built over a Canvas
 * context with a clip rectangle, and frame edges outside that rectangle are not drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Rectangles.h"
#include "framework/qelPaint.h"

namespace {

// GetPixel results are compared for exact equality, so painted pixels must match these colours
// exactly.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr int kSide = 20;

// A 20 x 20 grey memory bitmap to paint on and read back pixel by pixel.
class Canvas {
  public:
    // A 32-bit DIB section holds these colours exactly. Filling it grey makes untouched pixels
    // read as '.'.
    Canvas() {
        context_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kSide;
        info.bmiHeader.biHeight = -kSide;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(context_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The previously selected bitmap is kept so the destructor can put it back before deleting
        // bitmap_, since a bitmap still selected into a DC should not be deleted.
        previous_ = SelectObject(context_, bitmap_);
        const RECT all = makeRect(0, 0, kSide, kSide);
        HBRUSH grey = CreateSolidBrush(kGrey);
        FillRect(context_, &all, grey);
        DeleteObject(grey);
    }
    ~Canvas() {
        SelectObject(context_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(context_);
    }
    HDC context() const { return context_; }
    // One character per pixel along a row or a column: W white, B black, . grey.
    std::string row(int y) const { return line(0, y, 1, 0); }
    std::string column(int x) const { return line(x, 0, 0, 1); }

  private:
    // Walks kSide pixels from (x, y), stepping by dx and dy. Any colour other than the three known
    // ones reads as '?'.
    std::string line(int x, int y, int dx, int dy) const {
        std::string text;
        for (int i = 0; i < kSide; ++i, x += dx, y += dy) {
            const COLORREF colour = GetPixel(context_, x, y);
            text += colour == kWhite ? 'W' : colour == kBlack ? 'B' : colour == kGrey ? '.' : '?';
        }
        return text;
    }

    HDC context_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// The frame's right and bottom are exclusive, so its edges lie on rows and columns 2 and 9. A
// raised frame is white on top and left and black on bottom and right, and its top row ends in a
// black corner at column 9. A sunken frame swaps the two colours.
TEST(PaintFrames, RaisedAndSunkenFramesPutLightAndDarkOnOppositeSides) {
    struct Case {
        bool raised;
        const char* top;
        const char* bottom;
        const char* left;
        const char* right;
        const char* middle;
    };
    // Frame (2, 2, 10, 10): edges on rows and columns 2 and 9.
    const Case cases[] = {
        {true, "..WWWWWWWB..........", "..BBBBBBBB..........", "..WWWWWWWB..........", "..BBBBBBBB..........",
         "..W......B.........."},
        {false, "..BBBBBBBW..........", "..WWWWWWWW..........", "..BBBBBBBW..........",
         "..WWWWWWWW..........", "..B......W.........."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raised ? "raised" : "sunken");
        Canvas canvas;
        qelPaint paint(canvas.context(), makeRect(0, 0, kSide, kSide));
        const RECT frame = makeRect(2, 2, 10, 10);
        if (c.raised) {
            paint.drawRaisedRectFrame(frame);
        } else {
            paint.drawSunkenRectFrame(frame);
        }
        EXPECT_EQ(c.top, canvas.row(2));
        EXPECT_EQ(c.bottom, canvas.row(9));
        EXPECT_EQ(c.left, canvas.column(2));
        EXPECT_EQ(c.right, canvas.column(9));
        EXPECT_EQ(c.middle, canvas.row(5));
    }
}

// The offset is added edge by edge: (2, 2, 10, 10) plus (-1, -1, 1, 1) gives (1, 1, 11, 11), so
// the edges land on rows 1 and 10.
TEST(PaintFrames, OffsetMovesEachEdge) {
    Canvas canvas;
    qelPaint paint(canvas.context(), makeRect(0, 0, kSide, kSide));
    const RECT wider = makeRect(-1, -1, 1, 1);
    paint.drawRaisedRectFrame(makeRect(2, 2, 10, 10), &wider);
    EXPECT_EQ(".WWWWWWWWWB.........", canvas.row(1));
    EXPECT_EQ(".BBBBBBBBBB.........", canvas.row(10));
    EXPECT_EQ(".W........B.........", canvas.row(5));
}

TEST(PaintFrames, EdgesOutsideTheRepaintedAreaAreLeftAlone) {
    struct Case {
        const char* name;
        RECT clip;
        std::vector<std::string> rows;     // rows 2 and 9
        std::vector<std::string> columns;  // columns 2 and 9
    };
    // The clip passed to qelPaint decides which edges appear. In LeftStrip, columns 6 and beyond
    // are cut, so the top row stops after column 5.
    const Case cases[] = {
        // Right edge clipped away: the top and bottom run to the clip border, no stub of the right edge.
        {"LeftStrip",
         makeRect(0, 0, 6, kSide),
         {"..WWWW..............", "..BBBB.............."},
         {"..WWWWWWWB..........", "...................."}},
        // Bottom edge clipped away.
        {"TopStrip",
         makeRect(0, 0, kSide, 5),
         {"..WWWWWWWB..........", "...................."},
         {"..WWW...............", "..BBB..............."}},
        // Wholly outside: nothing, not even clamped stubs along the clip border.
        {"Beside",
         makeRect(12, 0, kSide, kSide),
         {"....................", "...................."},
         {"....................", "...................."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        qelPaint paint(canvas.context(), c.clip);
        const RECT frame = makeRect(2, 2, 10, 10);
        paint.drawRaisedRectFrame(frame);
        EXPECT_EQ(c.rows[0], canvas.row(2));
        EXPECT_EQ(c.rows[1], canvas.row(9));
        EXPECT_EQ(c.columns[0], canvas.column(2));
        EXPECT_EQ(c.columns[1], canvas.column(9));
    }
}

// Two pens and a brush are selected, yet a single release restores the original pen and brush. A
// second release, and any setPen after it, change nothing.
TEST(PaintContext, ReleaseRestoresTheContextsPenAndBrushOnce) {
    Canvas canvas;
    HGDIOBJ originalPen = GetCurrentObject(canvas.context(), OBJ_PEN);
    HGDIOBJ originalBrush = GetCurrentObject(canvas.context(), OBJ_BRUSH);
    qelPaint paint(canvas.context(), makeRect(0, 0, kSide, kSide));
    paint.setPen(PS_SOLID, 0, kWhite);
    paint.setPen(PS_SOLID, 0, kBlack);
    paint.setBrush(kWhite);
    // The line from x 0 to 5 colours x 0 through 4: the end point is not drawn.
    paint.drawLine(0, 0, 5, 0, kWhite, kBlack);
    EXPECT_EQ("WWWWW...............", canvas.row(0));
    EXPECT_NE(originalPen, GetCurrentObject(canvas.context(), OBJ_PEN));
    paint.fillRect(kBlack, makeRect(0, 1, 3, 2));
    EXPECT_EQ("BBB.................", canvas.row(1));
    EXPECT_EQ(kWhite, paint.getPixel(0, 0));
    paint.release();
    EXPECT_EQ(originalPen, GetCurrentObject(canvas.context(), OBJ_PEN));
    EXPECT_EQ(originalBrush, GetCurrentObject(canvas.context(), OBJ_BRUSH));
    EXPECT_FALSE(paint.isAcquired());
    paint.release();
    paint.setPen(PS_SOLID, 0, kWhite);  // no context any more: nothing happens
    EXPECT_EQ(originalPen, GetCurrentObject(canvas.context(), OBJ_PEN));
}

// makeRect takes left, top, right and bottom. Sizes are absolute, so swapped corners still give
// 20. addRects adds the rectangles edge by edge: 10 - 2 = 8 and 60 + 2 = 62. A disjoint
// intersection is empty, with right set to 0. For the desktop window, getWindowOrClientRect gives
// a non-empty rectangle with 1 and an empty one with 2.
TEST(Rectangles, HelpersTable) {
    const RECT a = makeRect(10, 20, 30, 60);
    EXPECT_EQ(20, getRectSize(a).cx);
    EXPECT_EQ(40, getRectSize(a).cy);
    EXPECT_EQ(20, getRectSize(makeRect(30, 60, 10, 20)).cx);  // absolute sizes
    const RECT sized = makeRectFromPointAndSize(POINT{3, 4}, SIZE{5, 6});
    EXPECT_EQ(3, sized.left);
    EXPECT_EQ(6, sized.bottom);
    const RECT sum = addRects(a, makeRect(-2, -2, 2, 2));
    EXPECT_EQ(8, sum.left);
    EXPECT_EQ(62, sum.bottom);
    const RECT both = intersectRects(a, makeRect(25, 0, 100, 30));
    EXPECT_EQ(25, both.left);
    EXPECT_EQ(30, both.bottom);
    const RECT none = intersectRects(a, makeRect(100, 100, 200, 200));
    EXPECT_TRUE(isRectEmpty(none));
    EXPECT_EQ(0, none.right);
    EXPECT_TRUE(isRectEmpty(makeRect(5, 1, 5, 9)));
    EXPECT_FALSE(isRectEmpty(a));
    EXPECT_TRUE(isRectEmpty(getWindowOrClientRect(GetDesktopWindow(), 2)));
    EXPECT_FALSE(isRectEmpty(getWindowOrClientRect(GetDesktopWindow(), 1)));
}

// The sides are tried in the order right, left, below, above, and the result is kept inside the
// work area. Worked example: anchor (500, 40, 900, 500) needs 900 + 300 > 1000 on the right, so it
// goes left to 500 - 300 = 200. When no side has room, the window goes right and is pushed to 1000
// - 300 = 700.
TEST(Rectangles, PlaceBesideTakesTheFirstSideWithRoom) {
    const RECT screen = makeRect(0, 0, 1000, 800);
    const SIZE size = {300, 100};
    struct Case {
        const char* name;
        RECT anchor;
        RECT workArea;
        POINT expected;
    };
    const Case cases[] = {
        {"right, tops aligned", makeRect(0, 0, 400, 500), screen, {400, 0}},
        {"right, exactly to the edge", makeRect(100, 50, 700, 500), screen, {700, 50}},
        {"left when the right has no room", makeRect(500, 40, 900, 500), screen, {200, 40}},
        {"below when neither side has room", makeRect(200, 100, 900, 500), screen, {200, 500}},
        {"below, moved back inside", makeRect(-100, 100, 900, 500), screen, {0, 500}},
        {"above when nothing else has room", makeRect(200, 300, 900, 750), screen, {200, 200}},
        {"a low anchor keeps the window on the screen", makeRect(0, 750, 400, 1000), screen, {400, 700}},
        {"an offset work area", makeRect(50, 30, 400, 500), makeRect(50, 30, 1000, 800), {400, 30}},
        {"no room anywhere: right, pushed inside", makeRect(50, 50, 950, 750), screen, {700, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT at = placeBeside(c.anchor, size, c.workArea);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
    }
}

// An overlapping window moves below the one to keep clear, to y 60. If that would pass the screen
// (700 + 200 > 800), it tries the right, at x 650. Next it tries the left, at 400 - 300 = 100.
// Failing all three, it goes as low as fits, at 800 - 200 = 600. An empty rectangle to keep clear
// leaves the point unchanged.
TEST(Rectangles, PlaceClearOfMovesAWindowOffTheOneItWouldCover) {
    const RECT screen = makeRect(0, 0, 1000, 800);
    const SIZE size = {300, 200};
    const RECT toolWindow = makeRect(400, 0, 800, 60);  // beside a main window 400 wide
    struct Case {
        const char* name;
        POINT at;
        RECT keepClear;
        RECT workArea;
        POINT expected;
    };
    const Case cases[] = {
        {"apart: unmoved", {400, 100}, toolWindow, screen, {400, 100}},
        {"edge to edge: unmoved", {400, 60}, toolWindow, screen, {400, 60}},
        {"on it: below it", {400, 0}, toolWindow, screen, {400, 60}},
        {"no room below: to its right", {400, 0}, makeRect(400, 0, 650, 700), screen, {650, 0}},
        {"no room below or right: to its left", {600, 0}, makeRect(400, 0, 800, 700), screen, {100, 0}},
        {"no room anywhere: as low as the screen allows",
         {100, 0},
         makeRect(0, 0, 1000, 700),
         screen,
         {100, 600}},
        {"nothing to keep clear", {400, 0}, makeRect(0, 0, 0, 0), screen, {400, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT at = placeClearOf(c.at, size, c.keepClear, c.workArea);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
    }
}

}  // namespace
