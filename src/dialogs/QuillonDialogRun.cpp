// The run control of the main window, the second of its four files
// (dispatch -> run control -> file commands -> window): starting, stopping and continuing a run on the
// simulation worker, the answer to the worker's messages, the scans and the batch. It calls down into
// QuillonDialogFiles.cpp and QuillonDialog.cpp only.
#include <algorithm>
#include <fstream>

#include "DebugLog.h"
#include "Platform.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/qelResultSimulDlg.h"
#include "dialogs/resource.h"
#include "results/SpecimenParameters.h"

namespace {

// Between two entries of a batch.
constexpr UINT kBatchPause_ms = 1000;

void showWarning(HWND owner, const char* text, const char* caption) {
    MessageBoxA(owner, text, caption, MB_TASKMODAL | MB_ICONWARNING);
}

// Set-up can take a noticeable part of a second on a large grid; the window cannot answer meanwhile.
class WaitCursor {
  public:
    WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    HCURSOR previous_;
};

std::string trimmed(const std::string& line) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool QuillonDialog::isMapSimulation() const {
    return currentScan_ != nullptr && currentScan_->kind == kMapScan;
}
bool QuillonDialog::isSNRSimulation() const {
    return currentScan_ != nullptr && currentScan_->kind == kSnrScan;
}
bool QuillonDialog::isTomographySimulation() const {
    return currentScan_ != nullptr && currentScan_->kind == kTomographyScan;
}

void QuillonDialog::setScan(int kind, SimulationScan* scan, ScanView* view) {
    if (kind >= 0 && kind < kScanKinds) scans_[kind] = {kind, scan, view};
}

bool QuillonDialog::getScanProgress(ScanProgress& progress) const {
    const SolidThreadResult* worker = simulationThreadObject;
    if (currentScan_ == nullptr || worker == nullptr) return false;
    const bool told = currentScan_->scan->getProgress(worker->simulation, progress);
    // A stopped scan is one until the run in flight has ended, whatever its store still tells of it
    // (the SNR and tomography stores tell nothing once they have given the settings back).
    progress.stopped = scanStopped_;
    return told || scanStopped_;
}

void QuillonDialog::enableTrajectoryMenus(bool on) {
    qelResultSimulDlg* view = statusView();
    if (view != nullptr) {
        view->trajectoryDisplay = -1;
        view->holdTrajectories = 0;
    }
    HMENU menu = GetMenu(window_);
    const bool recorded = simulationThreadObject != nullptr &&
                          simulationThreadObject->simulation.trajectoryPointBuffer.isEnabled();
    for (int id : {qelResultSimulDlg::kShowTrajectoriesXY, qelResultSimulDlg::kShowTrajectoriesXZ,
                   qelResultSimulDlg::kShowTrajectoriesYZ, qelResultSimulDlg::kHoldTrajectories}) {
        CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_UNCHECKED);
        if (on && recorded) EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
    }
}

// Slides until `view` is current, one step at a time in `direction`.
void QuillonDialog::slideTo(int view, int direction) {
    for (int step = 0; step < kShownViews && currentView_ != view; ++step) slideView(direction);
}

void QuillonDialog::runSpectrumSimulation() {
    endLoops();
    slideTo(kStatusView, -1);
    enableTrajectoryMenus(true);
    runSimulationThread();
}

void QuillonDialog::runScan(int kind) {
    endLoops();
    if (qelResultSimulDlg* view = statusView()) view->markScanStart();
    slideTo(kStatusView, +1);
    enableTrajectoryMenus(true);
    if (!prepareRun()) return;
    ScanEntry& entry = scans_[kind];
    SolidThreadResult& worker = *simulationThreadObject;
    if (entry.scan == nullptr || entry.view == nullptr || !entry.view->prepareScan(worker.simulation)) {
        LOG_ERROR("QuillonDialog::runScan") << "The scan could not begin";
        return;
    }
    if (!entry.scan->beginScan(worker.simulation, worker.computeEdsSpectra)) {
        entry.view->onScanEvent(ScanEvent::kRefused);
        LOG_ERROR("QuillonDialog::runScan") << "The scan could not begin";
        return;
    }
    currentScan_ = &entry;
    entry.view->onScanEvent(ScanEvent::kBegun);
    // No finish of a run will come to end the scan: it ends here, or later runs would go on without
    // result files at the scan's beam or energy.
    if (!startSimulationThread()) abandonScan(entry);
}

