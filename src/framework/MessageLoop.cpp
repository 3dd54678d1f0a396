#include "framework/MessageLoop.h"

namespace {

constexpr LPARAM kKeyWasDown = LPARAM(1) << 30;

// Where and when the program last moved the keyboard by itself (the GUI thread's alone).
HWND movedTo = nullptr;
DWORD movedAt = 0;

// The key-down would press a button: Return or Escape where the window with the focus does not take
// the key itself, Space on a button. Asked as the dialog manager asks it, with the message itself.
bool pressesAButton(const MSG& message) {
    const LRESULT code =
        SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
    if (message.wParam == VK_SPACE)
        return (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
    // An editor that ends its edit on Return or Escape takes the key; the dialog manager never sees it.
    return (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) == 0;
}

LRESULT CALLBACK filterModalLoopMessage(int code, WPARAM wParam, LPARAM lParam) {
    // The dialog manager asks the filter before it takes a message, in the modal loops too.
    if (code == MSGF_DIALOGBOX && pressesByRepetition(*reinterpret_cast<const MSG*>(lParam))) return TRUE;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool pressesByRepetition(const MSG& message) {
    if (message.message != WM_KEYDOWN || (message.lParam & kKeyWasDown) == 0 || message.hwnd == nullptr)
        return false;
    if (message.wParam != VK_RETURN && message.wParam != VK_SPACE && message.wParam != VK_ESCAPE)
        return false;
    return pressesAButton(message);
}

void keyboardMovedByProgram(HWND window) {
    movedTo = window;
    movedAt = GetTickCount();
}

bool pressesBeforeTheMove(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.hwnd == nullptr || message.hwnd != movedTo) return false;
    if (message.wParam != VK_RETURN && message.wParam != VK_SPACE) return false;
    // A key's time is the tick count when it was pressed, which wraps after 49.7 days: the sign of
    // the difference tells which came first. A key pressed in the tick of the move counts as after it.
    if (static_cast<LONG>(message.time - movedAt) >= 0) return false;
    return pressesAButton(message);
}

void routeMessage(MSG& message, HWND dialog) {
    const bool forDialog = dialog != nullptr && message.hwnd != nullptr &&
                           (message.hwnd == dialog || IsChild(dialog, message.hwnd));
    if (forDialog && (pressesByRepetition(message) || pressesBeforeTheMove(message))) return;
    if (forDialog && IsDialogMessageW(dialog, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

HeldKeyFilter::HeldKeyFilter()
    : hook_(SetWindowsHookExW(WH_MSGFILTER, filterModalLoopMessage, nullptr, GetCurrentThreadId())) {}

HeldKeyFilter::~HeldKeyFilter() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
}
