// The main window, created in this process from the program's own resources and driven by messages.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/qelBitmapDlgX.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/resource.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestFiles.h"
#include "framework/GuiTestSupport.h"

namespace {

// Fixture for one main window per test, built by MainWindowFixture. Its helpers drive the window
// with the messages a user's clicks and menu choices produce, then read the state back from the
// controls, the menu, the status bar and the view globals.
class MainWindowTest : public mainwindowtest::MainWindowFixture {
  protected:
    // After the base teardown has closed the window, the fixture must have seen a quit code of 0.
    // The window must be destroyed and every view global, Display Parameters included, must be
    // back to null. A test that leaves any of these behind fails here instead of spilling into the
    // next test.
    void TearDown() override {
        MainWindowFixture::TearDown();
        EXPECT_EQ(quitCode, std::optional<int>(0));
        EXPECT_FALSE(IsWindow(window));
        for (qelDialog* view : {statusViewObject, spectrumViewObject, mapViewObject, snrViewObject,
                                tomographyViewObject, displayParametersObject}) {
            EXPECT_EQ(view, nullptr);
        }
    }

    // click goes through the button itself, so a check box flips its own tick as a mouse click
    // would. command skips the controls and sends the bare WM_COMMAND with notification 0 and no
    // control handle, as a menu item or accelerator does.
    void click(int id) { SendMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0); }
    void command(int id) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    std::string title() const { return guitest::windowText(GetDlgItem(window, IDC_VIEW_TITLE)); }
    bool checked(int id) const { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
    // Returns the MF_ flags of the item found by command id; callers mask them with MF_CHECKED or
    // MF_GRAYED.
    UINT menuState(int id) const { return GetMenuState(GetMenu(window), id, MF_BYCOMMAND); }

    // Returns the first child of the status bar class, or null once the bar has been removed; the
    // status-bar test relies on that null.
    HWND statusBar() const { return FindWindowExA(window, nullptr, STATUSCLASSNAMEA, nullptr); }
    // The buffer starts zeroed. When there is no bar, SendMessageA to a null window writes nothing
    // and the result is an empty string, not garbage.
    std::string statusText(int part) const {
        char text[256] = {};
        SendMessageA(statusBar(), SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // Accepts a null view and gives a null handle, so tests can compare handles without checking
    // the pointer first.
    static HWND viewWindow(qelDialog* view) { return view != nullptr ? view->getWindow() : nullptr; }
    static RECT rectOf(HWND w) {
        RECT r = {};
        GetWindowRect(w, &r);
        return r;
    }
    // IntersectRect reports only a non-empty intersection. Because a RECT's right and bottom are
    // exclusive, two windows that merely touch (one's left equal to the other's right) do not
    // count as overlapping, which the placement tests below depend on.
    static bool overlaps(const RECT& a, const RECT& b) {
        RECT both = {};
        return IntersectRect(&both, &a, &b) != FALSE;
    }
    // The work area of the screen the main window is on.
    RECT workArea() const {
        // GetMonitorInfoA needs cbSize set before the call. MONITOR_DEFAULTTONEAREST still yields
        // a monitor if the window lies off every screen.
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        EXPECT_TRUE(GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
        return monitor.rcWork;
    }
    // The visible views among the five, as a string of indices ("0" when only the status view shows).
    static std::string visibleViews() {
        // Display Parameters is left out; the string lists indices in view order. For example,
        // spectrum alone gives "1", and spectrum with map would give "12".
        std::string shown;
        const qelDialog* views[] = {statusViewObject, spectrumViewObject, mapViewObject, snrViewObject,
                                    tomographyViewObject};
        for (int i = 0; i < 5; ++i) {
            if (views[i] != nullptr && IsWindowVisible(views[i]->getWindow())) shown += std::to_string(i);
        }
        return shown;
    }
};

TEST_F(MainWindowTest, StartsIdleOnTheStatusView) {
    EXPECT_EQ(guitest::windowText(window), "Quillon Simulation Zeph");
    EXPECT_EQ(title(), "Simulation Status");
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
    EXPECT_EQ(visibleViews(), "0");
    EXPECT_TRUE(checked(IDC_STATUS_BAR_CHECK));
    EXPECT_FALSE(checked(IDC_DISPLAY_PARAMETERS_CHECK));
    // Silent mode is on from the start, and the menu check mark and isSilent must agree.
    EXPECT_TRUE(menuState(ID_SETTINGS_SILENT) & MF_CHECKED);
    EXPECT_TRUE(main->isSilent());

    ASSERT_NE(statusBar(), nullptr);
    EXPECT_EQ(GetDlgCtrlID(statusBar()), IDC_MAIN_STATUS_BAR);
    // SB_GETPARTS with a zero count returns the number of parts: the state text and the clock.
    EXPECT_EQ(SendMessageA(statusBar(), SB_GETPARTS, 0, 0), 2);
    EXPECT_EQ(statusText(0), "Idle");
    // The clock part is six two-digit fields, a time and then a date, separated as in the pattern.
    EXPECT_TRUE(std::regex_match(statusText(1), std::regex("\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d")))
        << statusText(1);

    // The batch spectrum item starts greyed while the file and settings items start enabled.
    EXPECT_TRUE(menuState(ID_FILE_BATCH_SPECTRUM) & MF_GRAYED);
    for (int id :
         {ID_FILE_READ_SIMULATION, ID_FILE_WRITE_SIMULATION, ID_FILE_READ_SPECIMEN, ID_FILE_WRITE_MODEL,
          ID_SETTINGS_SPECIMEN, ID_SETTINGS_SIMULATION, ID_VIEW_DISPLAY_PARAMETERS}) {
        EXPECT_FALSE(menuState(id) & MF_GRAYED) << id;
    }

    // Every view and the hidden "Display Parameters" window exist from the start.
    for (qelDialog* view :
         {statusViewObject, spectrumViewObject, mapViewObject, snrViewObject, tomographyViewObject}) {
        ASSERT_NE(view, nullptr);
        // The five views are child windows of the main window. Display Parameters is instead an
        // owned top-level window, checked through GW_OWNER below, so it can stand outside the main
        // window.
        EXPECT_EQ(GetParent(view->getWindow()), window);
    }
    ASSERT_NE(displayParametersObject, nullptr);
    EXPECT_FALSE(IsWindowVisible(displayParametersObject->getWindow()));
    EXPECT_EQ(GetWindow(displayParametersObject->getWindow(), GW_OWNER), window);
    // The window's thread handle must run at the lowest priority while idle.
    EXPECT_EQ(GetThreadPriority(main->getThreadHandle()), THREAD_PRIORITY_LOWEST);
}

// The row above the views: each check box shows its whole caption beside its box, in the font the
// dialog got, and no control of the row covers another.
TEST_F(MainWindowTest, TitleRowShowsWholeCaptionsSideBySide) {
    for (const int id : {IDC_DISPLAY_PARAMETERS_CHECK, IDC_STATUS_BAR_CHECK}) {
        HWND box = GetDlgItem(window, id);
        const std::string caption = guitest::windowText(box);
        HDC dc = GetDC(box);
        // The caption is measured in the font the control was given, not the DC's default. The old
        // object is selected back before ReleaseDC so the DC is returned unchanged.
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
        SIZE text = {};
        GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
        TEXTMETRICA metrics = {};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(box, dc);
        // The client rectangle starts at 0, so client.right is the box's width. Example: a
        // 13-pixel check mark, an average character of 7 (half is 3 by integer division) and a
        // 40-pixel caption need a width of at least 56.
        RECT client = {};
        GetClientRect(box, &client);
        // The box, a gap of about half a character, the caption.
        EXPECT_GE(client.right, GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth / 2 + text.cx)
            << caption;
    }
    const int row[] = {IDC_VIEW_TITLE, IDC_DISPLAY_PARAMETERS_CHECK, IDC_STATUS_BAR_CHECK, IDC_PREVIOUS_VIEW,
                       IDC_NEXT_VIEW};
    // j starts after i, so each unordered pair is tested once: five controls give ten pairs.
    for (std::size_t i = 0; i < std::size(row); ++i) {
        for (std::size_t j = i + 1; j < std::size(row); ++j) {
            RECT a = {}, b = {}, both = {};
            GetWindowRect(GetDlgItem(window, row[i]), &a);
            GetWindowRect(GetDlgItem(window, row[j]), &b);
            EXPECT_FALSE(IntersectRect(&both, &a, &b)) << row[i] << " and " << row[j];
        }
    }
}

// IDC_VIEW_PLACEMENT is a hidden marker. Every view's top-left corner must match its top-left
// corner on the screen.
TEST_F(MainWindowTest, ViewsSitOnThePlacementArea) {
    RECT placement = {};
    GetWindowRect(GetDlgItem(window, IDC_VIEW_PLACEMENT), &placement);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDC_VIEW_PLACEMENT)));
    for (qelDialog* view :
         {statusViewObject, spectrumViewObject, mapViewObject, snrViewObject, tomographyViewObject}) {
        RECT rect = {};
        GetWindowRect(view->getWindow(), &rect);
        EXPECT_EQ(rect.left, placement.left);
        EXPECT_EQ(rect.top, placement.top);
    }
}

// Only three views take part in the slide: Next goes status, spectrum, map and wraps to status.
// SNR and tomography are never reached. The caption of the main window stays the same throughout.
TEST_F(MainWindowTest, NextGoesThroughSpectrumAndMapBackToStatus) {
    const struct {
        const char* title;
        int view;
        const char* visible;
    } steps[] = {{"Spectrum Simulation", 1, "1"}, {"Map Simulation", 2, "2"}, {"Simulation Status", 0, "0"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.title);
        click(IDC_NEXT_VIEW);
        guitest::pumpPending();
        EXPECT_EQ(title(), step.title);
        EXPECT_EQ(main->getCurrentView(), step.view);
        EXPECT_EQ(visibleViews(), step.visible);
        EXPECT_EQ(guitest::windowText(window), "Quillon Simulation Zeph");
    }
}

// Previous wraps the other way, so from status it lands on map before spectrum.
TEST_F(MainWindowTest, PreviousFromStatusGivesMapThenSpectrum) {
    click(IDC_PREVIOUS_VIEW);
    EXPECT_EQ(title(), "Map Simulation");
    EXPECT_EQ(visibleViews(), "2");
    click(IDC_PREVIOUS_VIEW);
    EXPECT_EQ(title(), "Spectrum Simulation");
    EXPECT_EQ(visibleViews(), "1");
}

// Indices 0 and 2 name their own views. Sliding to spectrum first makes the fallback for every
// other index distinguishable from the status view.
TEST_F(MainWindowTest, WindowOfAViewIndex) {
    EXPECT_EQ(main->getDialogWindowHandle(0), viewWindow(statusViewObject));
    EXPECT_EQ(main->getDialogWindowHandle(2), viewWindow(mapViewObject));
    // Any other index is the current view, the SNR and tomography views included.
    main->slideView(+1);
    for (int index : {-1, 3, 4, 7})
        EXPECT_EQ(main->getDialogWindowHandle(index), viewWindow(spectrumViewObject));
    // A slide by 0 keeps the current view.
    main->slideView(0);
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kSpectrumView);
}

