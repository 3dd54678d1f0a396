/*
 * Drives this thread's messages for the tests and answers the dialogs they open. dispatchOne takes
 * one queued message, keeps any quit code and routes everything else. The pumps build on it to
 * wait for a condition, for a set time or for a posted marker. DialogAnswerer hooks window
 * activation and answers each dialog box from a zero-delay timer set on it. FileNameAnswers
 * replaces the file name provider for as long as it lives.
 */
#include "framework/GuiTestSupport.h"

#include <cstring>
#include <utility>

#include "framework/MessageLoop.h"
#include "framework/qelBitmap.h"

namespace guitest {

namespace {

// Routes one message as the program's message loop does, the keys of a window to its top-level
// window's dialog manager.
void dispatch(MSG& message) {
    // A thread message has no window, so it is routed with no top-level window.
    routeMessage(message, message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr);
}

// Set by dispatchOne and read and cleared by takeQuitCode. A second quit taken before then
// overwrites the first.
std::optional<int> quitCode;

// Takes one queued message and routes it; false when none is queued.
bool dispatchOne() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (message.message == WM_QUIT) {
        // A main window that ends posts the quit message: kept for the test, which is no loop.
        quitCode = static_cast<int>(message.wParam);
        // Returns true so that a drain goes on past the quit message.
        return true;
    }
    dispatch(message);
    return true;
}

void dispatchQueued() {
    while (dispatchOne()) {
    }
}

}  // namespace

std::optional<int> takeQuitCode() {
    std::optional<int> code = quitCode;
    quitCode.reset();
    return code;
}

bool pumpUntil(const std::function<bool()>& done, int timeout_ms) {
    // The deadline is fixed once. Even with a timeout of 0 the queue is drained once and `done` is
    // asked.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        dispatchQueued();
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        // `done` is asked again after the deadline, so a state reached by the last dispatch still
        // counts.
        if (now >= end) return done();
        // Waits for the next message (or the end) instead of spinning; MWMO_INPUTAVAILABLE also wakes
        // for messages that were already seen but not removed.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

bool pumpUntilAfterAnyMessage(const std::function<bool()>& done, int timeout_ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        if (done()) return true;
        // Only one message is handled before `done` is asked again, unlike the full drain of
        // pumpUntil.
        const bool dispatched = dispatchOne();
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return done();
        // It waits only when nothing was queued; otherwise the next message is taken at once.
        if (!dispatched)
            MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE);
    }
}

void pumpFor(int ms) {
    // The condition never holds, so this pumps for the full `ms`.
    pumpUntil([] { return false; }, ms);
}

namespace {

// The marker of pumpPosted, numbered in wParam, goes to a message-only window of this thread: a modal
// loop that runs meanwhile (a box) hands it on too.
constexpr UINT kPostedMarker = WM_APP + 0x3F51;
// The wParam of the marker that was handled last.
WPARAM markerTaken = 0;

HWND markerWindow() {
    // The static initializer registers the class and creates the message-only window once, on the
    // first call.
    static HWND window = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = [](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message != kPostedMarker) return DefWindowProcA(w, message, wParam, lParam);
            markerTaken = wParam;
            return 0;
        };
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "QuillonTestPostedMarker";
        RegisterClassA(&windowClass);
        return CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    }();
    return window;
}

}  // namespace

bool pumpPosted(int timeout_ms) {
    static WPARAM lastMarker = 0;
    // Each call has its own number, so a marker from an earlier call that timed out and is handled
    // late cannot end this wait.
    const WPARAM marker = ++lastMarker;
    if (!PostMessageA(markerWindow(), kPostedMarker, marker, 0)) return false;
    if (!pumpUntil([&] { return markerTaken == marker; }, timeout_ms)) return false;
    // Drains what is queued behind the marker. A handler's own posts come out here, as do paints
    // and timers, which PeekMessage yields once nothing else is queued.
    dispatchQueued();
    return true;
}

void pumpPending() {
    dispatchQueued();
}

void postKey(HWND window, WPARAM virtualKey) {
    const UINT scanCode = MapVirtualKeyA(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
    // The repeat count of 1 goes in bits 0 to 15 and the scan code in bits 16 to 23. The key-up
    // message also sets bit 30 (key was down) and bit 31 (key being released).
    PostMessageA(window, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scanCode) << 16));
    PostMessageA(window, WM_KEYUP, virtualKey,
                 1 | (static_cast<LPARAM>(scanCode) << 16) | (LPARAM(1) << 30) | (LPARAM(1) << 31));
}

