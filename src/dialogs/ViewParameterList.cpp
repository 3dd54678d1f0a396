/*
 * Routes a result view's dialog messages to its parameter list. Enter and Escape are claimed
 * whatever the state, and Escape also cancels an edit in progress. List notifications pass through
 * the settings list's own handling, which then gates in-place editing. Timer ticks reach the edit
 * timer without being claimed. `editing_` is set when an edit is allowed to begin and cleared when
 * it ends, whether or not text came back.
 */
#include "dialogs/ViewParameterList.h"

#include "framework/qelPaint.h"

bool ViewParameterList::onViewMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                      const std::function<void(int)>& apply, INT_PTR& result) {
    result = 0;
    switch (message) {
        case WM_COMMAND:
            // Any other command is left to the view's own procedure.
            if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return false;
            if (LOWORD(wParam) == IDCANCEL && editing_) cancelEdit();
            return true;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (!isMine(header)) return false;
            result = onListNotify(header, apply);
            return true;
        }
        case WM_TIMER:
            onTimer(wParam);
            // The tick is handed on but reported as not the list's, so the view's procedure still
            // sees it.
            return false;
        default:
            return false;
    }
}

INT_PTR ViewParameterList::onListNotify(const NMHDR* header, const std::function<void(int)>& apply) {
    // The settings list's handling runs first; a nonzero result from it refuses the label edit
    // below.
    INT_PTR result = onNotify(header, list().onNotify(header));
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
            // Only the value cells are edited, and only while the list takes input.
            if (result != 0 || !isEditable(info->item.iItem) || !IsWindowEnabled(list().getWindow())) {
                result = 1;
            } else {
                editing_ = true;
            }
            break;
        case LVN_ENDLABELEDITA:
            // A null text means the edit was abandoned, so no row is read; `editing_` clears
            // either way.
            if (info->item.pszText != nullptr) apply(info->item.iItem);
            editing_ = false;
            break;
        default:
            break;
    }
    return setDialogNotifyResult(GetParent(list().getWindow()), header, result);
}

void ViewParameterList::paintViewFrames(int firstGroupFirst, int firstGroupLast, int secondGroupFirst,
                                        int secondGroupLast) {
    HWND dialog = GetParent(list().getWindow());
    qelPaint paint(dialog, true, RGB(255, 255, 255), RGB(0, 0, 0));
    paint.drawSunkenFrame(listId());
    // The rectangle is passed as the outset for the group frames, pushing each edge 2 pixels
    // outward.
    const RECT twoPixels = {-2, -2, 2, 2};
    paint.drawRaisedGroupFrame(firstGroupFirst, firstGroupLast, &twoPixels);
    paint.drawRaisedGroupFrame(secondGroupFirst, secondGroupLast, &twoPixels);
}