// Removing the bar shrinks the window from the bottom only, by the bar height plus 3 pixels. For
// example, a 20-pixel bar moves the bottom up by 23 while the top stays. Restoring it brings the
// bottom back exactly.
TEST_F(MainWindowTest, StatusCheckBoxRemovesAndRestoresTheBar) {
    RECT before = {};
    GetWindowRect(window, &before);
    const int barHeight = main->getBarSize().cy;
    ASSERT_GT(barHeight, 0);

    click(IDC_STATUS_BAR_CHECK);
    EXPECT_FALSE(checked(IDC_STATUS_BAR_CHECK));
    EXPECT_FALSE(main->isStatusBarShown());
    EXPECT_EQ(statusBar(), nullptr);
    RECT without = {};
    GetWindowRect(window, &without);
    EXPECT_EQ(before.bottom - without.bottom, barHeight + 3);
    EXPECT_EQ(before.top, without.top);

    click(IDC_STATUS_BAR_CHECK);
    EXPECT_TRUE(checked(IDC_STATUS_BAR_CHECK));
    ASSERT_NE(statusBar(), nullptr);
    // The texts are back at once, without waiting for the next timed refresh.
    EXPECT_EQ(statusText(0), "Idle");
    EXPECT_FALSE(statusText(1).empty());
    RECT with = {};
    GetWindowRect(window, &with);
    EXPECT_EQ(with.bottom, before.bottom);
}

