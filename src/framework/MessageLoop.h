#pragma once
// How the program's message loop hands a message on, and what a held key may do. A key held down
// repeats its key-down with the previous-state bit (30) of lParam set. The keyboard's focus moves
// under a held key: Return on "Run Spectrum Simulation" starts a run and puts the focus on Stop, and
// the key's repetition then pressed Stop (a run of 2,000 electrons stopped itself after 136). Only a
// fresh press of Return, Space or Escape presses a button; its repetition presses none.
//
// So too when the program itself moves the keyboard (a run's start puts it on Stop, its end on the
// Run button): a key that was pressed before, meant for what the window showed then, comes out of
// the queue only after the move when the window was busy (a run's set-up, the slide to the results).
// It presses nothing where the keyboard went; a key pressed since does.
#include <windows.h>

// A repeated key-down of Return, Space or Escape that would press a button: Return and Escape where
// the window with the focus does not take the key itself (a dialog's manager then presses the
// default button or Cancel), Space on a button.
bool pressesByRepetition(const MSG& message);

// The program has moved the keyboard to `window` by itself, now: no key or click of the user's put
// it there.
void keyboardMovedByProgram(HWND window);

// A key-down of Return or Space, pressed before the program last moved the keyboard to the window
// it goes to, that would press a button there (as pressesByRepetition). Escape is left to act: it
// does the same wherever the keyboard is.
bool pressesBeforeTheMove(const MSG& message);

// Hands one message of the thread's queue on as the program's message loop does: a message for
// `dialog` or one of its controls first to the dialog's manager (Tab, Return, Escape, mnemonics),
// every other one translated (a key into its characters) and dispatched. A message that
// pressesByRepetition or pressesBeforeTheMove is dropped.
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