void QuillonDialog::abandonScan(ScanEntry& entry) {
    SolidThreadResult* worker = simulationThreadObject;
    if (worker != nullptr) entry.scan->endScan(worker->simulation, worker->computeEdsSpectra);
    entry.view->onScanEvent(ScanEvent::kAbandoned);
}

void QuillonDialog::runMapSimulation() {
    runScan(kMapScan);
}
void QuillonDialog::runSNRSimulation() {
    runScan(kSnrScan);
}
void QuillonDialog::runTomographySimulation() {
    runScan(kTomographyScan);
}

void QuillonDialog::runBatchSpectrumSimulation() {
    resultsPending_.store(true);
    currentScan_ = nullptr;
    batchRunning_ = true;
    slideTo(kStatusView, -1);
    enableTrajectoryMenus(true);
    runSimulationThread();
}

bool QuillonDialog::getUserInteraction(std::string& cause) {
    const struct {
        bool (QuillonDialog::*ask)();
        const char* caption;
    } dialogs[] = {{&QuillonDialog::getUserSpecimen, "Specimen Settings"},
                   {&QuillonDialog::getUserMicroscope, "Microscope Settings"},
                   {&QuillonDialog::getUserModel, "Physical Model Settings"},
                   {&QuillonDialog::getUserSimulation, "Simulation Settings"}};
    for (const auto& dialog : dialogs) {
        if ((this->*dialog.ask)()) continue;
        LOG_WARNING("QuillonDialog::getUserInteraction") << "Could not get all information from the user.";
        // What the run still lacks, as set-up tells it, else the dialog that the user left.
        const SolidSimulation& simulation = simulationThreadObject->simulation;
        cause = SpecimenParameters::hasElements(simulation.specimen)
                    ? "the " + std::string(dialog.caption) + " were not confirmed"
                    : simulation.describeSetupProblem(
                          {SpecimenParameters::kNoElementsProblem, SolidSimulation::kSpecimenFile});
        return false;
    }
    if (checkSimulationMemory(*simulationThreadObject, getDialogWindowHandle(-1))) return true;
    cause = "the memory the run needs was not confirmed";
    return false;
}

bool QuillonDialog::isSimulationThreadSetupComplete() {
    if (simulationThreadObject->isSetupComplete()) return true;
    std::string cause;
    if (getUserInteraction(cause)) return true;
    LOG_ERROR("QuillonDialog::isSimulationThreadSetupComplete")
        << "Couldn't setup simulation configuration: " << cause;
    showWarning(getDialogWindowHandle(-1), ("Couldn't setup simulation configuration:\n" + cause).c_str(),
                "Setup Error");
    return false;
}

bool QuillonDialog::prepareRun() {
    if (!createSimulationThread()) {
        LOG_ERROR("QuillonDialog::prepareRun") << "Cannot create simulation thread object";
        return false;
    }
    if (!isSimulationThreadSetupComplete()) {
        LOG_ERROR("QuillonDialog::prepareRun") << "Simulation thread object setup is not completed";
        return false;
    }
    return true;
}

void QuillonDialog::runSimulationThread() {
    if (!prepareRun()) return;
    if (batchRunning_) {
        beginBatchPause();
        return;
    }
    if (checkSimulationMemory(*simulationThreadObject, getDialogWindowHandle(-1))) {
        startSimulationThread();
    } else {
        LOG_ERROR("QuillonDialog::runSimulationThread")
            << "Simulation thread object problem with memory load";
    }
}

bool QuillonDialog::startSimulationThread() {
    SolidThreadResult* worker = simulationThreadObject;
    if (worker == nullptr) {
        LOG_ERROR("QuillonDialog::startSimulationThread") << "Simulation thread object does not exist";
        return false;
    }
    if (!lockBaseName(*worker)) {
        endRefusedRun();
        return false;
    }
    qelResultPhiRoDlg* spectrum = spectrumView();
    const bool resultsShown = spectrum != nullptr && spectrum->isBound();
    releaseRunResults();
    worker->configure(instance_, window_, runControl_.getElectronsPerTimeSlice());
    worker->scanRun = currentScan_ != nullptr;
    bool started = false;
    {
        WaitCursor wait;
        started = worker->startRun();
    }
    if (!started) {
        runLock_.release();
        // The user learns that nothing runs, why, and which files hold the settings to mend.
        const std::string why = worker->simulation.describeSetupFailure();
        LOG_ERROR("QuillonDialog::startSimulationThread") << "The simulation could not be set up: " << why;
        showWarning(getDialogWindowHandle(-1), ("Couldn't setup simulation configuration:\n" + why).c_str(),
                    "Setup Error");
        // The set-up refused the run before it changed anything: the last run's results are whole,
        // and shown again.
        if (resultsShown) spectrum->setSimulation(&worker->simulation);
        endRefusedRun();
        return false;
    }
    resultsPending_.store(true);
    runControl_.runStarted();
    return true;
}

