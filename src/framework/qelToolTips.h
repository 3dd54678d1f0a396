#pragma once
// Tooltips of a dialog's controls, described by a table that ends with an entry of control id 0 or -1.
#include <windows.h>

struct stcToolTipEntry {
    int controlId;
    HWND toolWindow;
    int toolId;
    const char* text;
};

class qelToolTips {
  public:
    qelToolTips() = default;
    ~qelToolTips();
    qelToolTips(const qelToolTips&) = delete;
    qelToolTips& operator=(const qelToolTips&) = delete;

    // Both act only when a tooltip window and a table exist.
    void activate(BOOL on);
    // Removes every tool of the table (clearing its window and id) and destroys the tooltip window.
    void destroy();

  protected:
    HWND tooltipWindow_ = nullptr;
    stcToolTipEntry* tools_ = nullptr;
};
