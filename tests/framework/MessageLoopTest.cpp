// A held key's repetition presses no button, in the program's message loop (routeMessage, through which
// the tests' pumps route too) and in the system's modal loops (HeldKeyFilter); a fresh press does,
// and a held Space still types spaces into an edit. Nor does a key pressed before the program moved
// the keyboard by itself press a button where it went.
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

// A key message's data as the keyboard gives it: one press of `key`, `repeated` when the key was down
// already (the key held; a key-up always is).
LPARAM keyData(UINT message, WPARAM key, bool repeated) {
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC))
                            << 16;
    if (message == WM_KEYUP) return 1 | scanCode | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    return 1 | scanCode | (repeated ? LPARAM(1) << 30 : 0);
}
// Posts a key-down of `key` to `window`: `repeated` when the key was down already.
void postKeyDown(HWND window, WPARAM key, bool repeated) {
    PostMessageW(window, WM_KEYDOWN, key, keyData(WM_KEYDOWN, key, repeated));
}
void postKeyUp(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYUP, key, keyData(WM_KEYUP, key, true));
}
// A key held down: its first key-down (fresh, or a repetition whose first press went elsewhere), two
// repetitions, the key-up.
void postHeldKey(HWND window, WPARAM key, bool firstRepeated) {
    postKeyDown(window, key, firstRepeated);
    postKeyDown(window, key, true);
    postKeyDown(window, key, true);
    postKeyUp(window, key);
}

// The dialog of OK, Cancel and an edit, shown and active, the keyboard moved to its control `focus`
// as Tab moves it; none when it could not be made.
HWND openKeysDialog(int focus) {
    HWND window = CreateDialogParamW(fwtest::instance(), MAKEINTRESOURCEW(IDD_TEST_OK_CANCEL), nullptr,
                                     keysDialogProcedure, 0);
    if (window == nullptr) return nullptr;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, focus)), TRUE);
    return window;
}

struct KeyCase {
    const char* name;
    int focus;  // the control with the keyboard focus
    WPARAM key;
    // The key went down before the focus came there: held while it moved (its first key-down a
    // repetition), or pressed before the program moved it.
    bool downBefore;
    int pressed;  // the button pressed once, or 0 for none
    const wchar_t* typed = L"";
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// The buttons pressed and the edit's text are those of `c`.
void expectPressedAndTyped(HWND window, const KeyCase& c) {
    EXPECT_EQ(commands, c.pressed != 0 ? std::vector<int>{c.pressed} : std::vector<int>{});
    wchar_t text[16] = {};
    GetDlgItemTextW(window, IDC_TEST_EDIT, text, 16);
    EXPECT_EQ(std::wstring(text), c.typed);
}

const KeyCase kHeldCases[] = {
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

class HeldKeyTest : public ::testing::TestWithParam<KeyCase> {
  protected:
    void SetUp() override { commands.clear(); }
};

// The program's loop: the keys posted to the focus and routed by the tests' pump, which routes
// through routeMessage as the program's loop does.
TEST_P(HeldKeyTest, InTheProgramsLoopOnlyAFreshPressPresses) {
    const KeyCase& c = GetParam();
    HWND window = openKeysDialog(c.focus);
    ASSERT_NE(window, nullptr);
    HWND focus = GetDlgItem(window, c.focus);
    ASSERT_EQ(GetFocus(), focus);

    postHeldKey(focus, c.key, c.downBefore);
    guitest::pumpPending();

    expectPressedAndTyped(window, c);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeyTest, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The focus is where the program moved it; a key that went down before is handled after the move.
const KeyCase kMovedCases[] = {
    {"ReturnPressedBefore", IDOK, VK_RETURN, true, 0},
    {"ReturnPressedSince", IDOK, VK_RETURN, false, IDOK},
    {"SpacePressedBefore", IDCANCEL, VK_SPACE, true, 0},
    {"SpacePressedSince", IDCANCEL, VK_SPACE, false, IDCANCEL},
    // Escape cancels wherever the keyboard is: where it went changes nothing of what it meant.
    {"EscapePressedBefore", IDOK, VK_ESCAPE, true, IDCANCEL},
    {"SpacePressedBeforeInTheEdit", IDC_TEST_EDIT, VK_SPACE, true, 0, L" "},
};

class MovedKeyboardTest : public HeldKeyTest {};

// The program moved the keyboard by itself (a run's end puts it on the Run button) while a key that
// was pressed before, meant for what the window showed then, still waited in the queue: the key
// presses nothing there. One pressed since the move does.
TEST_P(MovedKeyboardTest, AKeyPressedBeforeTheMovePressesNothingWhereItWent) {
    const KeyCase& c = GetParam();
    // A tick before the move: the key went down then.
    const DWORD before = GetTickCount() - 1;
    HWND window = openKeysDialog(c.focus);
    ASSERT_NE(window, nullptr);
    HWND focus = GetDlgItem(window, c.focus);
    keyboardMovedByProgram(focus);
    ASSERT_EQ(GetFocus(), focus);

    // Routed as the program's loop routes what it takes from the queue.
    const DWORD pressed = c.downBefore ? before : GetTickCount();
    for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
        MSG typed = {focus, message, c.key, keyData(message, c.key, message == WM_KEYUP), pressed, {}};
        routeMessage(typed, window);
    }
    guitest::pumpPending();

    expectPressedAndTyped(window, c);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Keys, MovedKeyboardTest, ::testing::ValuesIn(kMovedCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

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