// Another run (of this program or another) writing under the same base name would mix its result
// files into this one's: the run does not start, and the user learns which run holds the name.
bool QuillonDialog::lockBaseName(const SolidThreadResult& worker) {
    const std::string base = worker.simulation.simulationParameters.getBaseFilename();
    if (runLock_.isHeld() && runLock_.baseFilename() == base) return true;
    // The lock makes the base name's folders: a name too long for them, or for the result files, is
    // refused first, as set-up refuses it.
    const SolidSimulation::SetupProblem tooLong = worker.simulation.findResultNameLengthProblem();
    std::string refusal =
        tooLong.cause.empty() ? std::string() : worker.simulation.describeSetupProblem(tooLong);
    if (refusal.empty()) {
        const FileStatus locked = runLock_.acquire(base);
        if (locked.ok()) return true;
        refusal = locked.message();
    }
    LOG_ERROR("QuillonDialog::lockBaseName") << "The run cannot start: " << refusal;
    showWarning(getDialogWindowHandle(-1), ("Couldn't setup simulation configuration:\n" + refusal).c_str(),
                "Setup Error");
    return false;
}

void QuillonDialog::releaseRunResults() {
    // The worker writes the run's maps and spectra from now on: the spectrum view lets go of them
    // before the worker starts, and binds again when the run has finished. A finish that the refresh
    // has not yet handed over (a run started right after the last one ended) would hand it the run in
    // progress, and leave nothing to hand over at this run's own finish.
    runFinished_.store(false);
    if (auto* spectrum = spectrumView()) spectrum->unbind();
}

void QuillonDialog::stopSimulationThread() {
    // Stop between two batch entries ends the batch; there is no run to lower.
    if (cancelBatchPause()) {
        LOG_INFO("QuillonDialog::stopSimulationThread") << "Batch stopped before its next entry";
        endBatchBeforeItsRun();
        return;
    }
    SolidThreadResult* worker = simulationThreadObject;
    if (worker == nullptr) {
        LOG_ERROR("QuillonDialog::stopSimulationThread") << "Simulation thread object does not exist";
        return;
    }
    worker->requestStop();
    // Stop ends a scan whenever it comes, between two of its runs too: the run in flight, whole or
    // not, is the last, and no further run starts at its finish. A second Stop has nothing to end.
    if (currentScan_ != nullptr && !scanStopped_) {
        scanStopped_ = true;
        currentScan_->scan->stopScan();
        currentScan_->view->onScanEvent(ScanEvent::kStopped);
    }
}

void QuillonDialog::continueSimulationThread() {
    SolidThreadResult* worker = simulationThreadObject;
    if (worker == nullptr) {
        LOG_ERROR("QuillonDialog::continueSimulationThread") << "Simulation thread object does not exist";
        return;
    }
    if (!lockBaseName(*worker)) return;
    releaseRunResults();
    if (worker->continueRun())
        runControl_.runStarted();
    else
        runLock_.release();
    resultsPending_.store(true);
}

