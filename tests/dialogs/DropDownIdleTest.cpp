// The drop-downs of the settings dialogs used as a user would, inside the dialog's own modal loop: a
// click opens one, a pick or Escape closes it, and then the dialog is idle: the process must use
// (almost) no CPU time while nothing happens.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelMicroscopeDlg.h"
#include "dialogs/qelModelDlg.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"

using settingstest::cellText;
using settingstest::dropDown;

namespace {

// User plus kernel time of the whole process.
double processCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    const auto seconds = [](const FILETIME& time) {
        ULARGE_INTEGER ticks;
        ticks.LowPart = time.dwLowDateTime;
        ticks.HighPart = time.dwHighDateTime;
        return static_cast<double>(ticks.QuadPart) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// Messages this thread takes from its queue while one exists.
class MessageCounter {
  public:
    MessageCounter() {
        active = this;
        hook_ = SetWindowsHookExA(WH_GETMESSAGE, count, nullptr, GetCurrentThreadId());
    }
    ~MessageCounter() {
        UnhookWindowsHookEx(hook_);
        active = nullptr;
    }
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;
    int messages() const { return messages_; }

  private:
    static LRESULT CALLBACK count(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION && wParam == PM_REMOVE && active != nullptr) ++active->messages_;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static MessageCounter* active;
    HHOOK hook_ = nullptr;
    int messages_ = 0;
};
MessageCounter* MessageCounter::active = nullptr;

// A click on the row's value cell; the drop-down that it opens, once it shows its list, or none.
HWND openDropDown(qelListView& list, int row) {
    settingstest::notifyClick(list, row, 1);
    if (!guitest::pumpUntil([&] { return dropDown(list) != nullptr; })) return nullptr;
    HWND combo = dropDown(list);
    guitest::pumpUntil([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; });
    return combo;
}

// A click on item `index` of the dropped list, as the mouse would give it.
void clickItem(HWND combo, int index) {
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    RECT item = {};
    SendMessageA(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageA(info.hwndList, WM_MOUSEMOVE, 0, at);
    PostMessageA(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(info.hwndList, WM_LBUTTONUP, 0, at);
}

struct IdleFigures {
    double cpu_s = -1.0;
    int messages = -1;
};

// Runs `step` from inside the modal loop once the dialog with the caption shows: the loop shows it
// when it first finds nothing to do, and a user meets the dialog only then.
void whenShown(const char* caption, const std::function<void(HWND)>& step, int triesLeft = 500) {
    fwtest::runFromMessageLoop([=] {
        HWND window = FindWindowA(nullptr, caption);
        if (window != nullptr && IsWindowVisible(window)) {
            step(window);
        } else if (triesLeft > 0) {
            whenShown(caption, step, triesLeft - 1);
        } else {
            ADD_FAILURE() << "No dialog \"" << caption << "\" showed";
            if (window != nullptr) settingstest::pressButton(window, IDCANCEL);
        }
    });
}

// Opens the dialog with `open` (modal: it returns when the dialog is closed). From inside the
// dialog's modal loop, `use` works on its list; then the loop is left alone for a second, whose CPU
// time and messages are returned, and the dialog is cancelled.
IdleFigures idleAfterUse(const char* caption, const std::function<void()>& open,
                         const std::function<void(qelListView&)>& use) {
    IdleFigures figures;
    double start_s = 0.0;
    MessageCounter* counter = nullptr;
    whenShown(caption, [&](HWND window) {
        auto* dialog = dynamic_cast<qelSettingsDlg<qelDialogTT>*>(getDialogObject(window));
        if (dialog == nullptr) {
            ADD_FAILURE() << "\"" << caption << "\" is no settings dialog";
            settingstest::pressButton(window, IDCANCEL);
            return;
        }
        use(dialog->getList());
        // What the use left queued goes first: idle starts with an empty queue.
        EXPECT_TRUE(guitest::pumpPosted());
        counter = new MessageCounter;
        start_s = processCpuSeconds();
        fwtest::runFromMessageLoop(
            [&, window] {
                figures.cpu_s = processCpuSeconds() - start_s;
                figures.messages = counter->messages();
                delete counter;
                counter = nullptr;
                settingstest::pressButton(window, IDCANCEL);
            },
            1000);
    });
    open();
    delete counter;
    return figures;
}

// A second of an idle dialog: a spinning loop uses most of it, an idle one a few clock ticks (the
// timer that ends the second and the message hook included).
constexpr double kIdleCpuLimit_s = 0.1;

TEST(DropDownIdle, ModelDialogIdlesAfterAPickAndAnEscape) {
    PhysicalModel model;
    const int collision = model.getAtomModels().getCollisionModel().getModel();
    std::string shownAfterPick, shownAfterEscape, namesOffered;
    const IdleFigures idle = idleAfterUse(
        "Physical Model Settings",
        [&] {
            qelDialog* cell = nullptr;
            EXPECT_FALSE(createModelDlg(fwtest::instance(), nullptr, &cell, 1, 1, &model));
        },
        [&](qelListView& list) {
            HWND combo = openDropDown(list, 6);
            ASSERT_NE(combo, nullptr) << "no drop-down on a click on row 6";
            EXPECT_NE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
            for (int i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
                char name[64] = {};
                SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
                namesOffered += std::string(i > 0 ? "|" : "") + name;
            }
            clickItem(combo, 2);
            EXPECT_TRUE(guitest::pumpUntil([&] { return dropDown(list) == nullptr; }));
            shownAfterPick = cellText(list, 6);

            combo = openDropDown(list, 12);
            ASSERT_NE(combo, nullptr) << "no drop-down on a click on row 12";
            guitest::postKey(combo, VK_ESCAPE);
            EXPECT_TRUE(guitest::pumpUntil([&] { return dropDown(list) == nullptr; }));
            shownAfterEscape = cellText(list, 12);
        });
    EXPECT_EQ(namesOffered, "Rutherford|Browning|Veltan");
    EXPECT_EQ(shownAfterPick, "Veltan");
    EXPECT_EQ(shownAfterEscape, "Kirkpatrick & Wiedman");
    // Cancelled: the model keeps its choice.
    EXPECT_EQ(model.getAtomModels().getCollisionModel().getModel(), collision);
    EXPECT_GE(idle.cpu_s, 0.0) << "the idle second was not measured";
    EXPECT_LT(idle.cpu_s, kIdleCpuLimit_s) << idle.messages << " messages in the idle second";
}

TEST(DropDownIdle, MicroscopeCrystalDropDownIdlesAfterAPickAndAnEscape) {
    Microscope microscope;
    std::string shownAfterPick, shownAfterEscape;
    const IdleFigures idle = idleAfterUse(
        "Microscope Settings",
        [&] {
            qelDialog* cell = nullptr;
            EXPECT_FALSE(createMicroscopeDlg(fwtest::instance(), nullptr, &cell, 1, 1, &microscope));
        },
        [&](qelListView& list) {
            HWND combo = openDropDown(list, qelMicroscopeDlg::kRowCrystal);
            ASSERT_NE(combo, nullptr) << "no drop-down on a click on the crystal row";
            clickItem(combo, 1);
            EXPECT_TRUE(guitest::pumpUntil([&] { return dropDown(list) == nullptr; }));
            shownAfterPick = cellText(list, qelMicroscopeDlg::kRowCrystal);

            combo = openDropDown(list, qelMicroscopeDlg::kRowCrystal);
            ASSERT_NE(combo, nullptr) << "no second drop-down on the crystal row";
            guitest::postKey(combo, VK_ESCAPE);
            EXPECT_TRUE(guitest::pumpUntil([&] { return dropDown(list) == nullptr; }));
            shownAfterEscape = cellText(list, qelMicroscopeDlg::kRowCrystal);
        });
    EXPECT_EQ(shownAfterPick, "Germanium");
    EXPECT_EQ(shownAfterEscape, "Germanium");
    EXPECT_GE(idle.cpu_s, 0.0) << "the idle second was not measured";
    EXPECT_LT(idle.cpu_s, kIdleCpuLimit_s) << idle.messages << " messages in the idle second";
}

}  // namespace
