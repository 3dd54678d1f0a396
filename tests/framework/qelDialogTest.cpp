/*
 * Tests qelDialog's lifecycle and message handling through TestDialog, a qelDialogTT whose hooks
 * only count into the global counts, which are reset before each test and each loop case. Dialogs
 * are opened with createDialog and a stcDialogParm record pointing at a qelDialog* cell. The tests
 * expect the cell and getDialogObject to name the object while its window lives, to read nullptr
 * once it is destroyed, and the destructor to run once. Modal cases act from inside the dialog's
 * own loop through fwtest::runFromMessageLoop, while modeless ones post or send messages and pump
 * them with guitest helpers. Failures are expected as message boxes captioned Error, caught by
 * DialogAnswerer.
 */
#include <gtest/gtest.h>

#include "framework/FrameworkTestResources.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelDialog.h"
#include "framework/qelDialogTT.h"

namespace {

// Filled by TestDialog's overrides; -1 in width, height and scrollCode means the hook never ran,
// since 0 is a value the hooks can receive.
struct DialogCounts {
    int constructed = 0;
    int destroyed = 0;
    int initialized = 0;
    int ok = 0;
    int cancel = 0;
    int parentNotifications = 0;
    int usedAfterClose = 0;  // a derived step that ran although the object was gone
    WPARAM sizeType = 0;
    int width = -1, height = -1;
    UINT scrollMessage = 0;
    int scrollCode = -1;
};
// Global because the test has no way to hand the TestDialog objects a pointer; DialogTest::SetUp
// resets it.
DialogCounts counts;

// Records each hook call; the constructor and destructor counts let tests prove an object is
// deleted exactly once when its window goes.
class TestDialog : public qelDialogTT {
  public:
    TestDialog(HWND window, const stcDialogParm* record) : qelDialogTT(window, record) {
        ++counts.constructed;
    }
    ~TestDialog() override { ++counts.destroyed; }
    void onInitDialog(HWND, UINT, WPARAM) override { ++counts.initialized; }
    void onOK() override { ++counts.ok; }
    void onCancel() override { ++counts.cancel; }
    void onSize(WPARAM type, int width, int height) override {
        counts.sizeType = type;
        counts.width = width;
        counts.height = height;
    }
    void onScroll(UINT message, int code) override {
        counts.scrollMessage = message;
        counts.scrollCode = code;
    }
    // Lets the base procedure handle the message first. When it reports closed, the object may
    // already be deleted, so only the local result is returned.
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        const BaseResult base = baseDialogProc(window, message, wParam, lParam);
        if (base.closed) return base.result;
        // Past this point the object must still be the window's.
        if (getDialogObject(window) != this) ++counts.usedAfterClose;
        // A WM_PARENTNOTIFY carrying WM_DESTROY in its low word is a child window reporting its
        // destruction to this dialog.
        if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_DESTROY) ++counts.parentNotifications;
        return base.result;
    }
};

// Gives the dialog API a plain callback; qelDialogProcedure<TestDialog> routes each message to the
// window's TestDialog.
INT_PTR CALLBACK testProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<TestDialog>(window, message, wParam, lParam);
}

class DialogTest : public ::testing::Test {
  protected:
    // Fresh counts per test, since dialogs from earlier tests have written to them.
    void SetUp() override { counts = DialogCounts(); }

    // A modeless test dialog bound to `cell`.
    HWND openModeless(int resourceId, qelDialog** cell, HWND parent = nullptr) {
        // The record's fields are the cell, the modal flag, the tooltip table and the tooltip
        // flag, as TooltipFlagNeedsATable uses them; 0 and nullptr here mean modeless without
        // tooltips.
        stcDialogParm record(cell, 0, nullptr, 0);
        // For a modeless dialog, createDialog returns nonzero on success and 0 on failure, as
        // MissingResourceShowsErrorBoxAndFails expects.
        const int result = createDialog(fwtest::instance(), resourceId, parent, testProcedure, 0, &record);
        EXPECT_NE(0, result);
        // nullptr when creation failed and the cell was never filled.
        return *cell ? (*cell)->getWindow() : nullptr;
    }
};

