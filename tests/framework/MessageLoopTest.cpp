// A held key's repetition presses no button, in the program's message loop (routeMessage, through which
// the tests' pumps route too) and in the system's modal loops (HeldKeyFilter); a fresh press does,
// and a held Space still types spaces into an edit.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FrameworkTestResources.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "framework/MessageLoop.h"

namespace {

std::vector<int> commands;  // the buttons pressed, in order

INT_PTR CALLBACK keysDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return TRUE;
    }
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL) return FALSE;
    commands.push_back(id);
    if (GetWindowLongPtrW(window, DWLP_USER) != 0) EndDialog(window, id);  // the modal one
    return TRUE;
}

// Posts a key-down of `key` to `window`, as the keyboard gives it: `repeated` when the key was down
// already (the key held).
void postKeyDown(HWND window, WPARAM key, bool repeated) {
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC))
                            << 16;
    PostMessageW(window, WM_KEYDOWN, key, 1 | scanCode | (repeated ? LPARAM(1) << 30 : 0));
}
void postKeyUp(HWND window, WPARAM key) {
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC))
                            << 16;
    PostMessageW(window, WM_KEYUP, key, 1 | scanCode | (LPARAM(1) << 30) | (LPARAM(1) << 31));
}
// A key held down: its first key-down (fresh, or a repetition whose first press went elsewhere), two
// repetitions, the key-up.
void postHeldKey(HWND window, WPARAM key, bool firstRepeated) {
    postKeyDown(window, key, firstRepeated);
    postKeyDown(window, key, true);
    postKeyDown(window, key, true);
    postKeyUp(window, key);
}

struct HeldKeyCase {
    const char* name;
    int focus;  // the control with the keyboard focus
    WPARAM key;
    bool firstRepeated;  // the focus came there while the key was held
    int pressed;         // the button pressed once, or 0 for none
    const wchar_t* typed = L"";
};

void PrintTo(const HeldKeyCase& c, std::ostream* out) {
    *out << c.name;
}

const HeldKeyCase kCases[] = {
    {"ReturnOnTheDefaultButton", IDOK, VK_RETURN, false, IDOK},
    {"ReturnRepeatedOnTheDefaultButton", IDOK, VK_RETURN, true, 0},
    {"ReturnInTheEdit", IDC_TEST_EDIT, VK_RETURN, false, IDOK},
    {"ReturnRepeatedInTheEdit", IDC_TEST_EDIT, VK_RETURN, true, 0},
    {"EscapeInTheEdit", IDC_TEST_EDIT, VK_ESCAPE, false, IDCANCEL},
    {"EscapeRepeatedInTheEdit", IDC_TEST_EDIT, VK_ESCAPE, true, 0},
    {"SpaceOnAButton", IDCANCEL, VK_SPACE, false, IDCANCEL},
    {"SpaceRepeatedOnAButton", IDCANCEL, VK_SPACE, true, 0},
    {"SpaceHeldInTheEdit", IDC_TEST_EDIT, VK_SPACE, false, 0, L"   "},
};

class HeldKeyTest : public ::testing::TestWithParam<HeldKeyCase> {
  protected:
    void SetUp() override { commands.clear(); }
};

// The program's loop: the keys posted to the focus and routed by the tests' pump, which routes
// through routeMessage as the program's loop does.
TEST_P(HeldKeyTest, InTheProgramsLoopOnlyAFreshPressPresses) {
    const HeldKeyCase& c = GetParam();
    HWND window = CreateDialogParamW(fwtest::instance(), MAKEINTRESOURCEW(IDD_TEST_OK_CANCEL), nullptr,
                                     keysDialogProcedure, 0);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    HWND focus = GetDlgItem(window, c.focus);
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
    ASSERT_EQ(GetFocus(), focus);

    postHeldKey(focus, c.key, c.firstRepeated);
    guitest::pumpPending();

    EXPECT_EQ(commands, c.pressed != 0 ? std::vector<int>{c.pressed} : std::vector<int>{});
    wchar_t text[16] = {};
    GetDlgItemTextW(window, IDC_TEST_EDIT, text, 16);
    EXPECT_EQ(std::wstring(text), c.typed);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeldKeyCase>& info) { return info.param.name; });

// A dialog box's own loop: a key held when the box came (the repetition of the Return that opened a
// box, say) presses none of its buttons; the next fresh key decides.
TEST(HeldKeyFilterTest, InAModalLoopOnlyAFreshPressPresses) {
    const struct {
        WPARAM held;
        WPARAM fresh;
    } cases[] = {{VK_RETURN, VK_ESCAPE}, {VK_ESCAPE, VK_RETURN}};
    const HeldKeyFilter filter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held == VK_RETURN ? "Return held" : "Escape held");
        commands.clear();
        fwtest::runFromMessageLoop([&] {
            HWND focus = GetFocus();
            postKeyDown(focus, c.held, true);
            postKeyUp(focus, c.held);
            postKeyDown(focus, c.fresh, false);
            postKeyUp(focus, c.fresh);
        });
        const INT_PTR ended = DialogBoxParamW(fwtest::instance(), MAKEINTRESOURCEW(IDD_TEST_OK_CANCEL),
                                              nullptr, keysDialogProcedure, 1);
        const int fresh = c.fresh == VK_RETURN ? IDOK : IDCANCEL;
        EXPECT_EQ(ended, fresh);
        EXPECT_EQ(commands, std::vector<int>{fresh});
    }
}

}  // namespace
