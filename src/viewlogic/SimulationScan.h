#pragma once
// A scan: a series of runs of one simulation, each at a beam position, energy or tilt of its own,
// that the main window drives one finished run at a time. The stores that gather a scan's results
// implement SimulationScan; the view that shows them hears of the scan through ScanView. Plain C++
// without Win32, so that a scan's steps are tested natively.
#include <string>

class SolidSimulation;

// What the step after a finished run did.
enum class ScanStep {
    kNextRun,      // the simulation is set for the scan's next run: the caller starts it
    kComplete,     // the run was the last: the scan has given the run's settings back
    kAlreadyEnded  // the scan had been stopped: the run is not taken, the settings are back
};

// Where a scan is, for the status view's progress bar and statistics.
struct ScanProgress {
    bool atFirst = true;       // the scan's first run: the progress range is set
    bool atLast = true;        // its last run: the progress bar is filled
    long long points = 1;      // runs in the whole scan
    std::string electronText;  // appended to the electron count, e.g. "   (2/4, 1/3)"
    bool stopped = false;      // Stop has ended the scan: no further run of it will start
};

class SimulationScan {
  public:
    virtual ~SimulationScan() = default;
    // Before the first run: sets the simulation for it and switches off for the scan's duration
    // what its runs do not make (result files, trajectories, the EDS spectra unless the scan reads
    // them); false when the scan cannot begin, and nothing is changed.
    virtual bool beginScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) = 0;
    // After each finished run.
    virtual ScanStep advanceScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) = 0;
    // Stop: the scan ends at once. The worker may not be touched while it finishes the run in
    // flight: that run is not taken, and the settings go back at its end (advanceScan then reports
    // kAlreadyEnded).
    virtual void stopScan() = 0;
    // The scan's next run could not start and the worker is idle: everything goes back now.
    virtual void endScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) = 0;
    // False when the scan has no progress to show.
    virtual bool getProgress(const SolidSimulation& simulation, ScanProgress& progress) const = 0;
};

// What the window that drives a scan tells the view that shows it.
enum class ScanEvent {
    kRefused,       // the scan's store could not begin it
    kBegun,         // the first run is about to start
    kStopped,       // Stop: the run in flight ends, but is not taken
    kComplete,      // the last run has been taken in (or the next could not start)
    kAlreadyEnded,  // the run in flight at a Stop has ended: the settings are back
    kAbandoned      // the first run could not start: the scan has given everything back
};

class ScanView {
  public:
    virtual ~ScanView() = default;
    // Before the scan begins, on the simulation about to run: the view readies what the scan
    // reads; false (the user told why where there is something to tell) when no scan may begin.
    virtual bool prepareScan(SolidSimulation& simulation) = 0;
    virtual void onScanEvent(ScanEvent event) = 0;
};
