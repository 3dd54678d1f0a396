#pragma once
// Small runs for the tests of the simulation worker and the run commands: a copper film thin enough
// that a thousand electrons take a fraction of a second, a coarse voxel grid, few energy windows; and
// a hidden window that records the worker's messages.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/GuiTestSupport.h"
#include "simulation/SolidSimulation.h"

class SolidThreadResult;

namespace workertest {

// A 50 nm copper film under a 20 keV beam, 8 windows and 8 voxels per axis, seed 1, results under
// `base`.
void setUpSmallRun(SolidSimulation& simulation, std::uint32_t electrons, const std::string& base);

// An empty folder below the working folder, removed afterwards.
struct Folder {
    explicit Folder(const std::string& name);
    ~Folder();
    std::string base(const std::string& stem) const { return path + "/" + stem; }
    std::string path;
};

// A message-only window that records WM_APP+5 to WM_APP+14, calling onMessage for each. At each
// time-slice message it takes the worker's finished slices, as the main window does, and records
// them in `slices`.
struct MessageRecorder {
    explicit MessageRecorder(SolidThreadResult& worker);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Pumps until the worker has finished and its last message has arrived.
    bool waitForFinish(int timeoutMs = guitest::kHangMs);
    int count(UINT message) const;
    // Forgets the messages and slices recorded.
    void clear() {
        messages.clear();
        slices.clear();
    }
    // The slices that the time-slice messages took, all told.
    std::uint32_t slicesTaken() const;

    SolidThreadResult& worker;
    HWND window = nullptr;
    std::vector<UINT> messages;
    std::vector<std::uint32_t> slices;
    std::function<void(UINT)> onMessage;
};

// Holds the worker before the next electron of a run once the run holds `electrons`, until released:
// whatever the test does meanwhile (a Stop, which then lands on the electron in flight) comes while
// the run surely goes on, however busy the machine. `run`: the how-manieth run to reach that count is
// held (2: a scan's second position); the runs before it go on. Made while the worker is idle; one
// at a time. Its destruction releases the worker, and a later run of the worker goes on past the
// count.
class WorkerHold {
  public:
    WorkerHold(SolidThreadResult& worker, std::uint32_t electrons, int run = 1);
    ~WorkerHold();
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    // Pumps this thread's messages until the worker is held; false when it is not within the bound.
    bool waitUntilHeld(int timeoutMs = guitest::kHangMs);
    bool held() const;
    void release();

  private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the worker's hook, which may outlive this
};

// While one exists (one at a time), `onMessage` is called whenever this thread takes a worker's
// message (WM_APP+5 to WM_APP+14) from its queue, before it is handled; also those that a handler
// takes from the queue itself.
class WorkerMessageHook {
  public:
    explicit WorkerMessageHook(std::function<void(UINT message)> onMessage);
    ~WorkerMessageHook();
    WorkerMessageHook(const WorkerMessageHook&) = delete;
    WorkerMessageHook& operator=(const WorkerMessageHook&) = delete;

  private:
    static LRESULT CALLBACK hookProcedure(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_ = nullptr;
    std::function<void(UINT)> onMessage_;
};

// `onStart` is called whenever this thread takes a worker's "run started" message from its queue: the
// run's settings are still those it started with, however fast it ends.
class RunStartRecorder : public WorkerMessageHook {
  public:
    explicit RunStartRecorder(std::function<void()> onStart);
};

}  // namespace workertest