// The clock shows seconds, so a running refresh must rewrite it while the state text stays "Idle".
TEST_F(MainWindowTest, TheTimeKeepsGoingWhileIdle) {
    const std::string first = statusText(1);
    EXPECT_TRUE(guitest::pumpUntil([&] { return statusText(1) != first; })) << first;
    EXPECT_EQ(statusText(0), "Idle");
}

// Return, IDOK and ID_HELP are all handled without closing the window, sliding or raising a box.
// DialogAnswerer records any message box, so an empty record proves none appeared. pumpPosted
// handles the posted key before the checks.
TEST_F(MainWindowTest, EnterAndHelpDoNothing) {
    guitest::DialogAnswerer answerer;
    guitest::postKey(window, VK_RETURN);
    command(IDOK);
    command(ID_HELP);
    EXPECT_TRUE(guitest::pumpPosted());
    // The global still being set shows the window was not deleted by the IDOK command.
    ASSERT_NE(quillonDialogObject, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(title(), "Simulation Status");
    EXPECT_EQ(visibleViews(), "0");
    EXPECT_TRUE(answerer.boxes().empty());
}

// Silent flips its own mark and isSilent, but does not enable or grey the file items or change the
// view.
TEST_F(MainWindowTest, SilentTogglesOnlyItsCheckMark) {
    command(ID_SETTINGS_SILENT);
    EXPECT_FALSE(menuState(ID_SETTINGS_SILENT) & MF_CHECKED);
    EXPECT_FALSE(main->isSilent());
    EXPECT_FALSE(menuState(ID_FILE_READ_SIMULATION) & MF_GRAYED);
    EXPECT_EQ(title(), "Simulation Status");
    command(ID_SETTINGS_SILENT);
    EXPECT_TRUE(menuState(ID_SETTINGS_SILENT) & MF_CHECKED);
    EXPECT_TRUE(main->isSilent());
}

// enableFileMenus(false) greys file and settings items alike, but not Silent. Turning them back on
// leaves the batch spectrum item greyed.
TEST_F(MainWindowTest, FileMenusGreyAndComeBackButBatchStaysGrey) {
    main->enableFileMenus(false);
    for (int id : {ID_FILE_READ_SIMULATION, ID_FILE_WRITE_SIMULATION_PARAMETERS, ID_SETTINGS_MODEL,
                   ID_FILE_BATCH_SPECTRUM}) {
        EXPECT_TRUE(menuState(id) & MF_GRAYED) << id;
    }
    EXPECT_FALSE(menuState(ID_SETTINGS_SILENT) & MF_GRAYED);
    main->enableFileMenus(true);
    EXPECT_FALSE(menuState(ID_FILE_READ_SIMULATION) & MF_GRAYED);
    EXPECT_FALSE(menuState(ID_SETTINGS_MODEL) & MF_GRAYED);
    EXPECT_TRUE(menuState(ID_FILE_BATCH_SPECTRUM) & MF_GRAYED);
}

// The box toggles the window. The menu command only shows it: two in a row leave it visible, where
// a toggle would hide it again.
TEST_F(MainWindowTest, DisplayParametersFollowTheDpBoxAndTheMenu) {
    qelDialog* const window0 = displayParametersObject;
    HWND dp = viewWindow(displayParametersObject);
    click(IDC_DISPLAY_PARAMETERS_CHECK);
    EXPECT_TRUE(IsWindowVisible(dp));
    click(IDC_DISPLAY_PARAMETERS_CHECK);
    EXPECT_FALSE(IsWindowVisible(dp));

    command(ID_VIEW_DISPLAY_PARAMETERS);
    command(ID_VIEW_DISPLAY_PARAMETERS);
    EXPECT_TRUE(IsWindowVisible(dp));
    EXPECT_EQ(displayParametersObject, window0);  // shown again, never made twice

    // Closing the window only hides it, and the "DP" box follows.
    CheckDlgButton(window, IDC_DISPLAY_PARAMETERS_CHECK, BST_CHECKED);
    SendMessageA(dp, WM_CLOSE, 0, 0);
    guitest::pumpPending();
    EXPECT_FALSE(IsWindowVisible(dp));
    EXPECT_EQ(displayParametersObject, window0);
    EXPECT_FALSE(checked(IDC_DISPLAY_PARAMETERS_CHECK));
}

TEST_F(MainWindowTest, DisplayParametersOpenBesideTheMainWindowUntilTheUserMovesThem) {
    HWND dp = viewWindow(displayParametersObject);
    const RECT work = workArea();
    const auto onScreen = [&](const RECT& r) {
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    };

    // At the top left of the screen, the main window has room on its right.
    SetWindowPos(window, nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    click(IDC_DISPLAY_PARAMETERS_CHECK);
    ASSERT_TRUE(IsWindowVisible(dp));
    RECT shown = rectOf(dp);
    RECT mainRect = rectOf(window);
    EXPECT_FALSE(overlaps(shown, mainRect));
    // The window opens flush with the main window's right edge. Touching edges do not count as
    // overlap.
    EXPECT_EQ(shown.left, mainRect.right);
    EXPECT_EQ(shown.top, mainRect.top);
    EXPECT_TRUE(onScreen(shown));
    click(IDC_DISPLAY_PARAMETERS_CHECK);

    // Against the right edge: on its left, still on the screen.
    SetWindowPos(window, nullptr, work.right - (mainRect.right - mainRect.left), work.top + 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    // The main window's right now equals the work area's right, leaving no room on that side. The
    // menu command shows the hidden window, which must then open flush on the left.
    command(ID_VIEW_DISPLAY_PARAMETERS);
    shown = rectOf(dp);
    mainRect = rectOf(window);
    EXPECT_FALSE(overlaps(shown, mainRect));
    EXPECT_EQ(shown.right, mainRect.left);
    EXPECT_EQ(shown.top, mainRect.top);
    EXPECT_TRUE(onScreen(shown));

    // Where the user puts the window, it opens again.
    SetWindowPos(dp, nullptr, work.left + 20, work.top + 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // SetWindowPos does not send WM_EXITSIZEMOVE, so it is sent by hand. That end of a move is
    // what makes the window remember the user's position for its next opening.
    SendMessageA(dp, WM_EXITSIZEMOVE, 0, 0);
    SendMessageA(dp, WM_CLOSE, 0, 0);
    guitest::pumpPending();
    ASSERT_FALSE(IsWindowVisible(dp));
    click(IDC_DISPLAY_PARAMETERS_CHECK);
    ASSERT_TRUE(IsWindowVisible(dp));
    EXPECT_EQ(rectOf(dp).left, work.left + 20);
    EXPECT_EQ(rectOf(dp).top, work.top + 300);
}

// The first image window of a view and Display Parameters both open beside the main window: neither
// covers the other, whichever is shown first, so both captions stay in sight.
TEST_F(MainWindowTest, TheFirstImageWindowAndDisplayParametersLeaveEachOtherInSight) {
    HWND dp = viewWindow(displayParametersObject);
    const RECT work = workArea();
    SetWindowPos(window, nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Each image is a 200 by 100 bitmap in a window owned by the map view.
    // kNotifyOnPositionChanged is passed so the placement logic takes part.
    const auto showImage = [&](qelBitmapDlgXKit& kit) {
        ASSERT_TRUE(kit.bitmap.create(nullptr, gui_test::makeBitmapHeader(200, 100)));
        kit.show(fwtest::instance(), viewWindow(mapViewObject), "Image", kNotifyOnPositionChanged, 0.0f, 0.0f,
                 true);
        ASSERT_NE(kit.getWindow(), nullptr);
    };
    // Both orders are tried. The loop ends by unticking DP, so each pass starts with Display
    // Parameters hidden.
    for (const bool displayFirst : {true, false}) {
        SCOPED_TRACE(displayFirst ? "Display Parameters first" : "image window first");
        qelBitmapDlgXKit kit;
        if (displayFirst) click(IDC_DISPLAY_PARAMETERS_CHECK);
        showImage(kit);
        if (!displayFirst) click(IDC_DISPLAY_PARAMETERS_CHECK);
        ASSERT_TRUE(IsWindowVisible(dp));
        const RECT image = rectOf(kit.getWindow()->getWindow());
        EXPECT_FALSE(overlaps(image, rectOf(dp)));
        EXPECT_FALSE(overlaps(image, rectOf(window)));
        EXPECT_FALSE(overlaps(rectOf(dp), rectOf(window)));
        // Display Parameters keeps its place flush right of the main window whichever was shown
        // first, so the image window must be the one that moves aside.
        EXPECT_EQ(rectOf(dp).left, rectOf(window).right);
        click(IDC_DISPLAY_PARAMETERS_CHECK);
    }
}

TEST_F(MainWindowTest, ColoursOfTheBackgroundAndTheViewTitle) {
    // A memory DC stands in for the control's DC. The handler sets colours on the DC passed in
    // wParam, and they are read back from it.
    HDC context = CreateCompatibleDC(nullptr);
    const auto titleBrush = SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                                         reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_VIEW_TITLE)));
    EXPECT_EQ(titleBrush, reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetTextColor(context), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(context), RGB(0, 0, 0));

    const auto boxBrush = SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                                       reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_STATUS_BAR_CHECK)));
    // The check box gets a hollow brush and transparent text, so the light grey dialog background
    // shows through behind its caption.
    EXPECT_EQ(boxBrush, reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH)));
    EXPECT_EQ(GetBkMode(context), TRANSPARENT);

    const auto background = SendMessageA(window, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(context),
                                         reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(background, reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH)));
    DeleteDC(context);
}

