#pragma once
// The map view (dialog 130): the grid of a beam-position scan and its electron number, what the view
// shows of the scan that the main window drives (one run of the worker per position), and, once a scan is
// complete, any of its maps as a grey image or as a line scan in the view's result image window,
// with their text exports. The arithmetic lives in MapResults; this class is the window around it.
#include <windows.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "dialogs/ViewParameterList.h"
#include "dialogs/qelBitmapDlgX.h"
#include "dialogs/resource.h"
#include "framework/qelDialogTT.h"
#include "framework/qelListView.h"
#include "framework/stcScrollBar.h"
#include "viewlogic/MapResults.h"

class SolidThreadResult;
struct ScanViewData;

class qelResultMapDlg : public qelDialogTT, public qelBitmapDlgXKit, public ScanView {
  public:
    // Rows of the parameter list.
    enum Row { kRowXStart, kRowXEnd, kRowXCount, kRowYStart, kRowYEnd, kRowYCount, kRowElectrons, kRowCount };

    using qelDialog::getWindow;  // the view's own window; the kit's image window is getImageWindow

    qelResultMapDlg(HWND window, const stcDialogParm* record);
    ~qelResultMapDlg() override;

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The scan of the view's store. Before it begins the elements follow the specimen about to run
    // and the user confirms the memory the maps take; the position bars follow the grid scanned.
    bool prepareScan(SolidSimulation& simulation) override;
    void onScanEvent(ScanEvent event) override;

    // WM_APP+15: a new specimen or simulation; nothing is shown until the next scan.
    void onRefreshMessage();
    void refreshControls();
    void enableControls();
    void fillParameterList();
    void fillElementList();
    void fillImageKindList();
    // Reads the edited value of a row; false (the reader's box shown, the old value back) when refused.
    bool readParameterCell(int row);

    // Redraws the image or line scan of the selected row and kind; nothing unless the scan is complete.
    void showMapDisplay();
    void showImage(int row, int kind);
    void showLineScan(int row, int kind, int direction, int ix, int iy);
    void setLineScanDirection(int id);
    void updatePositionCaption(int barId, int index);
    void onScroll(int code, int id);
    bool exportMapData();
    bool exportAllMapData();
    // The block of the current display kind: the image, or the line scan at the bars' positions.
    bool writeData(std::ostream& out, int row, int kind);

    MapResults& getResults() { return results_; }
    int getRow() const { return row_; }
    int getKind() const { return kind_; }
    int getDisplayKind() const { return displayKind_; }
    int getLineScanDirection() const { return lineScanDirection_; }
    double getPosition_A() const { return position_A_; }
    // The title of what was drawn last, and the image behind it (the one its picture was made from).
    const std::string& getDisplayTitle() const { return displayTitle_; }
    const stcMtxQD& getShownImage() const { return shownImage_; }
    qelBitmapDlgX* getImageWindow() const { return qelBitmapDlgXKit::getWindow(); }
    qelListView& getParameterList() { return parameterList_.list(); }
    stcScrollBar& getPositionBar(int barId) { return barId == IDC_MAP_Y_BAR ? yPositionBar_ : xPositionBar_; }

  private:
    void closeImageWindow();
    void setupPositionBars();
    // The blocks of kinds firstKind..endKind - 1 of the selected row, in one file the user names.
    bool exportKinds(int firstKind, int endKind);

    int lineScanDirection_ = MapResults::kScanInY;
    double position_A_ = 0.0;
    int row_ = 0;
    int kind_ = 0;
    int displayKind_;
    MapResults& results_;  // beside the main window
    ViewParameterList parameterList_;
    qelListBox elementList_;
    qelListBox kindList_;
    stcScrollBar xPositionBar_;
    stcScrollBar yPositionBar_;
    int tooltips_ = 1;
    std::string displayTitle_;
    stcMtxQD shownImage_;
};

bool createResultMapDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                        ScanViewData* data);
