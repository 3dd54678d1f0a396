/*
 * Checks the scroll bar wrappers against a live test dialog: how each scroll code moves one bar,
 * which bars a picture needs for a given client area, the range that lets the view reach the
 * picture's end, and the horizontal and vertical pair. Each fixture test holds its own dialog and
 * reads the stored state back with GetScrollInfo, so every expectation is what the system kept,
 * not only what the wrapper returned.
 */
#include <gtest/gtest.h>

#include "framework/FrameworkTestResources.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/stcScrollBar.h"

namespace {

class ScrollBarTest : public ::testing::Test {
  protected:
    // Without a window every later call would act on a null handle, so the test stops here
    // instead.
    void SetUp() override { ASSERT_NE(nullptr, window_); }
    // Reads range, page and position of the named bar in one call through SIF_ALL.
    SCROLLINFO info(int bar) const {
        SCROLLINFO result = {};
        result.cbSize = sizeof(result);
        result.fMask = SIF_ALL;
        GetScrollInfo(window_, bar, &result);
        return result;
    }

    fwtest::PlainDialog dialog_{IDD_TEST_SCROLL};
    // Must stay declared after dialog_, since members initialise in declaration order and the
    // window is taken from the dialog.
    HWND window_ = dialog_.window();
};

TEST_F(ScrollBarTest, ScrollCodesMoveByLinePageOrTrackAndOthersGiveZero) {
    struct Case {
        int code;
        int from;
        int expected;
        int positionAfter;
    };
    // Range 0..100 with a page of 10: positions run from 0 to 91.
    const Case cases[] = {
        {SB_LINEUP, 50, 49, 49},   {SB_LINEDOWN, 50, 51, 51},      {SB_PAGEUP, 50, 40, 40},
        {SB_PAGEDOWN, 50, 60, 60}, {SB_THUMBPOSITION, 50, 50, 50}, {SB_THUMBTRACK, 50, 50, 50},
        {SB_LINEUP, 0, 0, 0},      {SB_PAGEDOWN, 88, 91, 91},      {SB_TOP, 50, 0, 50},
        {SB_BOTTOM, 50, 0, 50},    {SB_ENDSCROLL, 50, 0, 50},      {-1, 50, 0, 50},
    };
    // A fresh bar per case, so no position carries from one case into the next. Worked example:
    // page down from 88 would reach 98, but the last position is 100 - 10 + 1 = 91, so 91 is
    // returned and stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.from);
        stcScrollBar bar;
        bar.initialize(window_, SB_HORZ, 0, 100, 10, c.from, TRUE);
        // The top, bottom, end-scroll and unknown codes all return 0 yet leave the stored position
        // at 50.
        EXPECT_EQ(c.expected, bar.scroll(c.code));
        EXPECT_EQ(c.positionAfter, GetScrollPos(window_, SB_HORZ));
    }
}

TEST(ScrollBarFit, NeededBarsFollowTheClientAreaWithAndWithoutBars) {
    struct Case {
        const char* name;
        SIZE picture;
        SIZE client;
        bool horizontalShown, verticalShown;
        bool horizontal, vertical;
    };
    // Bars 17 pixels thick.
    const Case cases[] = {
        {"Smaller", {100, 100}, {200, 200}, false, false, false, false},
        {"ExactFit", {200, 200}, {200, 200}, false, false, false, false},
        {"Wider", {300, 100}, {200, 200}, false, false, true, false},
        {"WiderLeavesRoomForHeight", {201, 183}, {200, 200}, false, false, true, false},
        {"WiderTakesHeightAway", {201, 184}, {200, 200}, false, false, true, true},
        {"Taller", {100, 300}, {200, 200}, false, false, false, true},
        {"TallerTakesWidthAway", {190, 300}, {200, 200}, false, false, true, true},
        {"TallerLeavesRoomForWidth", {183, 300}, {200, 200}, false, false, false, true},
        {"BarsShownNoLongerNeeded", {190, 190}, {183, 183}, true, true, false, false},
        {"BarsShownStillNeeded", {250, 250}, {183, 183}, true, true, true, true},
    };
    // With 17-pixel bars: a 201-wide picture in 200 needs a horizontal bar, leaving 183 of height,
    // so 183 still fits and 184 adds a vertical bar. When both bars are already shown, the client
    // given excludes them, so 183 + 17 = 200 is the room that is tested.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const stcScrollBarHV::Needed needed =
            stcScrollBarHV::neededBars(c.picture, c.client, c.horizontalShown, c.verticalShown, 17, 17);
        EXPECT_EQ(c.horizontal, needed.horizontal);
        EXPECT_EQ(c.vertical, needed.vertical);
    }
}

TEST_F(ScrollBarTest, RangeLetsTheViewReachThePicturesEnd) {
    struct Case {
        const char* name;
        int extent, client, positionBefore;
        bool visible;
        int page, maximum, position;
    };
    const Case cases[] = {
        {"PositionKept", 1000, 160, 300, true, 10, 849, 300},
        {"PositionLoweredToTheEnd", 1000, 160, 900, true, 10, 849, 840},
        {"PictureSmallerThanClient", 100, 160, 40, true, 1, 0, 0},  // the system cuts the page to the range
        {"HiddenBarBackToMinimum", 1000, 160, 300, false, -1, -1, 0},
    };
    // Worked example: extent 1000 and client 160 leave a last position of 1000 - 160 = 840, stored
    // as maximum 849 with the page of 10; a position of 900 is lowered to 840.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stcScrollBar bar;
        // Starts from a range and position unlike every expected result, so each one must come
        // from setRange.
        bar.initialize(window_, SB_VERT, 0, 2000, 1, c.positionBefore, TRUE);
        bar.visible = c.visible ? 1 : 0;
        bar.setRange(c.extent, c.client);
        const SCROLLINFO after = info(SB_VERT);
        // A negative expectation marks a value that case does not check.
        if (c.page >= 0) {
            EXPECT_EQ(static_cast<UINT>(c.page), after.nPage);
        }
        if (c.maximum >= 0) {
            EXPECT_EQ(c.maximum, after.nMax);
        }
        EXPECT_EQ(c.position, after.nPos);
    }
}

TEST_F(ScrollBarTest, PairSetsBothBarsAndScrollsTheOneNamed) {
    stcScrollBarHV bars;
    bars.initialize(window_, POINT{0, 0}, POINT{100, 200}, POINT{10, 20}, POINT{5, 6}, TRUE);
    EXPECT_EQ(100, info(SB_HORZ).nMax);
    EXPECT_EQ(200, info(SB_VERT).nMax);
    POINT position = bars.getPos();
    EXPECT_EQ(5, position.x);
    EXPECT_EQ(6, position.y);
    EXPECT_TRUE(bars.setPos(POINT{30, 40}, TRUE));
    // The vertical page is 20, so page down moves 40 to 60 while x stays at 30; line up then moves
    // x from 30 to 29.
    position = bars.scroll(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(30, position.x);
    EXPECT_EQ(60, position.y);
    position = bars.scroll(WM_HSCROLL, SB_LINEUP);
    EXPECT_EQ(29, position.x);
    EXPECT_EQ(60, position.y);
    EXPECT_TRUE(bars.show(false, true));
    EXPECT_EQ(0, bars.horizontal.visible);
    EXPECT_EQ(1, bars.vertical.visible);
}

}  // namespace
