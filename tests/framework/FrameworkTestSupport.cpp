/*
 * Runs test actions from thread timers and makes plain test dialogs. runFromMessageLoop sets a
 * timer bound to no window and files the action under that timer's id in pendingActions.
 * actionTimerProc is fired by whatever message loop dispatches at that moment. It kills the timer,
 * takes the matching action out and then runs it.
 */
#include "framework/FrameworkTestSupport.h"

#include <utility>
#include <vector>

namespace fwtest {
namespace {

std::vector<std::pair<UINT_PTR, std::function<void()>>> pendingActions;

void CALLBACK actionTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (auto it = pendingActions.begin(); it != pendingActions.end(); ++it) {
        if (it->first == id) {
            // The action is moved out and its entry erased before it runs, because an action may
            // call runFromMessageLoop again, and that would invalidate the iterator.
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

}  // namespace fwtest