// The trajectory commands have no menu items and change nothing visible while no run records
// trajectories; an unknown command does nothing.
TEST_F(MainWindowTest, TrajectoryAndUnknownCommandsChangeNothingVisible) {
    guitest::DialogAnswerer answerer;
    // The ids are sent as raw command numbers; 12345 is one the window does not know.
    for (int id : {40085, 40087, 40089, 40091, 12345}) {
        command(id);
    }
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_TRUE(answerer.boxes().empty());
    // The answerer cancelled no dialog, so none of the commands opened one.
    EXPECT_EQ(answerer.cancelledDialogs(), 0);
    EXPECT_EQ(title(), "Simulation Status");
    EXPECT_EQ(statusText(0), "Idle");
}

// Each way of closing, many times in one process: the window, its views and its thread go, the object
// is deleted before any of its code could run again, and the quit message carries 0.
TEST(MainWindowClosing, EscapeCloseAndCancelTwentyTimesEach) {
    // This test builds each window itself with createMainDialog, outside the fixture, sixty times
    // in one process. Leftover state from one close would break the next creation.
    enum Way { kEscape, kClose, kCancel };
    for (Way way : {kEscape, kClose, kCancel}) {
        for (int i = 0; i < 20; ++i) {
            // The enum prints as 0, 1 or 2, so a failure names its way and round, for example
            // "1/7".
            SCOPED_TRACE(std::to_string(way) + "/" + std::to_string(i));
            ASSERT_TRUE(
                createMainDialog(GetModuleHandleA(nullptr), nullptr, &quillonDialogObject, 0, 0, nullptr));
            ASSERT_NE(quillonDialogObject, nullptr);
            HWND window = quillonDialogObject->getWindow();
            if (way == kEscape) {
                guitest::postKey(window, VK_ESCAPE);
            } else if (way == kClose) {
                PostMessageA(window, WM_CLOSE, 0, 0);
            } else {
                // IDCANCEL goes in wParam with notification 0, as a Cancel accelerator would send
                // it.
                PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            }
            // The dialog resets its own global when deleted, so waiting for null waits for the
            // deletion itself, not just the window's destruction.
            ASSERT_TRUE(guitest::pumpUntil([] { return quillonDialogObject == nullptr; }));
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(statusViewObject, nullptr);
            EXPECT_EQ(displayParametersObject, nullptr);
            // takeQuitCode consumes the recorded code, so the next round must post its own 0.
            EXPECT_EQ(guitest::takeQuitCode(), std::optional<int>(0));
        }
    }
}

