#pragma once
// Helpers of the framework tests beside the shared ones of GuiTestSupport.h: an action run from inside
// a modal loop and a plain test dialog.
#include <windows.h>

#include <functional>

#include "framework/qelDialog.h"

namespace fwtest {

// Runs `action` once from a thread timer, that is inside whatever message loop runs then (a modal
// dialog's, a message box's).
void runFromMessageLoop(std::function<void()> action, UINT delayMs = 10);

// The executable's own module.
HINSTANCE instance();

// A modeless window made from a test dialog resource, bound to a plain qelDialog; destroyed with this
// object unless it is gone already.
class PlainDialog {
  public:
    explicit PlainDialog(int resourceId);
    ~PlainDialog();
    PlainDialog(const PlainDialog&) = delete;
    PlainDialog& operator=(const PlainDialog&) = delete;
    HWND window() const { return window_; }

  private:
    qelDialog* cell_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace fwtest
