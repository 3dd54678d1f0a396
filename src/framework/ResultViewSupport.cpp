/*
 * Gives the result views their light grey background, and lets a scroll bar wrap from end to start
 * on line steps.
 */
#include "framework/ResultViewSupport.h"

#include "framework/qelDialog.h"
#include "framework/stcScrollBar.h"

HBRUSH onResultViewCtlColor(qelDialog& dialog, HWND control, HDC context, UINT message) {
    // The qualified call runs qelDialog's own handler even when `dialog` overrides it.
    HBRUSH brush = dialog.qelDialog::onCtlColor(control, context, message);
    if (message != WM_CTLCOLORDLG && message != WM_CTLCOLORSTATIC) return brush;
    SetBkMode(context, TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

int stcScrollBar::scrollWrap(int code, bool wrap) {
    if (!wrap) return scroll(code);
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    // This is the highest position that still shows a full page. With nMin 0, nMax 99 and page 10
    // it is 90, so a line down at 90 wraps to 0 and a line up at 0 wraps to 90.
    const int last = info.nMax - static_cast<int>(info.nPage) + 1;
    if (code == SB_LINEDOWN && info.nPos >= last) {
        setPos(info.nMin, TRUE);
        return getPos();
    }
    if (code == SB_LINEUP && info.nPos <= info.nMin) {
        setPos(last, TRUE);
        return getPos();
    }
    return scroll(code);
}
