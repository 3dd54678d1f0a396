#include "framework/FrameworkTestSupport.h"

#include <utility>

namespace fwtest {
namespace {

MessageBoxAnswerer* activeAnswerer = nullptr;
std::vector<std::pair<UINT_PTR, std::function<void()>>> pendingActions;

bool isDialogClass(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof(name));
    return std::string(name) == "#32770";
}

void CALLBACK actionTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (auto it = pendingActions.begin(); it != pendingActions.end(); ++it) {
        if (it->first == id) {
            std::function<void()> action = std::move(it->second);
            pendingActions.erase(it);
            action();
            return;
        }
    }
}

}  // namespace

HINSTANCE instance() {
    return GetModuleHandleA(nullptr);
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
            if (root && isDialogClass(root) && IsDialogMessageA(root, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void pumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    pumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

void runFromMessageLoop(std::function<void()> action, UINT delayMs) {
    const UINT_PTR id = SetTimer(nullptr, 0, delayMs, actionTimerProc);
    pendingActions.emplace_back(id, std::move(action));
}

INT_PTR CALLBACK plainDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<qelDialog>(window, message, wParam, lParam);
}

PlainDialog::PlainDialog(int resourceId) {
    stcDialogParm record(&cell_, 0, nullptr, 0);
    if (createDialog(instance(), resourceId, nullptr, plainDialogProcedure, 0, &record) != 0 && cell_) {
        window_ = cell_->getWindow();
    }
}

PlainDialog::~PlainDialog() {
    if (cell_) DestroyWindow(window_);
}

MessageBoxAnswerer::MessageBoxAnswerer(std::vector<std::string> captions, int answer)
    : captions_(std::move(captions)), answer_(answer) {
    activeAnswerer = this;
    hook_ = SetWindowsHookExA(WH_CBT, hookProc, nullptr, GetCurrentThreadId());
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    if (hook_) UnhookWindowsHookEx(hook_);
    activeAnswerer = nullptr;
}

LRESULT CALLBACK MessageBoxAnswerer::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && activeAnswerer) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (isDialogClass(window)) {
            char caption[256] = {};
            GetWindowTextA(window, caption, sizeof(caption));
            for (const std::string& wanted : activeAnswerer->captions_) {
                if (wanted == caption) {
                    ++activeAnswerer->activations_;
                    // The box's text is filled in after activation: read it from inside its own loop.
                    SetTimer(window, 1, 0, timerProc);
                    break;
                }
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK MessageBoxAnswerer::timerProc(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    if (!activeAnswerer) return;
    char caption[256] = {};
    char text[1024] = {};
    GetWindowTextA(window, caption, sizeof(caption));
    GetDlgItemTextA(window, 0xFFFF, text, sizeof(text));
    activeAnswerer->boxes_.push_back({caption, text});
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(activeAnswerer->answer_, BN_CLICKED), 0);
}

}  // namespace fwtest
