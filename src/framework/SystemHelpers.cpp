/*
 * Thin wrappers over the platform's menu check mark and memory status calls.
 */
#include "framework/SystemHelpers.h"

// The build stops unless MEMORYSTATUS has the 56-byte layout.
static_assert(sizeof(MEMORYSTATUS) == 56, "the 64-bit MEMORYSTATUS");

int toggleMenuCheck(HWND window, UINT commandId, int state) {
    HMENU menu = GetMenu(window);
    // GetMenuState answers -1 for a command the menu lacks; a window without a menu is folded into
    // that same answer.
    const UINT current = menu ? GetMenuState(menu, commandId, MF_BYCOMMAND) : static_cast<UINT>(-1);
    if (current == static_cast<UINT>(-1)) return -1;
    // A negative state flips the current mark: checked gives 0, unchecked gives 1.
    const bool checked = state < 0 ? (current & MF_CHECKED) == 0 : state != 0;
    CheckMenuItem(menu, commandId, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    DrawMenuBar(window);
    return checked ? 1 : 0;
}

MEMORYSTATUS* getMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return nullptr;
    *status = MEMORYSTATUS();
    // GlobalMemoryStatus reads dwLength, so it is set after the struct is zeroed.
    status->dwLength = sizeof(MEMORYSTATUS);
    GlobalMemoryStatus(status);
    return status;
}
