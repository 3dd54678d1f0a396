#include "dialogs/PlaceholderView.h"

#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/resource.h"

PlaceholderView::PlaceholderView(HWND window, const stcDialogParm* record) : qelDialogTT(window, record) {}

bool createPlaceholderView(HINSTANCE instance, HWND parent, qelDialog** cell, int resourceId, int tooltips,
                           void* data) {
    stcDialogParm record(cell, 0, nullptr, tooltips);
    record.data = data;
    return createDialog(instance, resourceId, parent, qelDialogProcedure<PlaceholderView>, 0, &record) != 0;
}

DisplayParametersPlaceholder::DisplayParametersPlaceholder(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record) {}

INT_PTR DisplayParametersPlaceholder::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window's close box (and Escape) only hide it: the main window keeps it for its whole life.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        ShowWindow(window, SW_HIDE);
        if (HWND owner = GetWindow(window, GW_OWNER)) SendMessageA(owner, kDisplayParametersHidden, 0, 0);
        return TRUE;
    }
    return qelDialogTT::dialogProc(window, message, wParam, lParam);
}

bool createDisplayParametersPlaceholder(HINSTANCE instance, HWND owner, qelDialog** cell, int tooltips) {
    stcDialogParm record(cell, 0, nullptr, tooltips);
    return createDialog(instance, IDD_DISPLAY_PARAMETERS, owner,
                        qelDialogProcedure<DisplayParametersPlaceholder>, 0, &record) != 0;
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