// Modal results are IDOK = 1 and IDCANCEL = 2.
TEST_F(DialogTest, ModalOkGivesOneAndCancelTwoAndLeavesNothingBehind) {
    struct Case {
        int button;
        int expected;
    };
    for (const Case c : {Case{IDOK, 1}, Case{IDCANCEL, 2}}) {
        SCOPED_TRACE(c.button);
        counts = DialogCounts();
        qelDialog* cell = nullptr;
        HWND window = nullptr;
        // Queued before createDialog blocks in its modal loop and run from inside it, by which
        // time cell names the live dialog; the window handle is kept for checks after the dialog
        // ends.
        fwtest::runFromMessageLoop([&] {
            ASSERT_NE(nullptr, cell);
            window = cell->getWindow();
            SendMessageA(GetDlgItem(window, c.button), BM_CLICK, 0, 0);
        });
        // Modal flag 1: createDialog returns only after the dialog ends, with the value it ended
        // with.
        stcDialogParm record(&cell, 1, nullptr, 0);
        const int result =
            createDialog(fwtest::instance(), IDD_TEST_OK_CANCEL, nullptr, testProcedure, 1, &record);
        EXPECT_EQ(c.expected, result);
        EXPECT_EQ(1, counts.initialized);
        EXPECT_EQ(c.button == IDOK ? 1 : 0, counts.ok);
        EXPECT_EQ(c.button == IDCANCEL ? 1 : 0, counts.cancel);
        EXPECT_EQ(1, counts.destroyed);
        // After a modal run the cell is nullptr, the handle maps to no object and the window no
        // longer exists, so nothing carries into the next case.
        EXPECT_EQ(nullptr, cell);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(nullptr, getDialogObject(window));
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST_F(DialogTest, ModalDialogClosedWithZeroEndsAsCancelWithoutErrorBox) {
    guitest::DialogAnswerer answerer;
    qelDialog* cell = nullptr;
    // Closing a modal dialog with 0 yields IDCANCEL rather than a failure, so no error box is
    // shown.
    fwtest::runFromMessageLoop([&] { cell->closeDialog(0); });
    stcDialogParm record(&cell, 1, nullptr, 0);
    EXPECT_EQ(IDCANCEL,
              createDialog(fwtest::instance(), IDD_TEST_OK_CANCEL, nullptr, testProcedure, 1, &record));
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_EQ(nullptr, cell);
}

TEST_F(DialogTest, DialogWithoutOkOrCancelClosesByEscapeCloseAndMenuCancel) {
    enum Way { Escape, Close, MenuCancel };
    for (const Way way : {Escape, Close, MenuCancel}) {
        // Twenty rounds per way, since a close that leaves a late message for a freed object need
        // not fail every time.
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << "way " << way << " round " << round);
            counts = DialogCounts();
            qelDialog* cell = nullptr;
            HWND window = openModeless(IDD_TEST_NO_BUTTONS, &cell);
            ASSERT_NE(nullptr, window);
            if (way == Escape) {
                PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
            } else if (way == Close) {
                PostMessageA(window, WM_CLOSE, 0, 0);
            } else {
                // A WM_COMMAND with notification code 0 is what a menu item sends.
                PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            }
            // Posted messages need pumping: wait until the cell is cleared, then drain what
            // remains, so any message reaching the object after closing would show up in
            // usedAfterClose.
            EXPECT_TRUE(guitest::pumpUntil([&] { return cell == nullptr; }));
            EXPECT_TRUE(guitest::pumpPosted());
            EXPECT_EQ(1, counts.cancel);
            EXPECT_EQ(0, counts.ok);
            EXPECT_EQ(1, counts.destroyed);
            EXPECT_EQ(0, counts.usedAfterClose);
            EXPECT_FALSE(IsWindow(window));
            // Cleans up only when the close failed, so the next round starts without a leftover
            // window.
            if (cell) DestroyWindow(cell->getWindow());
        }
    }
}