// The status view's right edge and its last rows, as the screen shows them.
std::vector<COLORREF> statusViewEdges() {
    // Pixels are read from the screen DC, so they show what is actually painted, including
    // anything covering the view. Samples cover a 26-pixel strip at the right edge (every third
    // row, every second column) and the last 40 rows (every second row, every third column).
    RECT r = {};
    GetWindowRect(statusViewObject->getWindow(), &r);
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    for (int y = r.top; y < r.bottom; y += 3)
        for (int x = r.right - 26; x < r.right; x += 2) pixels.push_back(GetPixel(screen, x, y));
    for (int y = r.bottom - 40; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 3) pixels.push_back(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Equal samples before and after sliding away and back mean the status view was repainted whole,
// with no stale or missing strip.
TEST_F(MainWindowTest, TheStatusViewOpensWholeAsASlideShowsIt) {
    // The focus is read before pumping, so any posted re-show runs in between and must leave it
    // where it was.
    const HWND focusBefore = GetFocus();
    EXPECT_TRUE(guitest::pumpPosted());
    // Showing the view again keeps the keyboard focus where the window put it.
    EXPECT_EQ(GetFocus(), focusBefore);
    const std::vector<COLORREF> atStart = statusViewEdges();
    click(IDC_NEXT_VIEW);
    EXPECT_TRUE(guitest::pumpPosted());
    click(IDC_PREVIOUS_VIEW);
    EXPECT_TRUE(guitest::pumpPosted());
    ASSERT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
    EXPECT_TRUE(atStart == statusViewEdges());
}

TEST_F(MainWindowTest, MinimiseAndRestoreReachTheImageWindowsOfTheViews) {
    // A picture in the spectrum and map views' image windows.
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    ASSERT_NE(spectrum, nullptr);
    ASSERT_NE(map, nullptr);
    const std::pair<qelBitmapDlgXKit*, HWND> kits[] = {{spectrum, spectrum->getWindow()},
                                                       {map, map->getWindow()}};
    for (const auto& [kit, owner] : kits) {
        // A 64 by 48 white picture gives each view a real image window to minimise.
        ASSERT_TRUE(kit->bitmap.create(nullptr, gui_test::makeBitmapHeader(64, 48)));
        kit->bitmap.erase(RGB(255, 255, 255));
        kit->show(fwtest::instance(), owner, "Picture", 0, 0.0f, 0.0f, true);
    }
    ASSERT_NE(spectrum->getImageWindow(), nullptr);
    ASSERT_NE(map->getImageWindow(), nullptr);
    HWND images[] = {spectrum->getImageWindow()->getWindow(), map->getImageWindow()->getWindow()};
    for (HWND image : images) EXPECT_FALSE(IsIconic(image));

    // The minimise and restore go to the main window only. pumpUntil lets whatever it posts run
    // until both image windows follow.
    SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(guitest::pumpUntil([&] { return IsIconic(images[0]) && IsIconic(images[1]); }));
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(guitest::pumpUntil([&] { return !IsIconic(images[0]) && !IsIconic(images[1]); }));
    EXPECT_FALSE(IsIconic(window));
    for (HWND image : images) EXPECT_TRUE(IsWindowVisible(image));
}

}  // namespace
