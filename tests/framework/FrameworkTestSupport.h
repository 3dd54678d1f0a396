#pragma once
// Driving windows from the framework tests: a message pump that stops on a condition, an action run
// from inside a modal loop, and an answerer for message boxes that records what they said.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/qelDialog.h"

namespace fwtest {

// Pumps the thread's messages (dialog keys included) until `done` holds or `timeoutMs` passes.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 2000);
// Pumps what is queued now, for `ms` milliseconds.
void pumpFor(DWORD ms);

// Runs `action` once from a thread timer, that is inside whatever message loop runs then (a modal
// dialog's, a message box's).
void runFromMessageLoop(std::function<void()> action, UINT delayMs = 10);

struct BoxRecord {
    std::string caption;
    std::string text;
};

// While it lives, every dialog box of this thread whose caption is one of `captions` is read and
// answered with `answer`; boxes() lists what the answered boxes said.
class MessageBoxAnswerer {
  public:
    explicit MessageBoxAnswerer(std::vector<std::string> captions, int answer = IDOK);
    ~MessageBoxAnswerer();
    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    int activations() const { return activations_; }

  private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK timerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

    std::vector<std::string> captions_;
    int answer_;
    HHOOK hook_ = nullptr;
    std::vector<BoxRecord> boxes_;
    int activations_ = 0;
};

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
