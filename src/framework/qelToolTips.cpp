/*
 * Removes the tools of a tooltip window and destroys that window. Tools are listed in a
 * caller-owned table that ends with a sentinel entry. destroy sends TTM_DELTOOL for each entry and
 * clears the entry's window and id. activate turns the whole tooltip window on or off.
 */
#include "framework/qelToolTips.h"

#include <commctrl.h>

// The tooltip messages read the structure by its cbSize, so the layout is pinned to its 64-bit
// size.
static_assert(sizeof(TOOLINFOA) == 72, "the tooltip control expects the 64-bit TOOLINFOA");

qelToolTips::~qelToolTips() {
    destroy();
}

void qelToolTips::activate(BOOL on) {
    if (tooltipWindow_ && tools_) SendMessageA(tooltipWindow_, TTM_ACTIVATE, static_cast<WPARAM>(on), 0);
}

void qelToolTips::destroy() {
    // tooltipWindow_ becomes null at the end, so a second call, such as from the destructor,
    // returns here.
    if (!tooltipWindow_ || !tools_) return;
    // Tables end with control id 0 or -1; stopping at 0 alone would run past a table closed by -1.
    for (stcToolTipEntry* entry = tools_; entry->controlId != 0 && entry->controlId != -1; ++entry) {
        TOOLINFOA tool = {};
        tool.cbSize = sizeof(TOOLINFOA);
        tool.hwnd = entry->toolWindow;
        tool.uId = static_cast<UINT_PTR>(entry->toolId);
        // A tool is found by the window and id pair, so both fields must still be set when this
        // message is sent.
        SendMessageA(tooltipWindow_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        entry->toolWindow = nullptr;
        entry->toolId = 0;
    }
    DestroyWindow(tooltipWindow_);
    tooltipWindow_ = nullptr;
}
