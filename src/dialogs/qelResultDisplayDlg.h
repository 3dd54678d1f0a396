#pragma once
// The "Display Parameters" window (dialog 132): a modeless tool window, owned by the main window,
// that sets how the spectrum view draws its graphs. Every change is sent to the owner (WM_APP+19 to
// +26), which then reads the whole settings record from this window.
#include <windows.h>

#include "dialogs/stcGraphicSettings.h"
#include "framework/qelDialogTT.h"
#include "framework/stcScrollBar.h"

class qelResultDisplayDlg : public qelDialogTT, public stcGraphicSettings {
  public:
    qelResultDisplayDlg(HWND window, const stcDialogParm* record);

    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;

    const stcGraphicSettings& getSettings() const { return *this; }

    // Shows the window with the focus at the program's request: no click activated it, so the
    // user's next click counts. Until the user moves it, it opens beside its owner, the main window,
    // so that it covers neither that window nor the box that toggles it.
    void showWithFocus();
    // Where the window is, or, hidden and not yet moved by the user, where it opens next: the place
    // that the first image window of a view keeps clear.
    RECT getPlaceWhenShown() const;

    // The largest definition offered (the smallest voxel count of the run); a larger definition is
    // lowered to it. The bar's positions run from 1 to the limit.
    void setDefinitionLimit(int limit);
    // The bar's positions run from 1 to the contrast range.
    void setContrast(int value);
    void setPlotOptions(int kind, unsigned char scaleOn, unsigned char logOn);
    // Check the button of the value, none for a value outside 0 to 2.
    void setAxisButtons(int value);
    void setPlaneButtons(int value);

  private:
    void onCommand(int id);
    void onScrollBar(HWND control, int code);
    // A click on an axis or a plane: the two stay perpendicular, and both button groups show them.
    void setAxisAndPlane(int axisValue);
    // After a swallowed click: a push-like button may have changed its own state, so every button
    // shows the settings again.
    void setButtonsFromSettings();
    void notifyOwner(UINT message, LPARAM value) const;
    HWND getOwner() const;
    // The window's rectangle beside its owner; false when there is no owner or work area to place by.
    bool findPlaceBesideOwner(RECT& place) const;
    void placeBesideOwner();

    unsigned char hideOnCancel_ = 1;
    stcScrollBar contrastBar_;
    stcScrollBar definitionBar_;
    int tooltipsActivation_ = 1;
    bool movedByUser_ = false;
};

// Creates the window (hidden) owned by `parent`; true when it was created.
bool createResultDisplayDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips);