TEST_F(DialogTest, OkCommandCountsOnlyFromTheDialogsOwnButton) {
    qelDialog* cell = nullptr;
    HWND window = openModeless(IDD_TEST_OK_CANCEL, &cell);
    ASSERT_NE(nullptr, window);
    // Another window's handle, or none, is not the OK button of a dialog that has one.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_TEST_EDIT)));
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // An IDCANCEL command with no control handle is also ignored by this dialog, which has a
    // Cancel button.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(0, counts.ok);
    EXPECT_EQ(0, counts.cancel);
    EXPECT_EQ(cell, getDialogObject(window));
    // Only the OK button's own handle counts: onOK runs once and the dialog closes, clearing the
    // cell.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    EXPECT_EQ(1, counts.ok);
    EXPECT_EQ(nullptr, cell);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(0, counts.usedAfterClose);
}

TEST_F(DialogTest, MissingResourceShowsErrorBoxAndFails) {
    guitest::DialogAnswerer answerer;
    qelDialog* cell = nullptr;
    stcDialogParm modal(&cell, 1, nullptr, 0);
    // The modal form returns 0 or less on failure and the modeless form returns 0. Each shows one
    // Error box, and no TestDialog is constructed.
    EXPECT_LE(createDialog(fwtest::instance(), IDD_TEST_MISSING, nullptr, testProcedure, 1, &modal), 0);
    stcDialogParm modeless(&cell, 0, nullptr, 0);
    EXPECT_EQ(0, createDialog(fwtest::instance(), IDD_TEST_MISSING, nullptr, testProcedure, 0, &modeless));
    ASSERT_EQ(2u, answerer.boxes().size());
    for (const guitest::MessageBoxRecord& box : answerer.boxes()) {
        EXPECT_EQ("Error", box.caption);
        EXPECT_FALSE(box.text.empty());
    }
    EXPECT_EQ(nullptr, cell);
    EXPECT_EQ(0, counts.constructed);
}

TEST_F(DialogTest, ModelessWindowRequestedTwiceThroughItsCellIsCreatedOnce) {
    qelDialog* cell = nullptr;
    // The openers' pattern: a window that exists is only shown again.
    auto request = [&] {
        if (cell) {
            ShowWindow(cell->getWindow(), SW_SHOW);
            return;
        }
        openModeless(IDD_TEST_NO_BUTTONS, &cell);
    };
    // The second request must find the cell set and only show the existing window.
    request();
    HWND first = cell ? cell->getWindow() : nullptr;
    request();
    EXPECT_EQ(1, counts.constructed);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(first, cell->getWindow());
    EXPECT_EQ(cell, getDialogObject(first));
    // Destroying the window directly, not through the object, still clears the cell and the
    // handle's mapping.
    DestroyWindow(first);
    EXPECT_EQ(nullptr, cell);
    EXPECT_EQ(nullptr, getDialogObject(first));
}

TEST_F(DialogTest, WithoutARecordTheObjectUsesItsOwnCell) {
    // CreateDialogParamA with lParam 0 passes no stcDialogParm, yet an object is still attached,
    // is modeless and is deleted with its window.
    HWND window = CreateDialogParamA(fwtest::instance(), MAKEINTRESOURCEA(IDD_TEST_NO_BUTTONS), nullptr,
                                     testProcedure, 0);
    ASSERT_NE(nullptr, window);
    qelDialog* object = getDialogObject(window);
    ASSERT_NE(nullptr, object);
    EXPECT_FALSE(object->isModal());
    DestroyWindow(window);
    EXPECT_EQ(1, counts.destroyed);
}

