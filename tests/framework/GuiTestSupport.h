#pragma once
// Support for the tests of quillon_gui, which run as a console program under Wine and drive the
// windows by messages on the test's own thread.
//
//   guitest::DialogAnswerer answerer;                // answers message boxes with OK
//   qelDialog::createDialog(...);                    // code that may show a box
//   ASSERT_EQ(answerer.boxes().size(), 1u);
//   EXPECT_EQ(answerer.boxes()[0].caption, "Error");
//
//   PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
//   EXPECT_TRUE(guitest::pumpUntil([&] { return !IsWindow(window); }));
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/FileNameProvider.h"

class qelBitmap;

namespace guitest {

// How long a wait for a state that must come goes on before the program is taken for hung. A bound,
// never a measure: the shards run below other work (niceness 10), and sixteen busy processes beside
// them stretched the runs of a test twentyfold and more (a run of 10 electrons waited for 70 s, where
// it takes a second on an idle machine). A shard that prints nothing for 10 minutes is ended
// (tests/run_gui_tests.sh): a hung test's wait and its fixture's then both end before that.
constexpr int kHangMs = 180000;

// Dispatches the messages of this thread until `done` holds or `timeout_ms` has passed, and returns
// `done()`. Keyboard messages go through IsDialogMessageW of their top-level window first, as in the
// program's message loop, so Escape, Enter and Tab act as they do for a user. Waits without spinning
// while no message is queued.
bool pumpUntil(const std::function<bool()>& done, int timeout_ms = kHangMs);

// As pumpUntil, but asks `done` after every message: a state that lasts only while a few messages are
// handled (a worker that posts faster than they are answered keeps the queue from ever being empty)
// cannot pass unseen.
bool pumpUntilAfterAnyMessage(const std::function<bool()>& done, int timeout_ms = kHangMs);

// Dispatches the messages of this thread for `ms` milliseconds. Only for what no state can show: a
// test that waits for something to come waits for it (pumpUntil), one that shows that nothing comes
// of what was posted pumps past a marker (pumpPosted).
void pumpFor(int ms);

// Posts a marker to this thread and dispatches its messages until the marker has been taken, then
// what is queued behind it (the paints and timers due included): every message posted to this
// thread's windows before the call has been handled, however busy the machine. A modal loop that runs
// meanwhile (a box) hands the marker on as well. False only when the marker was not taken within
// `timeout_ms`: a hang.
bool pumpPosted(int timeout_ms = kHangMs);

// Dispatches the messages that are queued now, then returns.
void pumpPending();

// The exit code of the last quit message that a pump took from the queue (a main window posts one
// when it is destroyed), or none; clears it.
std::optional<int> takeQuitCode();

// Posts a key press (down and up) to `window`, to be routed by the next pump.
void postKey(HWND window, WPARAM virtualKey);

// Posts the characters that typing `text` gives (WM_CHAR, one per UTF-16 unit: a letter beyond the
// Basic Multilingual Plane as its two halves) to `window`, to be routed by the next pump through the
// message loop, as the keyboard's come.
void postTypedText(HWND window, const std::wstring& text);

// Puts `text` on the clipboard as wide text and pastes it into the edit `window` (WM_PASTE); false
// when the clipboard cannot be had.
bool pasteText(HWND window, const std::wstring& text);

// Text of a window or control.
std::string windowText(HWND window);

// The pixels of a picture as 0xRRGGBB, row by row from the top, read in one copy; empty for an empty
// picture.
std::vector<std::uint32_t> bitmapPixels(const qelBitmap& bitmap);

struct MessageBoxRecord {
    std::string caption;
    std::string text;
};

// While one exists, every dialog box that this thread opens outside the framework is answered from
// inside its own modal loop: a message box gets the chosen button (IDOK unless set), any other dialog
// (a common file dialog, say) is cancelled. The caption and text of each message box are recorded.
//
// Under Wine a message box's text is still empty when the box is activated, so the box is read and
// answered from a zero-delay timer set on it at activation, which fires inside the box's modal loop.
// Windows of the framework (those whose user data holds an object cell) are left alone.
class DialogAnswerer {
  public:
    explicit DialogAnswerer(int answer = IDOK);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // The button that the next message boxes get (IDOK, IDCANCEL, IDYES, IDNO...).
    void setAnswer(int answer) { answer_ = answer; }
    // Leaves dialogs other than message boxes (a common file dialog that the test fills in itself)
    // alone.
    void answerBoxesOnly() { boxesOnly_ = true; }
    // Called for each message box while it is up, inside its modal loop, before it is answered: to
    // look at the windows the box is shown over.
    void setWhileShown(std::function<void(const MessageBoxRecord&)> look) { whileShown_ = std::move(look); }

    const std::vector<MessageBoxRecord>& boxes() const { return boxes_; }
    // Dialogs other than message boxes that were cancelled.
    int cancelledDialogs() const { return cancelledDialogs_; }

  private:
    static LRESULT CALLBACK hookProcedure(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK answerProcedure(HWND window, UINT message, UINT_PTR id, DWORD time);

    HHOOK hook_ = nullptr;
    DialogAnswerer* previous_ = nullptr;
    int answer_;
    std::function<void(const MessageBoxRecord&)> whileShown_;
    std::vector<MessageBoxRecord> boxes_;
    int cancelledDialogs_ = 0;
    bool boxesOnly_ = false;
};

// While one exists, the functions that ask the user for a file name take their answers from it, in
// order, instead of showing a file dialog; an answer of none acts as a cancelled dialog, and so does
// a request after the answers ran out. The requests are recorded.
class FileNameAnswers {
  public:
    explicit FileNameAnswers(std::vector<std::optional<std::string>> answers = {});
    ~FileNameAnswers();
    FileNameAnswers(const FileNameAnswers&) = delete;
    FileNameAnswers& operator=(const FileNameAnswers&) = delete;

    void add(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
    const std::vector<FileNameRequest>& requests() const { return requests_; }

  private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<FileNameRequest> requests_;
};

// A watch over a wait that nothing on the test's thread could end (a thread caught in a loop answers
// no message): unless it is destroyed first, once `giveUp` has passed it calls `onGiveUp` on a thread
// of its own, which ends the wait (stops a run) or the test program.
class Watchdog {
  public:
    Watchdog(std::chrono::milliseconds giveUp, std::function<void()> onGiveUp)
        : giveUp_(giveUp), onGiveUp_(std::move(onGiveUp)), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ended_.wait_for(lock, giveUp_, [this] { return done_; })) return;
        lock.unlock();
        onGiveUp_();
    }

    std::chrono::milliseconds giveUp_;
    std::function<void()> onGiveUp_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace guitest
