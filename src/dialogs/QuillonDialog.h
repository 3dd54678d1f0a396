#pragma once
// The main window of quillon_gui (dialog 124 with menu 107): the title and arrows of the three views
// that slide inside it, the status bar under it, the "Display Parameters" window, and the refresh
// thread that keeps the status bar's time current. Its code is in four files, top to bottom:
// QuillonDialogDispatch.cpp -> QuillonDialogRun.cpp -> QuillonDialogFiles.cpp -> QuillonDialog.cpp;
// each calls only the files below it.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/SettingsDialogs.h"
#include "dialogs/utilities.h"
#include "framework/qelDialogTT.h"
#include "framework/qelStatusBar.h"
#include "framework/qelThread.h"
#include "options/FileStatus.h"
#include "options/RunLock.h"
#include "options/SimulationParameters.h"
#include "viewlogic/RunControl.h"
#include "viewlogic/ScanStores.h"
#include "viewlogic/SimulationScan.h"

class SolidSimulation;
class SolidThreadResult;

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

    int getCurrentView() const { return currentView_; }
    bool isSilent() const { return silent_ != 0; }
    bool isStatusBarShown() const { return statusBarShown_ != 0; }

    // Run control. A scan of the map, SNR or tomography view is a store's SimulationScan, registered
    // with the view that shows it; the main window holds the scan in progress and drives it.
    enum ScanKind { kMapScan = 0, kSnrScan = 1, kTomographyScan = 2 };
    static constexpr int kScanKinds = 3;
    void setScan(int kind, SimulationScan* scan, ScanView* view);
    bool getScanProgress(ScanProgress& progress) const;

    bool createSimulationThread();
    void deleteSimulationThread();
    void runSpectrumSimulation();
    void runMapSimulation();
    void runSNRSimulation();
    void runTomographySimulation();
    void runSimulationThread();
    void stopSimulationThread();
    void continueSimulationThread();
    bool isSimulationThreadSetupComplete();
    // The four settings dialogs in turn, then the memory the run needs: false, with why the run cannot
    // start in `cause`, at the first that the user does not confirm.
    bool getUserInteraction(std::string& cause);
    bool isMapSimulation() const;
    bool isSNRSimulation() const;
    bool isTomographySimulation() const;
    void onSimulationMessage(UINT message);
    void enableTrajectoryMenus(bool on);
    bool batchFilesSpectrumSimulation();
    bool readBatchSimulationFile(const std::string& name);
    void runBatchSpectrumSimulation();
    bool runBatchSpectrumUpdate();
    int getElectronsPerTimeSlice() const { return runControl_.getElectronsPerTimeSlice(); }
    void setElectronsPerTimeSlice(int perSlice) { runControl_.setElectronsPerTimeSlice(perSlice); }

    // File and Settings commands; true when a file name was obtained or the dialog confirmed.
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
    bool getUserSpecimen();
    bool getUserMicroscope();
    bool getUserModel();
    bool getUserSimulation();
    // What "Simulation Settings" does after OK, given the settings before the dialog.
    void applySimulationSettings(const SimulationParameters& before);
    // The definition limit last handed to the "Display Parameters" window.
    std::int32_t getDisplayDefinitionLimit() const { return definitionLimit_; }
    struct FileCommand;

    // The refresh thread's pass: asks the GUI thread for the refresh step when it is due.
    int run(int ticks) override;

  protected:
    DWORD pauseAfterPass() override;

  private:
    // A scan with the view that shows it.
    struct ScanEntry {
        int kind = kMapScan;
        SimulationScan* scan = nullptr;
        ScanView* view = nullptr;
    };

    void initializeWindow();
    void onCommand(int id, WPARAM wParam, LPARAM lParam);
    // The refresh step, on the GUI thread: the status bar's time, and a finished run's results for the
    // spectrum view and the "Display Parameters" window.
    void refresh();
    void destroyViews();
    void showViewAgain();
    // Minimise and restore, passed on to the open image windows of the spectrum, map and SNR views.
    void passSystemCommandToImageWindows(WPARAM command);

    void onStatusViewCommand(WPARAM wParam, LPARAM lParam);
    // True when a file name was obtained; `succeeded`, when given, tells whether the engine's read or
    // write succeeded too.
    bool runFileCommand(const FileCommand& command, HWND owner, bool* succeeded = nullptr);
    // The views a change of the settings refreshes: the spectrum view alone, or with it the map, SNR
    // and tomography views (a new specimen).
    enum ViewsToRefresh { kSpectrumViewOnly, kEveryView };
    // A read command: after a read that succeeded, the stopped run is forgotten and `views` refreshed.
    bool runReadCommand(const FileCommand& command, HWND owner, ViewsToRefresh views);
    bool askFileName(bool save, const char* title, const char* filterName, const char* extension, HWND owner,
                     std::string& path);
    void forgetStoppedRun();
    // The settings changed: the last run, stopped or finished, is forgotten, and `views` refreshed.
    void onSettingsChanged(ViewsToRefresh views);
    void showReadSetIdle();
    // Before the worker starts or continues: the views drop their pointers into the run.
    void releaseRunResults();
    // Takes the run lock of the worker's base name, or tells the user why the run cannot start.
    bool lockBaseName(const SolidThreadResult& worker);
    void postViewRefresh(ViewsToRefresh views);
    void setDisplayDefinitionLimit(std::int32_t limit);
    bool openSettingsDialog(const char* cannotOpenText, SettingsDialogOpener opener);
    void slideTo(int view, int direction);
    void runScan(int kind);
    // A run can start: the worker exists and its set-up is complete (asking the user where not).
    bool prepareRun();
    // Starts the worker on the current settings, without the set-up and memory checks (a scan's next
    // run); false when the worker is missing or the set-up refused the run.
    bool startSimulationThread();
    // The scan's first run could not start: the scan gives everything back at once.
    void abandonScan(ScanEntry& entry);
    // No scan or batch is in progress any more.
    void endLoops();
    // A run was refused before it started: no scan or batch goes on, and the window is idle.
    void endRefusedRun();
    // The commands that a run greys, with the "<" and ">" arrows.
    void enableRunCommands(bool on);
    // Asks for settleKeyboardFocus once the queue has handed out what is posted by now.
    void requestKeyboardHome();
    // The keyboard's home, the one place that keeps it: while the main window is active, a focus
    // that keys could not reach (none, or one in a hidden or greyed window) moves to a shown, enabled
    // control; so does every focus when a run begins (to Stop; while Stop is greyed, to the progress
    // bar, where no key acts) and when it has ended (into the view then shown). A key pressed before
    // a move presses nothing where the keyboard went.
    void settleKeyboardFocus();
    // What the window shows once a run, or a scan or batch, has finished.
    void showRunFinished();
    // The second before each batch entry's run: a timer, so that the window keeps answering (Stop
    // included). No pause is pending when the timer cannot be set: the entry then starts no run.
    void beginBatchPause();
    // The timer has fired: the entry's run starts.
    void endBatchPause();
    // Kills the pause's timer; true when a pause was pending.
    bool cancelBatchPause();
    // The batch ends before the entry after the pause has run: no finish of it will come.
    void endBatchBeforeItsRun();
    // A finished worker whose last message never arrived is treated as if it had (periodic refresh).
    void checkFinishedWorker();
    void reportUnwrittenResults(const SolidThreadResult& worker);

    RunControl runControl_;
    ScanStores scanStores_;  // shown by the map, SNR and tomography views
    ScanEntry scans_[kScanKinds];
    ScanEntry* currentScan_ = nullptr;  // the scan in progress; none when idle
    bool scanStopped_ = false;          // Stop has ended the scan in progress
    bool batchRunning_ = false;         // a batch's entries run one after another
    stcDataFileRecord fileRecord_;      // shared by the file commands: each opens in the folder chosen last
    unsigned char batchFinished_ = 0;
    size_t batchCurrent_ = 0;
    std::vector<std::string> batchFiles_;
    unsigned long long batchIndex_ = 0;
    static constexpr UINT_PTR kBatchPauseTimer = 1;
    // A run was started whose results the refresh hands to the spectrum view once it has finished; a
    // change of the settings withdraws them.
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
    std::int32_t definitionLimit_ = 0;
    // Held from a run's start (a scan's or a batch's first) until it has finished.
    RunLock runLock_;
    bool runCommandsOn_ = true;   // the window is idle: no run, scan or batch goes on
    bool keyboardOnRun_ = false;  // the run state that the keyboard's home last followed
};

// The creation record of the main window.
struct QuillonDialogParameters : stcDialogParm {
    QuillonDialogParameters(qelDialog** cell, int modal, int tooltips, void* data);
    // Creates dialog 124; false (and logged) when no window was created.
    bool createQuillonDialog(HINSTANCE instance, HWND parent);
};

// Reads the simulation file at `path` and the files it names, from empty file names on, into the
// simulation; when any of them cannot be read, or the specimen read is one no run would take, the
// simulation keeps every setting it had and the outcome names the file and the cause. (A batch
// entry's other settings are left to its set-up, which tells the user in a box; Read Simulation
// also refuses them.)
FileStatus readSimulationSet(SolidSimulation& simulation, const std::string& path);

INT_PTR CALLBACK quillonDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool createMainDialog(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips, void* data);
