#pragma once
// How the program's message loop hands a message on, and what a held key may do. A key held down
// repeats its key-down with the previous-state bit (30) of lParam set. The keyboard's focus moves
// under a held key: Return on "Run Spectrum Simulation" starts a run and puts the focus on Stop, and
// the key's repetition then pressed Stop (a run of 2,000 electrons stopped itself after 136). Only a
// fresh press of Return, Space or Escape presses a button; its repetition presses none.
#include <windows.h>

// A repeated key-down of Return, Space or Escape that would press a button: Return and Escape where
// the window with the focus does not take the key itself (a dialog's manager then presses the
// default button or Cancel), Space on a button.
bool pressesByRepetition(const MSG& message);

// Hands one message of the thread's queue on as the program's message loop does: a message for
// `dialog` or one of its controls first to the dialog's manager (Tab, Return, Escape, mnemonics),
// every other one translated (a key into its characters) and dispatched. A message that
// pressesByRepetition is dropped.
void routeMessage(MSG& message, HWND dialog);

// While one exists, the system's own modal loops on this thread (a dialog box, a message box) drop
// what pressesByRepetition too, as routeMessage does for the program's loop.
class HeldKeyFilter {
  public:
    HeldKeyFilter();
    ~HeldKeyFilter();
    HeldKeyFilter(const HeldKeyFilter&) = delete;
    HeldKeyFilter& operator=(const HeldKeyFilter&) = delete;

  private:
    HHOOK hook_ = nullptr;
};