void postTypedText(HWND window, const std::wstring& text) {
    for (wchar_t unit : text) PostMessageW(window, WM_CHAR, static_cast<WPARAM>(unit), 1);
}

bool pasteText(HWND window, const std::wstring& text) {
    // The size includes the terminating null: "ab" takes (2 + 1) * 2 = 6 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return false;
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(window)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds the memory belongs to the clipboard, so it is freed only when
    // the call fails.
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!placed) {
        GlobalFree(memory);
        return false;
    }
    // The message is sent, not posted, so the paste has been done by the time this returns.
    SendMessageW(window, WM_PASTE, 0, 0);
    return true;
}

std::string windowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    // A failed or empty read gives an empty string rather than a negative size.
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

std::vector<std::uint32_t> bitmapPixels(const qelBitmap& bitmap) {
    if (bitmap.isEmpty()) return {};
    const int width = bitmap.getWidth();
    const int height = bitmap.getHeight();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so row 0 comes first. At 32-bit BI_RGB each
    // pixel reads as 0x00RRGGBB.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (copy == nullptr) return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, width, height, bitmap.getDC(), 0, 0, SRCCOPY);
    // Flushes the queued BitBlt so that it has finished before the bits are read.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + static_cast<size_t>(width) * height);
    // Clears the top byte, which BitBlt may leave as anything.
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(copy);
    return pixels;
}

namespace {

// The innermost living answerer; each one keeps the one before it in previous_.
DialogAnswerer* activeAnswerer = nullptr;
constexpr UINT_PTR kAnswerTimer = 0x5152;

std::string className(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// A message box holds only static texts and buttons, its text being the static 0xFFFF; a file
// dialog has edit fields, combo boxes or lists.
bool isMessageBox(HWND window) {
    bool onlyTextAndButtons = true;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            const std::string name = className(child);
            if (name != "Static" && name != "Button") *reinterpret_cast<bool*>(parameter) = false;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&onlyTextAndButtons));
    // A file dialog fails this test through its Edit or ComboBox children. A message box passes
    // because it holds only Static and Button children and has the static with id 0xFFFF.
    return onlyTextAndButtons && GetDlgItem(window, 0xFFFF) != nullptr;
}

}  // namespace

DialogAnswerer::DialogAnswerer(int answer) : previous_(activeAnswerer), answer_(answer) {
    activeAnswerer = this;
    // The hook covers this thread only. It is unhooked in the destructor, which also restores the
    // previous answerer.
    hook_ = SetWindowsHookExA(WH_CBT, hookProcedure, nullptr, GetCurrentThreadId());
}

DialogAnswerer::~DialogAnswerer() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    activeAnswerer = previous_;
}

LRESULT CALLBACK DialogAnswerer::hookProcedure(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && activeAnswerer != nullptr) {
        HWND window = reinterpret_cast<HWND>(wParam);
        // Only standard dialogs ("#32770") are handled, and only those with no user data, which
        // leaves the framework's windows alone.
        if (className(window) == "#32770" && GetWindowLongPtrA(window, GWLP_USERDATA) == 0) {
            // A zero-delay timer on the dialog fires inside the dialog's own modal loop, when its
            // text has been set.
            SetTimer(window, kAnswerTimer, 0, answerProcedure);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK DialogAnswerer::answerProcedure(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    // The answerer is read when the timer fires, not when the dialog was activated.
    DialogAnswerer* answerer = activeAnswerer;
    if (answerer == nullptr || !IsWindow(window)) return;
    if (isMessageBox(window)) {
        // The box is recorded before whileShown_ runs, so the callback sees its own record at
        // boxes_.back().
        answerer->boxes_.push_back({windowText(window), windowText(GetDlgItem(window, 0xFFFF))});
        if (answerer->whileShown_) answerer->whileShown_(answerer->boxes_.back());
        const int answer = answerer->answer_;
        // The click is posted, so the box closes when its own loop next dispatches.
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, answer)));
    } else if (!answerer->boxesOnly_) {
        ++answerer->cancelledDialogs_;
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    }
}

FileNameAnswers::FileNameAnswers(std::vector<std::optional<std::string>> answers)
    : answers_(answers.begin(), answers.end()) {
    setFileNameProvider([this](const FileNameRequest& request) -> std::optional<std::string> {
        requests_.push_back(request);
        // Once the answers run out, every further request gets none, as a cancelled dialog would.
        if (answers_.empty()) return std::nullopt;
        std::optional<std::string> answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    });
}

FileNameAnswers::~FileNameAnswers() {
    // Clearing the provider sends later requests back to the real file dialogs.
    setFileNameProvider(nullptr);
}

}  // namespace guitest
