#pragma once
// A menu check mark and the machine's memory status.
#include <windows.h>

// Sets (state > 0), clears (state == 0) or toggles (state < 0) the check mark of a command of the
// window's menu and redraws the menu bar. Returns the new state (1 checked, 0 not), or -1 when the
// window's menu has no such command.
int toggleMenuCheck(HWND window, UINT commandId, int state);

// Total and available physical and virtual memory. Values above 4 GiB are what GlobalMemoryStatus
// reports for them.
MEMORYSTATUS* getMemoryStatus(MEMORYSTATUS* status);
