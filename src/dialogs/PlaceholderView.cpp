#include "dialogs/PlaceholderView.h"

#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/resource.h"

PlaceholderView::PlaceholderView(HWND window, const stcDialogParm* record) : qelDialogTT(window, record) {}

bool createPlaceholderView(HINSTANCE instance, HWND parent, qelDialog** cell, int resourceId, int tooltips,
                           void* data) {
    stcDialogParm record(cell, 0, nullptr, tooltips);
    record.data = data;
    return createDialog(instance, resourceId, parent, qelDialogProcedure<PlaceholderView>, 0, &record) != 0;
}

SpectrumViewPlaceholder::SpectrumViewPlaceholder(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record) {}

INT_PTR SpectrumViewPlaceholder::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) return base.result;
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_RUN_SPECTRUM_SIMULATION &&
        HIWORD(wParam) == BN_CLICKED) {
        if (auto* main = dynamic_cast<QuillonDialog*>(quillonDialogObject)) main->runSpectrumSimulation();
    }
    return base.result;
}

bool createSpectrumViewPlaceholder(HINSTANCE instance, HWND parent, qelDialog** cell, int tooltips,
                                   void* data) {
    stcDialogParm record(cell, 0, nullptr, tooltips);
    record.data = data;
    return createDialog(instance, IDD_SPECTRUM_VIEW, parent, qelDialogProcedure<SpectrumViewPlaceholder>, 0,
                        &record) != 0;
}
