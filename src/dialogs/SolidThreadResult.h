#pragma once
// The simulation worker of quillon_gui: the program's one SolidSimulation and the thread that
// simulates it in time slices of electrons, posting its progress to the main window.
//
// The GUI thread sets every run up (startRun), asks a run to stop (requestStop) and continues a
// stopped one (continueRun); the worker only simulates, post-processes, writes the result files and
// posts messages. The requested electron total (ElectronNbr) stays the user's: where a run stopped is
// the worker's own business, so every dialog, file and later run sees the request. The fields the
// two threads share are whole atomic values; everything else the GUI thread changes only while the
// worker is idle.
#include <atomic>
#include <cstdint>
#include <functional>

#include "RelaxedAtomic.h"
#include "framework/qelThread.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/SliceMessages.h"

// The running time of a run, measured with the performance counter.
class qelDelayMonitor {
  public:
    qelDelayMonitor() = default;

    // Writes the time since the start as "%d:%02d:%02d" (hours, minutes, seconds, each truncated) into
    // `buffer` and appends it to `text` when one is given; the buffer is left empty for a negative
    // time. The counter is read while the run goes on: a run that has ended keeps the time it ended at.
    void formatElapsedTime(char* text, char* buffer);
    // The counter value of the run's first start; 0 before any run.
    long long getStartValue() const { return start_.load(); }
    // A run starts: its time counts from `value`.
    void setStartValue(long long value) {
        start_.store(value);
        ended_.store(false);
    }
    long long getCurrentValue() const { return current_.load(); }
    // The run has ended: its time stays what it is now, however long the window stays idle.
    void markEnd();
    // A stopped run continues: its time counts on from its first start.
    void markContinued() { ended_.store(false); }

  private:
    std::atomic<long long> last_{0};
    std::atomic<long long> start_{0};
    std::atomic<long long> current_{0};
    std::atomic<long long> currentMinusStart_{0};
    std::atomic<long long> startMinusLast_{0};
    std::atomic<bool> ended_{false};
};

// "%d:%02d:%02d" of a time in seconds (each part truncated) into `buffer`; the buffer, or none for a
// negative time (the buffer is then left empty).
char* formatTime(double seconds, char* buffer);

class SolidThreadResult : public qelThread, public qelDelayMonitor {
  public:
    SolidThreadResult();
    // Stops the thread (after its pass in progress) before the simulation goes.
    ~SolidThreadResult() override;

    // One pass: a time slice of electrons, and when the run has reached its total, the
    // post-processing and the result files.
    int run(int ticks) override;

    // Before a start: the slices of the run are counted.
    void configure(HINSTANCE instance, HWND mainWindow, int electronsPerTimeSlice);
    // Sets a new run up on the calling (GUI) thread and starts the worker on it. False, nothing
    // started, when the set-up refused the run or a run is in progress.
    bool startRun();
    // Continues a stopped run that has finished; false when there is none.
    bool continueRun();
    // A run stopped short of its request has finished, and Continue can take it on.
    bool canContinue() const;
    // The last finished run was stopped short of its request: its results hold the electrons it
    // simulated, fewer than asked for. Read it once `finished` is set.
    bool stoppedShort() const { return stoppedShort_; }
    // Ends the run after the electron in flight; the request is remembered for Continue when the run
    // then holds fewer electrons than it.
    void requestStop();
    std::uint32_t getCompletedSlices() const;
    // The slices finished since the last call, for the main window as it handles a time-slice
    // message: the worker posts the next one only once these are taken.
    std::uint32_t takeFinishedSlices() { return sliceMessages_.take(); }
    // The specimen has elements and electrons are requested.
    bool isSetupComplete() const;
    // A run is being simulated or post-processed.
    bool isRunning() const { return getThreadHandle() != nullptr && !finished; }
    // Whether the last finished run wrote all its result files: else the first that failed, named.
    // Read it once `finished` is set; a run that could not write its results did not succeed.
    const FileStatus& getWriteStatus() const { return writeStatus_; }

    SolidSimulation simulation;
    std::int32_t timeSlices = 0;
    // The request of a run that stopped short of it, for Continue (ElectronNbr holds it too); 0: none.
    RelaxedAtomic<std::uint32_t> rememberedElectronTotal = 0u;
    // Clear during a scan whose maps need no simulated detector spectrum: they are then not computed.
    unsigned char computeEdsSpectra = 1;
    // The run is one of a scan: its simulated spectra are written to no file.
    bool scanRun = false;
    // Test hook: called on the worker before each electron of a run, with the electrons the run holds
    // so far, so that a test can hold the worker while it acts; none in the program. Set only while
    // the worker is idle.
    std::function<void(std::uint32_t simulated)> beforeElectron;
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    std::int32_t electronsPerTimeSlice = 1;
    std::atomic<bool> finished{false};
    // A run has been started on the settings the simulation holds: its figures are the simulation's.
    // Cleared when a read replaces the settings, whose figures are then those of no run.
    bool everStarted = false;

  private:
    // Posts to the main window; a full queue is retried, because the messages after the last slice
    // drive the main window back to idle. False when the message could not be posted.
    bool post(UINT message);
    // The post-processing and the result files of the electrons simulated, then the request back.
    void finishRun();

    // Written by the worker before it sets `finished`, by the GUI thread only while it is idle.
    FileStatus writeStatus_;
    bool stoppedShort_ = false;
    // Set by Stop on the GUI thread, read by the worker after every electron.
    std::atomic<bool> stopRequested_{false};
    SliceMessages sliceMessages_;
};

// The one worker of the program; none until the main window creates it.
extern SolidThreadResult* simulationThreadObject;

// Before a run: when the estimated memory of the run exceeds the machine's physical memory, asks the
// user ("3D Memory Warning"); false after "Operation cancelled" when the answer is not OK.
bool checkSimulationMemory(SolidThreadResult& worker, HWND owner);
// The same question for `needed` bytes (a scan adds its maps to the run's estimate); none for a size
// that is not finite, which only settings the set-up refuses give.
bool confirmMemoryLoad(double needed, HWND owner);
