#include "dialogs/SolidThreadResult.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "dialogs/QuillonMessages.h"
#include "options/OutputFile.h"
#include "results/SpecimenParameters.h"
#include "viewlogic/RunControl.h"

SolidThreadResult* simulationThreadObject = nullptr;

namespace {

// A full message queue is retried for about a second before the message is given up; the main
// window's periodic refresh still notices a finished worker.
constexpr int kPostAttempts = 100;
constexpr DWORD kPostRetryMs = 10;

}  // namespace

char* formatTime(double seconds, char* buffer) {
    buffer[0] = '\0';
    if (!(seconds >= 0.0)) return nullptr;
    const long long whole = static_cast<long long>(seconds);
    std::sprintf(buffer, "%d:%02d:%02d", static_cast<int>(whole / 3600), static_cast<int>(whole / 60 % 60),
                 static_cast<int>(whole % 60));
    return buffer;
}

void qelDelayMonitor::formatElapsedTime(char* text, char* buffer) {
    const long long now = ended_.load() ? current_.load() : qelTimer::readCounter();
    current_.store(now);
    currentMinusStart_.store(now - start_.load());
    startMinusLast_.store(start_.load() - last_.load());
    last_.store(start_.load());
    const double seconds = static_cast<double>(currentMinusStart_.load()) * qelTimer::getSecondsPerTick();
    if (formatTime(seconds, buffer) != nullptr && text != nullptr) std::strcat(text, buffer);
}

void qelDelayMonitor::markEnd() {
    current_.store(qelTimer::readCounter());
    ended_.store(true);
}

SolidThreadResult::SolidThreadResult() : qelThread(1) {}

SolidThreadResult::~SolidThreadResult() {
    stop();
}

bool SolidThreadResult::post(UINT message) {
    for (int attempt = 0; attempt < kPostAttempts; ++attempt) {
        if (PostMessageA(mainWindow, message, 0, 0)) return true;
        if (mainWindow == nullptr || !IsWindow(mainWindow)) return false;
        Sleep(kPostRetryMs);
    }
    return false;
}

int SolidThreadResult::run(int) {
    if (getDone()) return 1;
    bool reachedTotal = false;
    for (int i = 0; i < electronsPerTimeSlice && !reachedTotal; ++i) {
        if (beforeElectron) beforeElectron(simulation.getSimulatedElectronCount());
        reachedTotal = simulation.simulateElectron() || stopRequested_.load();
    }
    if (reachedTotal) setDone(1);
    if (sliceMessages_.sliceFinished() && !post(kSimulationTimeSlice)) sliceMessages_.postFailed();
    if (!reachedTotal) return 0;
    finishRun();
    return 1;
}

void SolidThreadResult::finishRun() {
    SimulationParameters& p = simulation.simulationParameters;
    const std::uint32_t request = p.numberElectrons;
    // The results are of the electrons simulated: a stopped run is normalised and written with its own
    // count, and the request comes back once that is done.
    const RunControl::RunEnd end = RunControl::endRun(request, simulation.getSimulatedElectronCount());
    stoppedShort_ = end.resultCount != request;
    if (stoppedShort_) p.numberElectrons = end.resultCount;

    post(kSimulationComputing);
    simulation.normalizeResults();
    post(kSimulationXrayResults);
    // Every step writes what it can; the first file that could not be written is the run's outcome,
    // told with the others that failed: one recorder sees every file of the run.
    OutputFailureRecorder failures;
    simulation.computeXrayResults(computeEdsSpectra != 0);
    post(kSimulationVoxelRanges);
    simulation.computeVoxelRanges();
    if (computeEdsSpectra) {
        post(kSimulationSpectra);
        if (simulation.resultsParameters.isComputeXraySimulatedSpectrum())
            simulation.computeSimulatedSpectra(simulation.simulationParameters.getNumberChannels(), scanRun);
    }
    post(kSimulationComputing);
    simulation.writeResults();
    writeStatus_ = failures.status();
    if (stoppedShort_) p.numberElectrons = request;
    rememberedElectronTotal = end.rememberedTotal;
    stopRequested_ = false;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    markEnd();
    finished = true;
    post(kSimulationFinished);
}

void SolidThreadResult::configure(HINSTANCE instance_, HWND mainWindow_, int electronsPerTimeSlice_) {
    SimulationParameters& p = simulation.simulationParameters;
    instance = instance_;
    mainWindow = mainWindow_;
    electronsPerTimeSlice = electronsPerTimeSlice_ > 0 ? electronsPerTimeSlice_ : 1;
    timeSlices = RunControl::countSlices(p.numberElectrons, electronsPerTimeSlice);
}

bool SolidThreadResult::startRun() {
    if (isRunning()) return false;
    finished = false;
    rememberedElectronTotal = 0u;
    stopRequested_ = false;
    sliceMessages_.reset();
    if (!simulation.setupSimulation()) {
        // Nothing was simulated: the worker stays idle and the last run's state remains.
        finished = true;
        return false;
    }
    setStartValue(qelTimer::readCounter());
    everStarted = true;
    writeStatus_ = FileStatus::success();
    // Posted before the worker wakes, so that the main window hears of the start before any slice.
    post(kSimulationStarted);
    setDone(0);
    start(THREAD_PRIORITY_LOWEST);
    return true;
}

bool SolidThreadResult::canContinue() const {
    return RunControl::canContinue(finished, rememberedElectronTotal, simulation.getSimulatedElectronCount(),
                                   simulation.simulationParameters.numberElectrons);
}

bool SolidThreadResult::continueRun() {
    if (!canContinue()) return false;
    simulation.denormalizeThinFilmXrayIntensities();
    rememberedElectronTotal = 0u;
    stopRequested_ = false;
    sliceMessages_.reset();
    writeStatus_ = FileStatus::success();
    markContinued();
    finished = false;
    post(kSimulationContinued);
    setDone(0);
    start(THREAD_PRIORITY_LOWEST);
    return true;
}

void SolidThreadResult::requestStop() {
    if (!isRunning()) return;
    stopRequested_ = true;
}

std::uint32_t SolidThreadResult::getCompletedSlices() const {
    const std::uint32_t perSlice =
        electronsPerTimeSlice > 0 ? static_cast<std::uint32_t>(electronsPerTimeSlice) : 1u;
    return simulation.getSimulatedElectronCount() / perSlice;
}

bool SolidThreadResult::isSetupComplete() const {
    return SpecimenParameters::hasElements(simulation.specimen) &&
           simulation.simulationParameters.numberElectrons != 0u;
}

bool checkSimulationMemory(SolidThreadResult& worker, HWND owner) {
    // The engine's bound on every array of the run, which its set-up checks against the memory
    // available then.
    return confirmMemoryLoad(worker.simulation.estimateRunMemory(), owner);
}

bool confirmMemoryLoad(double needed, HWND owner) {
    // Settings that leave the estimate without a finite value (no channel width) are for the set-up
    // to refuse, with its own message.
    if (!std::isfinite(needed)) return true;
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    if (needed <= static_cast<double>(status.ullTotalPhys)) return true;
    const int answer =
        MessageBoxA(owner, "Simulation will exceed this machine physical memory capacity: proceed anyway?",
                    "3D Memory Warning", MB_TASKMODAL | MB_OKCANCEL | MB_ICONWARNING);
    if (answer == IDOK) return true;
    MessageBoxA(owner, "Operation cancelled", "3D Memory Overload", MB_TASKMODAL | MB_ICONWARNING);
    return false;
}