// Counts WM_PARENTNOTIFY for the bystander window, adding to the same counter TestDialog uses.
LRESULT CALLBACK countingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PARENTNOTIFY) ++counts.parentNotifications;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(DialogTest, DestroyNotifiesTheRealParentOnlyAndNoOtherWindow) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = countingWindowProc;
    windowClass.hInstance = fwtest::instance();
    windowClass.lpszClassName = "FrameworkTestBystander";
    RegisterClassA(&windowClass);
    // A top-level window unrelated to the dialogs: a notification sent to the wrong window would
    // land here and raise the count.
    HWND bystander = CreateWindowA("FrameworkTestBystander", "Bystander", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                   nullptr, nullptr, fwtest::instance(), nullptr);
    ASSERT_NE(nullptr, bystander);

    // A window without a parent tells nobody.
    qelDialog* lonely = nullptr;
    DestroyWindow(openModeless(IDD_TEST_NO_BUTTONS, &lonely));
    // Zero shows the parentless dialog notified neither the bystander nor any open dialog.
    EXPECT_EQ(0, counts.parentNotifications);

    // A child tells its parent.
    qelDialog* parent = nullptr;
    qelDialog* child = nullptr;
    HWND parentWindow = openModeless(IDD_TEST_OK_CANCEL, &parent);
    HWND childWindow = openModeless(IDD_TEST_CHILD, &child, parentWindow);
    ASSERT_NE(nullptr, childWindow);
    DestroyWindow(childWindow);
    // At least one, because the parent dialog counts the child's WM_DESTROY notice.
    EXPECT_GE(counts.parentNotifications, 1);
    EXPECT_EQ(nullptr, child);
    DestroyWindow(parentWindow);
    EXPECT_EQ(nullptr, parent);
    DestroyWindow(bystander);
}

TEST_F(DialogTest, BaseProcedureDispatchesSizeScrollAndStaticColours) {
    qelDialog* cell = nullptr;
    HWND window = openModeless(IDD_TEST_OK_CANCEL, &cell);
    ASSERT_NE(nullptr, window);
    // WM_SIZE packs width and height into the low and high words of lParam: 120 and 45.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 45));
    EXPECT_EQ(120, counts.width);
    EXPECT_EQ(45, counts.height);
    // lParam 0 means the window's own scroll bar, which the base procedure passes to onScroll.
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), counts.scrollMessage);
    EXPECT_EQ(SB_LINEDOWN, counts.scrollCode);
    // A scroll-bar control's message is left to the derived class.
    SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    // Still WM_HSCROLL from before, because the WM_VSCROLL carrying a control handle never reached
    // onScroll.
    EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), counts.scrollMessage);

    HDC context = GetDC(window);
    HWND text = GetDlgItem(window, IDC_TEST_TEXT);
    HWND edit = GetDlgItem(window, IDC_TEST_EDIT);
    // Called directly to see dialogProc's own return value: a static text control gets the black
    // stock brush and white text, while the edit control and WM_CTLCOLOREDIT get 0.
    EXPECT_EQ(reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)),
              cell->dialogProc(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                               reinterpret_cast<LPARAM>(text)));
    EXPECT_EQ(RGB(255, 255, 255), GetTextColor(context));
    EXPECT_EQ(0, cell->dialogProc(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                                  reinterpret_cast<LPARAM>(edit)));
    EXPECT_EQ(0, cell->dialogProc(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(context),
                                  reinterpret_cast<LPARAM>(text)));
    ReleaseDC(window, context);
    DestroyWindow(window);
}

TEST_F(DialogTest, TooltipFlagNeedsATable) {
    stcToolTipEntry table[] = {{IDOK, nullptr, 1, "OK"}, {0, nullptr, 0, nullptr}};
    struct Case {
        stcToolTipEntry* table;
        int flag;
        int expected;
    };
    // Tooltips are on only with both a table and flag 1; getTooltipTable returns the table as
    // passed, even when tooltips are off.
    for (const Case c : {Case{nullptr, 1, 0}, Case{table, 1, 1}, Case{table, 0, 0}}) {
        qelDialog* cell = nullptr;
        stcDialogParm record(&cell, 0, c.table, c.flag);
        ASSERT_NE(0,
                  createDialog(fwtest::instance(), IDD_TEST_NO_BUTTONS, nullptr, testProcedure, 0, &record));
        // The dynamic_cast confirms the cell holds a qelDialogTT.
        auto* dialog = dynamic_cast<qelDialogTT*>(cell);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.expected, dialog->tooltipsEnabled());
        EXPECT_EQ(c.table, dialog->getTooltipTable());
        DestroyWindow(dialog->getWindow());
    }
}

}  // namespace
