/*
 * Manages one status bar under a parent window and keeps the parent's height in step with it.
 * createStatusWindow makes a throwaway bar to learn its height, grows the parent by that height
 * plus the margin, and then makes the real bar. resizeParent undoes the growth when show(false) or
 * destroy removes the bar. The part layout is stored as percentages so show(true) can apply it
 * again to a new bar. setText and setTimeText write only into parts inside the stored count.
 */
#include "framework/qelStatusBar.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

namespace {

// Space kept between the window's controls and the bar.
constexpr int kBarMargin = 3;

// Registers the bar window class before each creation and returns null when the status window
// cannot be made.
HWND createBar(HWND parent, int controlId) {
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    return CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parent, static_cast<UINT>(controlId));
}

}  // namespace

// Turns percent edges into pixel right edges. For example, a 400-pixel client with edges {50, 100}
// gives ends {200, 400}.
bool setStatusBarParts(HWND statusWindow, int count, const int* edges) {
    if (count < 2 || count > qelStatusBar::kMaxParts || !edges) return false;
    RECT client;
    if (!GetClientRect(statusWindow, &client)) return false;
    // The width is held in a long long so that width * edges[i] cannot overflow int before the
    // division by 100.
    const long long width = client.right - client.left;
    std::vector<int> ends(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ends[i] = static_cast<int>(width * edges[i] / 100);
    return SendMessageA(statusWindow, SB_SETPARTS, static_cast<WPARAM>(count),
                        reinterpret_cast<LPARAM>(ends.data())) != 0;
}

qelStatusBar::~qelStatusBar() {
    destroy();
}

HWND qelStatusBar::createStatusWindow() {
    // The bar's height is known only once it exists: a first bar measures it, the parent grows, and
    // the bar made afterwards settles at the new bottom.
    HWND probe = createBar(parent_, controlId_);
    if (!probe) return nullptr;
    RECT probeRect;
    GetWindowRect(probe, &probeRect);
    DestroyWindow(probe);
    // The bar's own height plus the margin. show(false) and destroy later shrink the parent by the
    // same amount, using barSize_.cy.
    const int growth = probeRect.bottom - probeRect.top + kBarMargin;
    resizeParent(growth);
    HWND bar = createBar(parent_, controlId_);
    if (!bar) {
        // Undoes the growth so that a failed creation leaves the parent at its first height.
        resizeParent(-growth);
        return nullptr;
    }
    RECT barRect;
    GetWindowRect(bar, &barRect);
    // barSize_ comes from the kept bar, not the probe, so later shrinks match what this bar added.
    barSize_.cx = barRect.right - barRect.left;
    barSize_.cy = barRect.bottom - barRect.top;
    return bar;
}

void qelStatusBar::resizeParent(int deltaHeight) {
    RECT rect;
    // The parent may already be gone, for example when destroy runs from the destructor after the
    // parent window was closed.
    if (!IsWindow(parent_) || !GetWindowRect(parent_, &rect)) return;
    // Growing shows the parent, as a bar is only ever added to a window meant to be seen; shrinking
    // may happen while the parent is being destroyed and must not bring it back.
    const UINT show = deltaHeight > 0 ? SWP_SHOWWINDOW : SWP_NOACTIVATE;
    // Only the height changes; the position and z-order are kept.
    SetWindowPos(parent_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top + deltaHeight,
                 show | SWP_NOZORDER | SWP_NOMOVE);
}

bool qelStatusBar::create(HWND parent, int controlId, int partCount, const int* edges) {
    // The part limit is also checked here, because a refused layout must never reach
    // edges_.assign.
    if (statusWindow_ || partCount > kMaxParts) return false;
    parent_ = parent;
    controlId_ = controlId;
    statusWindow_ = createStatusWindow();
    if (!statusWindow_) return false;
    // A layout that setStatusBarParts rejects leaves partCount_ at 0. The bar still exists, and
    // true is returned, but setText and setTimeText then write nothing.
    if (setStatusBarParts(statusWindow_, partCount, edges)) {
        partCount_ = partCount;
        edges_.assign(edges, edges + partCount);
    }
    return true;
}

void qelStatusBar::show(bool visible) {
    // parent_ survives show(false), so the bar can be rebuilt under the same parent with the same
    // id and stored layout.
    if (visible && !statusWindow_ && parent_) {
        statusWindow_ = createStatusWindow();
        if (statusWindow_ && partCount_ > 0) setStatusBarParts(statusWindow_, partCount_, edges_.data());
    } else if (!visible && statusWindow_) {
        if (IsWindow(statusWindow_)) DestroyWindow(statusWindow_);
        statusWindow_ = nullptr;
        // Keeps partCount_ and edges_, so a later show(true) restores the layout. Because
        // statusWindow_ is now null, a later destroy does not shrink the parent a second time.
        resizeParent(-(barSize_.cy + kBarMargin));
    }
}

void qelStatusBar::destroy() {
    edges_.clear();
    if (statusWindow_) {
        if (IsWindow(statusWindow_)) DestroyWindow(statusWindow_);
        // The shrink is done before barSize_ is reset, since it needs the bar's height.
        resizeParent(-(barSize_.cy + kBarMargin));
    }
    parent_ = nullptr;
    controlId_ = 0;
    statusWindow_ = nullptr;
    partCount_ = 0;
    barSize_ = SIZE{0, 0};
}

void qelStatusBar::setText(const char* text, int part) {
    if (!statusWindow_ || part < 0 || part >= partCount_ || !text) return;
    // The length is measured with strlen, so a text of exactly 127 characters is still shown.
    if (std::strlen(text) > static_cast<size_t>(kMaxTextLength)) return;
    SendMessageA(statusWindow_, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

void qelStatusBar::setTimeText(int part) {
    if (!statusWindow_ || part < 0 || part >= partCount_) return;
    const LRESULT before = SendMessageA(statusWindow_, SB_GETTEXTLENGTHA, static_cast<WPARAM>(part), 0);
    // SB_GETTEXTLENGTH keeps the length in the low word of its result.
    const bool wasEmpty = LOWORD(before) == 0;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    // Writes 17 characters plus the terminator into a 32-byte buffer. The year is its last two
    // digits (wYear % 100).
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d %02d/%02d/%02d", now.wHour, now.wMinute, now.wSecond,
                  now.wMonth, now.wDay, now.wYear % 100);
    SendMessageA(statusWindow_, SB_SETTEXTA, static_cast<WPARAM>(part) | SBT_NOBORDERS,
                 reinterpret_cast<LPARAM>(text));
    // The first time text is written into an empty part, the whole bar and its children are
    // repainted at once.
    if (wasEmpty) {
        RedrawWindow(statusWindow_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}
