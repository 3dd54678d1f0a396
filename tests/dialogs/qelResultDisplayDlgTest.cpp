// The "Display Parameters" window with a stub owner that records what the window sends it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dialogs/QuillonMessages.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/resource.h"
#include "framework/GuiTestSupport.h"
#include "framework/ResultViewSupport.h"

namespace {

// A global, because the owner's window procedure has no object to write to. It keeps, in order of
// arrival, each message from kDisplayParametersHidden to kDisplayParametersPlane with its lParam,
// and SetUp clears it.
std::vector<std::pair<UINT, LPARAM>> sentToOwner;

// Every message, recorded or not, then goes to DefWindowProcA, so the owner otherwise behaves as a
// plain popup.
LRESULT CALLBACK recordingOwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= kDisplayParametersHidden && message <= kDisplayParametersPlane)
        sentToOwner.emplace_back(message, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class DisplayParametersTest : public ::testing::Test {
  protected:
    // RegisterClassA runs in every SetUp and its result is not checked, so a class left over from
    // an earlier test does not stop the owner from being made. createResultDisplayDlg stores the
    // dialog in cell_, which is cast back to reach the display settings.
    void SetUp() override {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = recordingOwnerProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "QuillonTestDisplayOwner";
        RegisterClassA(&windowClass);
        owner_ = CreateWindowExA(0, "QuillonTestDisplayOwner", "owner", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(createResultDisplayDlg(GetModuleHandleA(nullptr), owner_, &cell_, 0, 0));
        ASSERT_NE(cell_, nullptr);
        dialog_ = static_cast<qelResultDisplayDlg*>(cell_);
        window_ = dialog_->getWindow();
        guitest::pumpPending();
        // The window swallows the first command after it received the focus (at creation too): a
        // command of no control takes that turn, so that every test starts with clicks that count.
        SendMessageA(window_, WM_COMMAND, 0, 0);
        // Cleared after the empty command, so nothing sent during set-up is counted.
        sentToOwner.clear();
    }
    // If the window still exists it is destroyed, and the dialog must then have cleared cell_. The
    // owner is destroyed last, after the window it owns.
    void TearDown() override {
        if (cell_ != nullptr) DestroyWindow(window_);
        EXPECT_EQ(cell_, nullptr);
        DestroyWindow(owner_);
    }

    // BM_CLICK makes the control act as if it were clicked, so its command reaches the window as a
    // user's click would.
    void click(int id) { SendMessageA(GetDlgItem(window_, id), BM_CLICK, 0, 0); }
    bool checked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }
    std::string text(int id) const { return guitest::windowText(GetDlgItem(window_, id)); }
    // Sends the scroll code to the window as if it came from the given bar, whose handle travels
    // in lParam.
    void scroll(int id, int code) {
        SendMessageA(window_, WM_HSCROLL, MAKEWPARAM(code, 0),
                     reinterpret_cast<LPARAM>(GetDlgItem(window_, id)));
    }
    int barPosition(int id) const { return GetScrollPos(GetDlgItem(window_, id), SB_CTL); }
    // The buttons as they show: plot kind, Scale, Log, axis, plane.
    std::string buttons() const {
        std::string shown;
        for (int id = IDC_DP_BAR; id <= IDC_DP_PLANE_YZ; ++id) shown += checked(id) ? '1' : '0';
        return shown;
    }

    HWND owner_ = nullptr;
    qelDialog* cell_ = nullptr;
    qelResultDisplayDlg* dialog_ = nullptr;
    HWND window_ = nullptr;
};

// Contrast is 64 of a range of 254, and definition is 128 at a limit of 128. The window is a tool
// window owned by owner_.
TEST_F(DisplayParametersTest, DefaultsOnTheButtonsAndTheBars) {
    const stcGraphicSettings& s = dialog_->getSettings();
    EXPECT_EQ(s.contrast, 64);
    EXPECT_EQ(s.contrastRange, 254);
    EXPECT_EQ(s.definition, 128);
    EXPECT_EQ(s.definitionLimit, 128);
    EXPECT_EQ(s.plotKind, stcGraphicSettings::kMix);
    EXPECT_EQ(s.axis, stcGraphicSettings::kAxisZ);
    EXPECT_EQ(s.plane, stcGraphicSettings::kPlaneXY);
    // Bar Point Mix | Scale Log | X Y Z | XY XZ YZ
    EXPECT_EQ(buttons(),
              "001"
              "00"
              "001"
              "100");
    EXPECT_EQ(text(IDC_DP_CONTRAST_TEXT), "Bright 64");
    EXPECT_EQ(text(IDC_DP_DEFINITION_TEXT), "Definition 128");
    EXPECT_EQ(barPosition(IDC_DP_CONTRAST), 64);
    EXPECT_EQ(barPosition(IDC_DP_DEFINITION), 128);
    EXPECT_NE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(GetWindow(window_, GW_OWNER), owner_);
}

// Picking axis Y (1) moves the plane to XZ (1), and picking plane XY (0) moves the axis to Z (2).
// Each click sends only its own message; the partner's change sends none.
TEST_F(DisplayParametersTest, AxisAndPlaneStayPerpendicular) {
    click(IDC_DP_AXIS_Y);
    EXPECT_EQ(dialog_->getSettings().axis, 1);
    EXPECT_EQ(dialog_->getSettings().plane, 1);
    EXPECT_TRUE(checked(IDC_DP_PLANE_XZ));
    EXPECT_FALSE(checked(IDC_DP_PLANE_XY));
    ASSERT_EQ(sentToOwner.size(), 1u);
    EXPECT_EQ(sentToOwner[0].first, kDisplayParametersAxis);

    click(IDC_DP_PLANE_XY);
    EXPECT_EQ(dialog_->getSettings().plane, 0);
    EXPECT_EQ(dialog_->getSettings().axis, 2);
    EXPECT_TRUE(checked(IDC_DP_AXIS_Z));
    EXPECT_FALSE(checked(IDC_DP_AXIS_Y));
    ASSERT_EQ(sentToOwner.size(), 2u);
    EXPECT_EQ(sentToOwner[1].first, kDisplayParametersPlane);
}

// Each click sends one message whose lParam is the new value: the Bar kind is 0, and Log sends 1
// then 0 as it toggles. setPlotOptions then shows Point checked, Scale off and Log on.
TEST_F(DisplayParametersTest, PlotKindScaleAndLogAreSentWithTheirValue) {
    click(IDC_DP_BAR);
    click(IDC_DP_SCALE);
    click(IDC_DP_LOG);
    click(IDC_DP_LOG);
    const std::vector<std::pair<UINT, LPARAM>> expected = {{kDisplayParametersPlotKind, 0},
                                                           {kDisplayParametersScale, 1},
                                                           {kDisplayParametersLog, 1},
                                                           {kDisplayParametersLog, 0}};
    EXPECT_EQ(sentToOwner, expected);
    EXPECT_EQ(dialog_->getSettings().plotKind, stcGraphicSettings::kBar);
    EXPECT_EQ(dialog_->getSettings().scale, 1);
    EXPECT_EQ(dialog_->getSettings().log, 0);

    dialog_->setPlotOptions(stcGraphicSettings::kPoint, 0, 1);
    EXPECT_EQ(buttons().substr(0, 5),
              "010"
              "01");
}

TEST_F(DisplayParametersTest, DefinitionLimitLowersTheDefinitionAndTheBar) {
    // A limit of 64, below the definition 128, lowers the definition to 64 and makes 64 the last
    // position the bar can reach (nMax - nPage + 1). A line down at 64 therefore stays at 64, and
    // a line up gives 63, which is sent to the owner. A higher limit does not raise the definition
    // back.
    dialog_->setDefinitionLimit(64);
    EXPECT_EQ(dialog_->getSettings().definition, 64);
    EXPECT_EQ(text(IDC_DP_DEFINITION_TEXT), "Definition 64");
    SCROLLINFO info = {};
    info.cbSize = sizeof(SCROLLINFO);
    info.fMask = SIF_ALL;
    GetScrollInfo(GetDlgItem(window_, IDC_DP_DEFINITION), SB_CTL, &info);
    EXPECT_EQ(info.nMin, 1);
    EXPECT_EQ(info.nPos, 64);
    EXPECT_EQ(info.nMax - static_cast<int>(info.nPage) + 1, 64);  // the last reachable position
    scroll(IDC_DP_DEFINITION, SB_LINEDOWN);
    EXPECT_EQ(dialog_->getSettings().definition, 64);
    scroll(IDC_DP_DEFINITION, SB_LINEUP);
    EXPECT_EQ(dialog_->getSettings().definition, 63);
    ASSERT_FALSE(sentToOwner.empty());
    EXPECT_EQ(sentToOwner.back(), std::make_pair(kDisplayParametersDefinition, LPARAM{63}));
    // A higher limit keeps the definition.
    dialog_->setDefinitionLimit(256);
    EXPECT_EQ(dialog_->getSettings().definition, 63);
}

TEST_F(DisplayParametersTest, ScrollCodesOfTheContrastBar) {
    // A page down from 64 gives 80, a step of 16.
    scroll(IDC_DP_CONTRAST, SB_PAGEDOWN);
    EXPECT_EQ(dialog_->getSettings().contrast, 80);
    EXPECT_EQ(text(IDC_DP_CONTRAST_TEXT), "Bright 80");
    // Tracking and the end of a scroll change nothing.
    sentToOwner.clear();
    scroll(IDC_DP_CONTRAST, SB_THUMBTRACK);
    scroll(IDC_DP_CONTRAST, SB_ENDSCROLL);
    EXPECT_TRUE(sentToOwner.empty());
    // Home sets the value to 0 and leaves the thumb.
    scroll(IDC_DP_CONTRAST, SB_TOP);
    EXPECT_EQ(dialog_->getSettings().contrast, 0);
    EXPECT_EQ(barPosition(IDC_DP_CONTRAST), 80);
    ASSERT_EQ(sentToOwner.size(), 1u);
    EXPECT_EQ(sentToOwner[0], std::make_pair(kDisplayParametersContrast, LPARAM{0}));
}

TEST_F(DisplayParametersTest, EnterDoesNothingAndCancelHidesAndTellsTheOwner) {
    // The window is shown without activation so its visibility can be checked. IDOK leaves it
    // shown and sends nothing. WM_CLOSE hides it and sends kDisplayParametersHidden, while cell_
    // stays set, so the window is not destroyed.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_TRUE(sentToOwner.empty());
    SendMessageA(window_, WM_CLOSE, 0, 0);
    guitest::pumpPending();
    ASSERT_NE(cell_, nullptr);
    EXPECT_FALSE(IsWindowVisible(window_));
    ASSERT_EQ(sentToOwner.size(), 1u);
    EXPECT_EQ(sentToOwner[0].first, kDisplayParametersHidden);
}

TEST_F(DisplayParametersTest, TheClickThatFollowsTheFocusChangesNothing) {
    const std::string before = buttons();
    // WM_SETFOCUS arms the swallow for the next command. The Scale click is undone, leaving the
    // buttons and the scale as they were and sending nothing. The axis X click that follows
    // counts: it sets axis 0 and, by the perpendicular rule, plane YZ.
    SendMessageA(window_, WM_SETFOCUS, 0, 0);
    click(IDC_DP_SCALE);   // a push-like check box toggles itself before its command arrives
    click(IDC_DP_AXIS_X);  // and a radio button checks itself
    EXPECT_EQ(buttons().substr(0, 5), before.substr(0, 5));
    EXPECT_EQ(dialog_->getSettings().scale, 0);
    EXPECT_EQ(sentToOwner.size(), 1u);  // the second click is a command again
    EXPECT_EQ(dialog_->getSettings().axis, 0);
    EXPECT_TRUE(checked(IDC_DP_PLANE_YZ));
}

TEST(ResultViewSupport, ColoursAndTheWrappingScrollStep) {
    // Runs without the fixture, with a STATIC window as owner; the window and its owner are
    // destroyed at the end.
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    qelDialog* cell = nullptr;
    ASSERT_TRUE(createResultDisplayDlg(GetModuleHandleA(nullptr), owner, &cell, 0, 0));
    HWND window = cell->getWindow();
    HDC context = CreateCompatibleDC(nullptr);
    // WM_CTLCOLORSTATIC for the contrast text returns the stock light grey brush and sets black
    // text on a transparent background.
    const auto brush = SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                                    reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_DP_CONTRAST_TEXT)));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH)));
    // The window's two values read black on the grey; the views' shared colours write statics white.
    EXPECT_EQ(GetTextColor(context), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(context), TRANSPARENT);
    // onResultViewCtlColor turns a static's text white, and returns nullptr for a button under
    // WM_CTLCOLORBTN.
    onResultViewCtlColor(*cell, GetDlgItem(window, IDC_DP_DEFINITION_TEXT), context, WM_CTLCOLORSTATIC);
    EXPECT_EQ(GetTextColor(context), RGB(255, 255, 255));
    EXPECT_EQ(onResultViewCtlColor(*cell, GetDlgItem(window, IDC_DP_BAR), context, WM_CTLCOLORBTN), nullptr);
    DeleteDC(context);

    // A selector of five entries (0 to 4, page 1) and one of 40 entries with a page of 2.
    stcScrollBar bar;
    // The arguments after SB_CTL are the minimum, the maximum, the page and the starting position.
    // Starting at 4, a line down wraps to 0 and a line up from 0 wraps to 4. Without wrap, a line
    // down at 4 stays at 4.
    bar.initialize(GetDlgItem(window, IDC_DP_CONTRAST), SB_CTL, 0, 4, 1, 4, TRUE);
    EXPECT_EQ(bar.scrollWrap(SB_LINEDOWN, true), 0);
    EXPECT_EQ(bar.scrollWrap(SB_LINEUP, true), 4);
    EXPECT_EQ(bar.scrollWrap(SB_LINEUP, true), 3);
    bar.setPos(4, TRUE);
    EXPECT_EQ(bar.scrollWrap(SB_LINEDOWN, false), 4);
    // With 0 to 40 and a page of 2, the last reachable position is 40 - 2 + 1 = 39. A line up from
    // 0 therefore wraps to 39, a line down from 39 wraps to 0, and a page down moves by the page,
    // from 0 to 2.
    bar.initialize(GetDlgItem(window, IDC_DP_CONTRAST), SB_CTL, 0, 40, 2, 0, TRUE);
    EXPECT_EQ(bar.scrollWrap(SB_LINEUP, true), 39);
    EXPECT_EQ(bar.scrollWrap(SB_LINEDOWN, true), 0);
    EXPECT_EQ(bar.scrollWrap(SB_PAGEDOWN, true), 2);
    DestroyWindow(window);
    DestroyWindow(owner);
}

}  // namespace