void QuillonDialog::onSimulationMessage(UINT message) {
    qelResultSimulDlg* view = statusView();
    if (message == kSimulationStarted || message == kSimulationContinued) {
        enableRunCommands(false);
        updateStatusText(static_cast<int>(message));
        if (view != nullptr) view->onSimulationMessage(message);
        return;
    }
    if (message == kSimulationTimeSlice) {
        // One message tells of every slice finished until it is handled: the worker posts the next
        // only once these are taken (a message of a run before the last start takes none).
        SolidThreadResult* worker = simulationThreadObject;
        const std::uint32_t slices = worker != nullptr ? worker->takeFinishedSlices() : 0u;
        if (static_cast<int>(message) != lastSimulationMessage_.load())
            updateStatusText(static_cast<int>(message));
        if (view != nullptr && slices != 0u) view->onTimeSlices(slices);
        return;
    }
    if (message != kSimulationFinished) {
        // One message per time slice: the status bar text only when it changes.
        if (static_cast<int>(message) != lastSimulationMessage_.load())
            updateStatusText(static_cast<int>(message));
        if (view != nullptr) view->onSimulationMessage(message);
        return;
    }
    SolidThreadResult* worker = simulationThreadObject;
    // The periodic refresh may have handled this finish already, and a finish left in the queue must
    // not end the run that started since.
    if (worker == nullptr || !runControl_.takeFinish(worker->finished)) return;
    reportUnwrittenResults(*worker);
    if (batchRunning_) {
        if (!runBatchSpectrumUpdate()) return;
        slideTo(kSpectrumView, -1);
    } else if (currentScan_ != nullptr) {
        // A run of a scan is one position, energy or tilt of it, never a run to continue: Continue
        // would take it on with the scan's settings given back, and write its result files, a mix of
        // two settings, over the user's.
        worker->rememberedElectronTotal = 0u;
        ScanEntry& entry = *currentScan_;
        ScanStep step = entry.scan->advanceScan(worker->simulation, worker->computeEdsSpectra);
        if (step == ScanStep::kNextRun) {
            if (startSimulationThread()) return;
            // The next run could not start: the scan ends with the runs made so far.
            entry.scan->endScan(worker->simulation, worker->computeEdsSpectra);
            step = ScanStep::kComplete;
        }
        entry.view->onScanEvent(step == ScanStep::kComplete ? ScanEvent::kComplete
                                                            : ScanEvent::kAlreadyEnded);
        // The SNR and tomography views are outside the rotation: their results are files.
        slideTo(entry.kind == kMapScan ? kMapView : kStatusView, -1);
    } else {
        slideTo(kSpectrumView, +1);
    }
    showRunFinished();
}

void QuillonDialog::enableRunCommands(bool on) {
    runCommandsOn_ = on;
    enableFileMenus(on);
    EnableWindow(getDlgItem(IDC_PREVIOUS_VIEW), on ? TRUE : FALSE);
    EnableWindow(getDlgItem(IDC_NEXT_VIEW), on ? TRUE : FALSE);
}

void QuillonDialog::showRunFinished() {
    runLock_.release();
    runFinished_.store(true);
    enableRunCommands(true);
    updateStatusText(static_cast<int>(kSimulationFinished));
    // The status view fills the progress bar of a whole scan: it still sees the scan here.
    if (qelResultSimulDlg* view = statusView()) view->onSimulationMessage(kSimulationFinished);
    endLoops();
}

void QuillonDialog::endRefusedRun() {
    endLoops();
    // The status view shows the idle window's figures, those of the last run that ran, and no longer
    // where the scan that ran last had got to.
    if (qelResultSimulDlg* view = statusView()) view->updateStatistics();
}

void QuillonDialog::endLoops() {
    currentScan_ = nullptr;
    scanStopped_ = false;
    batchRunning_ = false;
}

// A run whose result files could not all be written did not succeed: the user learns which file
// failed before anything reads the results.
void QuillonDialog::reportUnwrittenResults(const SolidThreadResult& worker) {
    const FileStatus& written = worker.getWriteStatus();
    if (written.ok()) return;
    LOG_ERROR("QuillonDialog::reportUnwrittenResults")
        << "The run's results were not written: " << written.message();
    const std::string text = "The simulation ran, but its results were not all written: " + written.message();
    showWarning(getDialogWindowHandle(-1), text.c_str(), "Write Error");
}

void QuillonDialog::refresh() {
    refreshRequested_.store(false);
    updateStatusText(-1);
    checkFinishedWorker();
    if (!runFinished_.load()) return;
    if (resultsPending_.load()) {
        // The finished run, stopped short or not, goes to the spectrum view, and sets the "Display
        // Parameters" definition limit.
        if (SolidThreadResult* worker = simulationThreadObject) {
            if (auto* spectrum = spectrumView())
                spectrum->setSimulation(worker->finished ? &worker->simulation : nullptr);
            const SimulationParameters& p = worker->simulation.simulationParameters;
            setDisplayDefinitionLimit(std::min({p.numberLayersX, p.numberLayersY, p.numberLayersZ}));
        }
        resultsPending_.store(false);
    }
    runFinished_.store(false);
}

