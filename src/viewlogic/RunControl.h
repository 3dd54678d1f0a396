#pragma once
// What the graphical program's run control decides without a window: the slice size of the next
// run, where a stopped run ends and what Continue may run to, whether a finish is the one the run in
// progress still awaits, and the pause before a batch entry's run. The main window holds one and does
// what it decides; the worker asks it how a run ends.
#include <cstdint>

class RunControl {
  public:
    // Electrons simulated between two progress messages of the worker.
    static constexpr int kMinimumElectronsPerSlice = 1;
    static constexpr int kMaximumElectronsPerSlice = 100;
    static constexpr int kDefaultElectronsPerSlice = 10;

    // How a run ends that the worker finishes with `simulated` of its `request` electrons (a Stop
    // ends it early). Its results are normalised and written with `resultCount` electrons, and
    // Continue may take it on up to `rememberedTotal` (0: the run is whole, nothing to continue).
    struct RunEnd {
        std::uint32_t resultCount;
        std::uint32_t rememberedTotal;
    };
    static RunEnd endRun(std::uint32_t request, std::uint32_t simulated);
    // A finished run that stopped short of its request, and still is short of it.
    static bool canContinue(bool finished, std::uint32_t rememberedTotal, std::uint32_t simulated,
                            std::uint32_t request);
    // What Continue runs to once the user has changed the request of a stopped run: the new request
    // while it is above what was simulated, else nothing.
    static std::uint32_t rememberNewRequest(std::uint32_t rememberedTotal, std::uint32_t newRequest,
                                            std::uint32_t simulated);
    // The progress messages of `electrons` in slices of `perSlice` (at least 1); at most the largest
    // int32.
    static std::int32_t countSlices(std::uint32_t electrons, int perSlice);

    // The slice size the next run takes, kept within its limits.
    int getElectronsPerTimeSlice() const { return electronsPerTimeSlice_; }
    void setElectronsPerTimeSlice(int perSlice);

    // A run (or its continuation) has started: its finish is awaited.
    void runStarted() { finishAwaited_ = true; }
    // Whether the run in progress still awaits its finish.
    bool isFinishAwaited() const { return finishAwaited_; }
    // A finish message, or the refresh that finds the worker finished: true for the first that comes
    // while the worker has finished, which then ends the run. A second (the message after the refresh
    // took the finish, or one left in the queue from a run before) is false and must change nothing.
    bool takeFinish(bool workerFinished);

    // A batch begins only when no run and no pause before an entry is in progress.
    bool mayBeginBatch(bool runInProgress) const { return !runInProgress && !pausePending_; }
    // The pause before a batch entry's run has begun (its timer is set).
    void pauseBegun() { pausePending_ = true; }
    bool isPausePending() const { return pausePending_; }
    // Ends the pause (its timer fired, or Stop or closing ended it): true when one was pending, and only
    // then may the entry's run start or the batch end before it.
    bool endPause();

  private:
    int electronsPerTimeSlice_ = kDefaultElectronsPerSlice;
    bool finishAwaited_ = false;
    bool pausePending_ = false;
};
