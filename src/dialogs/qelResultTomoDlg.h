#pragma once
// The tomography view (dialog 137), view 4 of the main window: a tilt series that repeats the map
// view's beam-position scan for a series of beam tilts along X, along Y or both, keeps the
// bright-field, dark-field and high-angle dark-field maps of every tilt and writes them as bitmaps.
// The rotation of the main window never shows it; its controls stay greyed while the view level
// `tomographyViewLevel` is 0.
#include <windows.h>

#include "dialogs/ViewParameterList.h"
#include "dialogs/qelBitmapDlgX.h"
#include "framework/qelDialogTT.h"
#include "framework/qelListView.h"
#include "framework/stcScrollBar.h"
#include "viewlogic/TomographySeries.h"

class ScanStores;
struct ScanViewData;
class SolidSimulation;

class qelResultTomoDlg : public qelDialogTT, public stcTomoParm, public ScanView {
  public:
    enum Row {
        kRowXStart = 0,
        kRowXEnd = 1,
        kRowXCount = 2,
        kRowYStart = 3,
        kRowYEnd = 4,
        kRowYCount = 5,
        kRowCount = 6
    };

    qelResultTomoDlg(HWND window, const stcDialogParm* record);
    ~qelResultTomoDlg() override;

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void initControls();
    // `enable` applies to the image controls during a scan (`duringScan`); outside a scan they follow
    // the images and the tilt kind.
    void enableControls(bool enable, bool duringScan);

    // The tilt series of the view's settings over the map store, driven by the main window. A stopped
    // or complete series writes its bitmaps.
    bool prepareScan(SolidSimulation& simulation) override;
    void onScanEvent(ScanEvent event) override;

    // The image of the shown kind at the shown axis' scroll position, in the view's image window.
    void showImage();
    void writeBitmaps();
    const char* getTitle() const { return title_; }
    qelBitmapDlgXKit& getKit() { return kit_; }
    const TomographySeries& getSeries() const { return series_; }
    TomographySeries& getSeries() { return series_; }

    qelListView& getList() { return parameters_.list(); }
    int getShownAxis() const { return shownAxis_; }
    int getShownImage() const { return shownImage_; }

  private:
    bool applyRow(int row);
    void writeRow(int row);
    void hideImageWindow();
    void finishSeries();
    void onScroll(int code, int id);
    void updateAngleCaption(int axis);

    SolidSimulation* simulation_ = nullptr;
    qelBitmapDlgXKit kit_;
    ViewParameterList parameters_;
    stcScrollBar xAngleBar_;
    stcScrollBar yAngleBar_;
    int shownAxis_;
    int shownImage_;
    int tooltips_ = 1;
    ScanStores& stores_;  // beside the main window: the series and the map store it repeats
    TomographySeries& series_;
    char title_[256] = "";
};

bool createResultTomoDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         ScanViewData* data);