// The periodic refresh: a worker that has finished but whose last message never arrived is treated
// as if it had.
void QuillonDialog::checkFinishedWorker() {
    SolidThreadResult* worker = simulationThreadObject;
    if (worker == nullptr || !runControl_.isFinishAwaited() || !worker->everStarted || !worker->finished)
        return;
    MSG pending;
    if (PeekMessageA(&pending, window_, kSimulationFinished, kSimulationFinished, PM_NOREMOVE)) return;
    onSimulationMessage(kSimulationFinished);
}

bool QuillonDialog::batchFilesSpectrumSimulation() {
    if (!createSimulationThread()) {
        LOG_ERROR("QuillonDialog::batchFilesSpectrumSimulation") << "Cannot create simulation thread object";
        return false;
    }
    // Its first entry would be read into the settings of the run to come, and a second run started.
    if (!runControl_.mayBeginBatch(simulationThreadObject->isRunning())) {
        LOG_WARNING("QuillonDialog::batchFilesSpectrumSimulation")
            << "A batch cannot begin while a run or another batch is in progress";
        return false;
    }
    std::string path;
    if (!askFileName(false, "Select Batch File to Read", "Batch File", "bfs", getDialogWindowHandle(-1),
                     path)) {
        showWarning(getDialogWindowHandle(-1), "Cannot get the batch filename", "Read Error");
        return false;
    }
    batchFiles_.clear();
    std::ifstream file(platform::pathFromName(path));
    std::string line;
    while (std::getline(file, line)) {
        const std::string name = trimmed(line);
        if (!name.empty()) batchFiles_.push_back(platform::nameFromFileText(name));
    }
    if (batchFiles_.empty()) {
        LOG_WARNING("QuillonDialog::batchFilesSpectrumSimulation")
            << "No simulation file in the batch file: " << path;
        return false;
    }
    batchFinished_ = 0;
    batchIndex_ = 0;
    batchCurrent_ = 0;
    const bool started = readBatchSimulationFile(batchFiles_[batchCurrent_]);
    ++batchCurrent_;
    batchIndex_ = 1;
    return started;
}

// True when the entry's run starts after the pause. A batch runs on unattended: an entry that cannot be read
// is not run on whatever settings the failed read left, and the batch ends there.
bool QuillonDialog::readBatchSimulationFile(const std::string& name) {
    const FileStatus read = readSimulationSet(simulationThreadObject->simulation, name);
    forgetStoppedRun();
    if (!read.ok()) {
        LOG_ERROR("QuillonDialog::readBatchSimulationFile") << "Batch ended: " << read.message();
        endLoops();
        return false;
    }
    runBatchSpectrumSimulation();
    if (runControl_.isPausePending()) return true;
    endLoops();
    return false;
}

bool QuillonDialog::runBatchSpectrumUpdate() {
    if (simulationThreadObject == nullptr) {
        LOG_ERROR("QuillonDialog::runBatchSpectrumUpdate") << "Simulation thread object does not exist";
        return false;
    }
    if (batchIndex_ < batchFiles_.size()) {
        // An entry that starts no run ends the batch: no finish of it would ever come.
        if (!readBatchSimulationFile(batchFiles_[batchCurrent_])) batchFinished_ = 1;
        ++batchCurrent_;
        ++batchIndex_;
    } else {
        batchFinished_ = 1;
    }
    return batchFinished_ != 0;
}

void QuillonDialog::beginBatchPause() {
    if (SetTimer(window_, kBatchPauseTimer, kBatchPause_ms, nullptr) == 0) {
        LOG_ERROR("QuillonDialog::beginBatchPause") << "No timer for the pause before the batch's next entry";
        return;
    }
    runControl_.pauseBegun();
    // The pause belongs to the run it leads to: nothing may change the settings read for it, and Stop
    // ends the batch.
    enableRunCommands(false);
    if (qelResultSimulDlg* view = statusView()) view->enableButtons(false);
}

void QuillonDialog::endBatchPause() {
    if (!cancelBatchPause()) return;
    if (!startSimulationThread()) endBatchBeforeItsRun();
}

bool QuillonDialog::cancelBatchPause() {
    KillTimer(window_, kBatchPauseTimer);
    return runControl_.endPause();
}

void QuillonDialog::endBatchBeforeItsRun() {
    // The settings are already the entry's while the results are still the last run's: the spectrum
    // view, which let go of the results when that run started, stays without them until the next run.
    batchFinished_ = 1;
    endLoops();
    runLock_.release();
    enableRunCommands(true);
    updateStatusText(static_cast<int>(kSimulationFinished));
    if (qelResultSimulDlg* view = statusView()) view->enableButtons(true);
}
