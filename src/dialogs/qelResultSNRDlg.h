#pragma once
// The signal-to-noise view (dialog 131), view 3 of the main window: a series of runs over a grid of
// beam energies that keeps, per element of the specimen and for the specimen, the peak-to-background
// ratio of every spectrum channel at every energy, shown as an image or as graphs and saved as map
// files and bitmaps. The rotation of the main window never shows it; its controls stay greyed while
// the view level `snrViewLevel` is 0.
#include <windows.h>

#include <memory>

#include "dialogs/ViewParameterList.h"
#include "dialogs/qelBitmapDlgX.h"
#include "framework/qelDialogTT.h"
#include "framework/qelListView.h"
#include "framework/stcScrollBar.h"
#include "viewlogic/SnrResults.h"

class SolidSimulation;
struct ScanViewData;

class qelResultSNRDlg : public qelDialogTT, public ScanView {
  public:
    enum Row {
        kRowStartEnergy = 0,
        kRowEndEnergy = 1,
        kRowEnergyCount = 2,
        kRowElectrons = 3,
        kRowBackgroundWindow = 4,
        kRowSpectraWindow = 5,
        kRowCount = 6
    };

    qelResultSNRDlg(HWND window, const stcDialogParm* record);
    ~qelResultSNRDlg() override;

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The refresh after the specimen or the simulation changed: the element list is built again and
    // the last results are forgotten.
    void refresh();
    // Writes the parameter rows, the radio buttons, the scroll bars and the element list.
    void initControls();
    void enableControls();

    // The energy scan of the view's store, driven by the main window. A stopped or complete scan
    // shows its results and writes their bitmaps.
    bool prepareScan(SolidSimulation& simulation) override;
    void onScanEvent(ScanEvent event) override;

    // Draws the selected entry in the selected view kind into the image window; writes the bitmaps
    // of a finished scan; the text of the shown graph into a file the user names.
    void showImage();
    void writeBitmaps();
    bool exportText();
    const char* getTitle() const { return title_; }
    qelBitmapDlgXKit& getKit() { return kit_; }

    qelListView& getList() { return parameters_.list(); }
    const SnrResults& getResults() const { return results_; }
    SnrResults& getResults() { return results_; }
    SolidSimulation* getSimulation() const { return simulation_; }

    SnrScanSettings settings;  // the energies and the ratio rule of the next scan
    int viewKind;              // the control id of the selected view button
    int selectedEntry = 0;
    int binSize = 1;
    int energyIndex = 0;
    bool resultsReady = false;

  private:
    bool applyRow(int row);
    void writeRow(int row);
    void fillElementList();
    void hideImageWindow();
    // The results of a stopped or complete scan: shown, and written as bitmaps.
    void finishScan();
    void updateScrollCaptions();
    // The graph of "View Max SNR" or "View Energy SNR": x from 0 (or the first energy) to xMaximum.
    void drawCurve(const stcVec<>& values, double xMinimum, double xMaximum);

    SolidSimulation* simulation_ = nullptr;
    SnrResults& results_;  // beside the main window
    qelBitmapDlgXKit kit_;
    ViewParameterList parameters_;
    stcScrollBar binSizeBar_;
    stcScrollBar energyBar_;
    int tooltips_ = 1;
    char title_[512] = "";
    stcVec<> shownX_;  // the abscissae of the graph shown last, for its text
    stcVec<> shownY_;
    stcMtxQD shownImage_;
};

bool createResultSNRDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                        ScanViewData* data);
