#pragma once
// The status view (dialog 122), view 0 of the main window: the settings buttons, Stop and Continue,
// the progress of the run over its time slices, and a list of running statistics whose first row,
// the electrons per time slice, is edited in place.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "dialogs/qelBitmapDlgX.h"
#include "dialogs/qelPlot.h"
#include "framework/qelBitmap.h"
#include "framework/qelDialogTT.h"
#include "framework/qelListView.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"
#include "viewlogic/SimulationScan.h"

class RunControl;
class SolidSimulation;

// One axis of a scan grid.
struct stcScanAxis {
    std::int32_t kind = 0;
    double start = 0.0;
    double end = 0.0;
    std::int32_t count = 0;
};

// Index of the grid point nearest to `value`, rounded half away from zero; 0 for fewer than 2 points
// or an axis without extent.
std::int32_t getScanIndex(const stcScanAxis& axis, double value);

class qelResultSimulDlg : public qelDialogTT {
  public:
    // Rows of the statistics list.
    enum Row {
        kRowElectronsPerSlice = 0,
        kRowSimulationTitle = 1,
        kRowElapsedTime = 2,
        kRowElectronNumber = 3,
        kRowCollisions = 4,
        kRowMaximumDepth = 5,
        kRowEnergyDeposited = 6,
        kRowBseYield = 7,
        kRow3dTitle = 8,
        kRowTotalVoxels = 9,
        kRowMemoryTitle = 10,
        kRowMemoryVirtual = 11,
        kRowMemoryPhysical = 12,
        kRowMemoryLoadEnergy = 13,
        kRowMemoryLoad3d = 14,
        kRowCount = 15
    };
    // Trajectory display commands, passed on by the main window.
    static constexpr int kShowTrajectoriesXY = 40085;
    static constexpr int kShowTrajectoriesXZ = 40087;
    static constexpr int kShowTrajectoriesYZ = 40089;
    static constexpr int kHoldTrajectories = 40091;

    qelResultSimulDlg(HWND window, const stcDialogParm* record);
    ~qelResultSimulDlg() override;

    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;

    // The main window's answer to the worker's messages, for this view.
    void onSimulationMessage(UINT message);
    // Idle (on): settings buttons and list enabled, Stop disabled; running: the reverse. Continue
    // follows the worker's remembered total either way.
    void enableButtons(bool on);
    // Rewrites the value column. At most about ten times a second unless forced.
    void updateStatistics(bool force = true);
    void setProgressRange(std::uint32_t slices);
    void setProgressPosition(std::uint32_t slices);
    // One step per slice.
    void stepProgress(std::uint32_t slices = 1);
    // The answer to `slices` time slices at once: statistics (at most about ten times a second),
    // progress, and the last trajectory handed over.
    void onTimeSlices(std::uint32_t slices);
    // The trajectory display commands.
    void onCommand(int id);
    // The next refresh takes the start of the run then in progress as the start of a scan: only the
    // main window, which begins the scan, knows it (a later run of the scan also starts from no
    // electrons).
    void markScanStart() { scanStartPending = 1; }
    // Where row 0 reads and writes the slice size of the next run: the main window's run control.
    void setRunControl(RunControl* control) { runControl_ = control; }
    // Where the progress bar and the statistics learn how far the scan in progress is: the main
    // window's answer, false while no scan runs.
    using ScanProgressSource = std::function<bool(ScanProgress& progress)>;
    void setScanProgressSource(ScanProgressSource source) { scanProgress_ = std::move(source); }

    // The trajectory projections: 0 XY, 1 XZ, 2 YZ.
    static constexpr int kProjections = 3;
    static constexpr int kTrajectoryPlotSize = 512;
    static constexpr COLORREF kTrajectoryBackground = RGB(223, 223, 223);
    const qelBitmap& getTrajectoryBitmap(int projection) const { return trajectoryBitmaps[projection]; }
    // The image window of the selected projection, or none.
    qelDialog* getTrajectoryWindow() const { return trajectoryWindow; }

    qelListView* getStatisticsList() const { return statisticsList.get(); }
    int getTrajectoryDisplay() const { return trajectoryDisplay; }
    bool isHoldingTrajectories() const { return holdTrajectories != 0; }
    bool areTrajectoryPlotsReady() const { return trajectoryPlotsReady != 0; }

    unsigned char holdTrajectories = 0;
    std::int32_t trajectoryDisplay = -1;  // 0 XY, 1 XZ, 2 YZ, -1 none
    unsigned char trajectoryPlotsReady = 0;
    long long scanStartTime = 0;
    unsigned char scanStartPending = 1;
    unsigned char editingCell = 0;
    int tooltipsOn = 1;

  private:
    INT_PTR onNotify(const NMHDR* header);
    INT_PTR onCustomDraw(NMLVCUSTOMDRAW* draw);
    void startValueEdit();
    // At a run's start, when it records trajectories: three empty plots sized for its trajectories.
    void prepareTrajectoryPlots();
    // After a time slice: the trajectory the simulation handed over, in the three plots.
    void drawTrajectory();
    void clearTrajectoryPlot(int projection);
    // The selected projection in the image window, or the window closed when none is selected.
    void showTrajectoryWindow();

    stcVec<stcPoint> trajectoryPoints;
    std::vector<POINT> projectedPoints[kProjections];
    int plotSettings[2] = {4, 3};  // the plots' margins
    qelBitmap trajectoryBitmaps[kProjections];
    std::unique_ptr<qelPlot> trajectoryPlots[kProjections];
    stcWindowPlacement trajectoryPlacement{64, 64, 512, 512, 512, 512, 64, 64, 512, 512};
    qelDialog* trajectoryWindow = nullptr;  // its object cell
    double trajectoryExtent_A = 0.0;

    void flushProgressSteps();

    std::unique_ptr<qelListView> statisticsList;
    RunControl* runControl_ = nullptr;
    ScanProgressSource scanProgress_;
    bool readScanProgress(ScanProgress& progress) const { return scanProgress_ && scanProgress_(progress); }
    long long lastStatisticsTime_ = 0;
    std::uint32_t pendingProgressSteps_ = 0;  // slices not yet shown by the bar
    long long lastProgressTime_ = 0;
};

// Creates dialog 122 modeless as a child of `parent`; true when a window was created.
bool createResultSimulDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                          SolidSimulation* simulation);
