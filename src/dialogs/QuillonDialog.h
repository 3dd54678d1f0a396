#pragma once
// The main window of quillon_gui (dialog 124 with menu 107): the title and arrows of the three views
// that slide inside it, the status bar under it, the "Display Parameters" window, and the refresh
// thread that keeps the status bar's time current.
#include <atomic>
#include <string>
#include <vector>

#include "framework/qelDialogTT.h"
#include "framework/qelStatusBar.h"
#include "framework/qelThread.h"
#include "framework/stcOPENFILENAME.h"

class QuillonDialog : public qelDialogTT, public qelThread, public qelStatusBar {
  public:
    // Views in the order of the rotation; only the first three are ever shown.
    enum View { kStatusView = 0, kSpectrumView = 1, kMapView = 2, kSnrView = 3, kTomographyView = 4 };
    static constexpr int kShownViews = 3;
    static constexpr int kViewCount = 5;
    static constexpr const char* kCaption = "Quillon Simulation Zeph";

    QuillonDialog(HWND window, const stcDialogParm* record);
    ~QuillonDialog() override;

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The window of view 0, 1 or 2; any other index means the current view.
    HWND getDialogWindowHandle(int viewIndex) const;
    // Moves to the previous (-1) or next (+1) view.
    void slideView(int direction);
    void updateViewTitle();
    // `message` is the worker message to show, or -1 for a timed refresh (at most one a second).
    void updateStatusText(int message);
    void toggleStatusBar();
    void toggleSilent();
    // Enables or greys the parameter-file and settings commands; "Batch Files Spectrum ..." stays grey.
    void enableFileMenus(bool on);
    void viewDisplayDialog(bool show, bool hide);
    void onDisplayParametersMessage(UINT message);
    // Ends and deletes the simulation worker, if there is one.
    void deleteSimulationThread();

    int getCurrentView() const { return currentView_; }
    bool isSilent() const { return silent_ != 0; }
    bool isStatusBarShown() const { return statusBarShown_ != 0; }

    // The refresh thread's pass: asks the GUI thread for the refresh step when it is due.
    int run(int ticks) override;

  protected:
    DWORD pauseAfterPass() override;

  private:
    void initializeWindow();
    void onCommand(int id, WPARAM wParam, LPARAM lParam);
    // The refresh step, on the GUI thread: the status bar's time, and a finished run's results for the
    // spectrum view and the "Display Parameters" window.
    void refresh();
    void destroyViews();

    // Commands and messages whose work comes with the run control, the file and settings commands and
    // the status view.
    void onSimulationMessage(UINT message);
    void createSimulationThread();
    bool readSimulationFile();
    bool writeSimulationFile();
    bool readSpecimenParameters();
    bool writeSpecimenParameters();
    bool readMicroscopeParameters();
    bool writeMicroscopeParameters();
    bool readModelsParameters();
    bool writeModelsParameters();
    bool readSimulationParametersOptions();
    bool writeSimulationParametersOptions();
    bool batchFilesSpectrumSimulation();
    bool getUserSpecimen();
    bool getUserMicroscope();
    bool getUserModel();
    bool getUserSimulation();
    void onStatusViewCommand(WPARAM wParam, LPARAM lParam);

    int electronsPerTimeSlice_ = 10;
    unsigned char savedTrajectoryFlag_ = 0;
    unsigned char loopRunning_ = 0;
    int loopKind_ = 0;
    stcOPENFILENAME fileDialog_;
    unsigned char batchFinished_ = 0;
    size_t batchCurrent_ = 0;
    std::vector<std::string> batchFiles_;
    unsigned long long batchIndex_ = 0;
    std::atomic<bool> resultsPending_{false};
    int currentView_ = kStatusView;
    std::atomic<bool> runFinished_{false};
    unsigned char silent_ = 1;
    std::atomic<int> lastSimulationMessage_{0};
    std::atomic<long long> lastStatusTextTime_{0};
    unsigned char statusBarShown_ = 1;
    unsigned char viewTooltips_ = 1;  // handed to every view and to the "Display Parameters" window
    // A refresh request is in the queue: the thread posts no second one.
    std::atomic<bool> refreshRequested_{false};
};

// The creation record of the main window.
struct QuillonDialogParameters : stcDialogParm {
    QuillonDialogParameters(qelDialog** cell, int modal, int tooltips, void* data);
    // Creates dialog 124; false (and logged) when no window was created.
    bool createQuillonDialog(HINSTANCE instance, HWND parent);
};

INT_PTR CALLBACK quillonDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool createMainDialog(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips, void* data);
