/*
 * Tests qelStatusBar on a plain dialog. Creating the bar grows the parent by the bar height plus
 * 3, and hiding or destroying it shrinks the parent back. Each part's text is read back with
 * SB_GETTEXTA.
 */
#include <windows.h>

#include <gtest/gtest.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#include <string>

#include "framework/FrameworkTestResources.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/qelStatusBar.h"

namespace {

constexpr int kBarId = 4242;
// These are the edges of the two parts of the status bar.
const int kMainWindowEdges[] = {67, 101};

class StatusBarTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(nullptr, parent_); }
    int parentHeight() const {
        RECT rect;
        GetWindowRect(parent_, &rect);
        return rect.bottom - rect.top;
    }
    static std::string partText(const qelStatusBar& bar, int part) {
        char text[256] = {};
        SendMessageA(bar.getStatusWindow(), SB_GETTEXTA, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(text));
        return text;
    }

    // dialog_ is declared before parent_, and members are built in declaration order, so
    // dialog_.window() already exists when parent_ is set.
    fwtest::PlainDialog dialog_{IDD_TEST_NO_BUTTONS};
    HWND parent_ = dialog_.window();
};

TEST_F(StatusBarTest, TwoPartsGrowTheParentByTheBarAndHidingShrinksItBack) {
    const int before = parentHeight();
    qelStatusBar bar;
    ASSERT_TRUE(bar.create(parent_, kBarId, 2, kMainWindowEdges));
    const int barHeight = bar.getBarSize().cy;
    EXPECT_GT(barHeight, 0);
    // The parent grows by the bar height plus 3 pixels.
    EXPECT_EQ(before + barHeight + 3, parentHeight());
    EXPECT_EQ(2, bar.getPartCount());
    EXPECT_EQ(kBarId, GetDlgCtrlID(bar.getStatusWindow()));
    EXPECT_EQ(2, SendMessageA(bar.getStatusWindow(), SB_GETPARTS, 0, 0));

    bar.show(false);
    EXPECT_EQ(nullptr, bar.getStatusWindow());
    EXPECT_EQ(before, parentHeight());
    bar.show(true);
    ASSERT_NE(nullptr, bar.getStatusWindow());
    EXPECT_EQ(before + barHeight + 3, parentHeight());
    EXPECT_EQ(2, SendMessageA(bar.getStatusWindow(), SB_GETPARTS, 0, 0));

    // A second bar, or more than 256 parts, is refused and leaves the parent alone.
    std::vector<int> manyEdges(257, 50);
    // A second create on a bar that already exists is refused, and so are 257 parts. The parent
    // height stays unchanged.
    EXPECT_FALSE(bar.create(parent_, kBarId, 2, kMainWindowEdges));
    qelStatusBar tooMany;
    EXPECT_FALSE(tooMany.create(parent_, kBarId + 1, 257, manyEdges.data()));
    EXPECT_EQ(before + barHeight + 3, parentHeight());

    bar.destroy();
    EXPECT_EQ(before, parentHeight());
}

TEST_F(StatusBarTest, TextsReachOnlyExistingPartsAndStayUnder128Characters) {
    qelStatusBar bar;
    ASSERT_TRUE(bar.create(parent_, kBarId, 2, kMainWindowEdges));
    bar.setText("Idle", 0);
    EXPECT_EQ("Idle", partText(bar, 0));
    const std::string longest(127, 'x');
    bar.setText(longest.c_str(), 1);
    EXPECT_EQ(longest, partText(bar, 1));
    const std::string tooLong(128, 'y');
    bar.setText(tooLong.c_str(), 1);
    EXPECT_EQ(longest, partText(bar, 1));
    // Parts 2 and -1 do not exist, so these texts are dropped and part 0 keeps "Idle".
    bar.setText("elsewhere", 2);
    bar.setText("elsewhere", -1);
    EXPECT_EQ("Idle", partText(bar, 0));
}

TEST_F(StatusBarTest, OnePartMakesABarThatTakesNoText) {
    const int edge[] = {100};
    qelStatusBar bar;
    EXPECT_TRUE(bar.create(parent_, kBarId, 1, edge));
    EXPECT_NE(nullptr, bar.getStatusWindow());
    // A single edge yields a bar window whose part count is 0. Texts and the time text sent to it
    // are ignored.
    EXPECT_EQ(0, bar.getPartCount());
    bar.setText("ignored", 0);
    bar.setTimeText(0);
    EXPECT_EQ("", partText(bar, 0));
}

TEST_F(StatusBarTest, TimeTextIsTimeThenDateWithoutBorders) {
    qelStatusBar bar;
    ASSERT_TRUE(bar.create(parent_, kBarId, 2, kMainWindowEdges));
    bar.setTimeText(1);
    const std::string text = partText(bar, 1);
    // The time text has 17 characters, with colons at 2 and 5, a space at 8, and slashes at 11 and
    // 14. The HIWORD of SB_GETTEXTLENGTHA carries the drawing type, which must include
    // SBT_NOBORDERS.
    ASSERT_EQ(17u, text.size()) << text;  // "HH:MM:SS MM/DD/YY"
    for (size_t i : {2u, 5u}) EXPECT_EQ(':', text[i]) << text;
    for (size_t i : {11u, 14u}) EXPECT_EQ('/', text[i]) << text;
    EXPECT_EQ(' ', text[8]);
    const LRESULT lengthAndType = SendMessageA(bar.getStatusWindow(), SB_GETTEXTLENGTHA, 1, 0);
    EXPECT_EQ(SBT_NOBORDERS, HIWORD(lengthAndType) & SBT_NOBORDERS);
}

}  // namespace
