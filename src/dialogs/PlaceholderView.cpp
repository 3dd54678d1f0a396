/*
 * Creates placeholder views as modeless dialogs whose procedure builds a PlaceholderView, which
 * adds nothing to qelDialogTT's behaviour.
 */
#include "dialogs/PlaceholderView.h"

#include "dialogs/resource.h"

PlaceholderView::PlaceholderView(HWND window, const stcDialogParm* record) : qelDialogTT(window, record) {}

bool createPlaceholderView(HINSTANCE instance, HWND parent, qelDialog** cell, int resourceId, int tooltips,
                           void* data) {
    stcDialogParm record(cell, 0, nullptr, tooltips);
    // The data pointer travels with the creation record.
    record.data = data;
    return createDialog(instance, resourceId, parent, qelDialogProcedure<PlaceholderView>, 0, &record) != 0;
}
