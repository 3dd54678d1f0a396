/*
 * Builds small simulation runs and the fixtures that watch and steer the simulation worker from
 * the test thread. MessageRecorder owns a message-only window that logs the worker's messages and,
 * at each time-slice message, takes the worker's finished slices. WorkerHold puts a callback on
 * the worker that blocks it at a chosen electron count until the test thread releases it.
 * WorkerMessageHook and RunStartRecorder see the same messages through a hook on this thread,
 * found through a single static pointer, so only one may exist at a time.
 */
#include "dialogs/WorkerTestSupport.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <utility>

#include "dialogs/QuillonMessages.h"
#include "dialogs/SolidThreadResult.h"
#include "framework/GuiTestSupport.h"

namespace workertest {

void setUpSmallRun(SolidSimulation& simulation, std::uint32_t electrons, const std::string& base) {
    Region& region = simulation.specimen.getRegion(0);
    // The element is added only when the region is empty, so a second call on the same simulation
    // does not add it twice; update() follows so the region takes the new composition.
    if (region.getNumberOfAtoms() == 0) {
        region.addElement(29, 1.0);
        region.update();
    }
    stcBox* box = region.getVolume().getBox();
    // Lateral bounds of ±1e10 make the film effectively unbounded in x and y, so only its depth
    // limits it.
    box->min = {-1e10, -1e10, 0.0};
    box->max = {1e10, 1e10, 500.0};
    simulation.microscope.incidentEnergy_keV = 20.0;
    SimulationParameters& p = simulation.simulationParameters;
    p.numberElectrons = electrons;
    p.numberEnergyWindows = 8;
    p.numberLayersX = p.numberLayersY = p.numberLayersZ = 8;
    p.randomNumberSeed = 1;
    p.setBaseFilename(base);
}

Folder::Folder(const std::string& name) : path("gui_test_output/" + name) {
    // Leftovers from an earlier run are removed first; these throwing overloads let a failure
    // surface in the test.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

Folder::~Folder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    std::filesystem::remove_all(path, ignored);
}

namespace {

const char* const kRecorderClass = "QuillonTestMessageRecorder";

LRESULT CALLBACK recorderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is null until the constructor stores it, so messages sent during CreateWindowExA
    // fall through to DefWindowProcA.
    auto* recorder = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (recorder != nullptr && message >= kSimulationStarted && message <= kSimulationFinished) {
        recorder->messages.push_back(message);
        if (message == kSimulationTimeSlice)
            recorder->slices.push_back(recorder->worker.takeFinishedSlices());
        // onMessage runs after the message is logged, so it already finds it at the back of
        // messages.
        if (recorder->onMessage) recorder->onMessage(message);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

MessageRecorder::MessageRecorder(SolidThreadResult& worker_) : worker(worker_) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = recorderProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kRecorderClass;
    RegisterClassA(&windowClass);  // fails harmlessly when registered already
    // HWND_MESSAGE makes a message-only window: never shown, it receives only messages sent or
    // posted to it.
    window = CreateWindowExA(0, kRecorderClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageRecorder::~MessageRecorder() {
    DestroyWindow(window);
}

bool MessageRecorder::waitForFinish(int timeoutMs) {
    return guitest::pumpUntil(
        [&] { return worker.finished && !messages.empty() && messages.back() == kSimulationFinished; },
        timeoutMs);
}

int MessageRecorder::count(UINT message) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

std::uint32_t MessageRecorder::slicesTaken() const {
    // Summed in uint32_t, so a total beyond its range wraps.
    return std::accumulate(slices.begin(), slices.end(), std::uint32_t{0});
}

struct WorkerHold::State {
    std::mutex mutex;
    std::condition_variable released;
    std::uint32_t electrons = 0;
    int runsToPass = 0;  // runs that reach the count and go on before the one held
    bool held = false;
    bool free = false;
};

WorkerHold::WorkerHold(SolidThreadResult& worker, std::uint32_t electrons, int run)
    : state_(std::make_shared<State>()) {
    state_->electrons = electrons;
    // run 1 gives runsToPass 0 and holds the first run to reach the count; run 2 lets one run pass
    // and holds the second.
    state_->runsToPass = run - 1;
    // The lambda captures the shared state, so it stays valid if the worker calls it after this
    // object is gone.
    worker.beforeElectron = [state = state_](std::uint32_t simulated) {
        std::unique_lock<std::mutex> lock(state->mutex);
        // Only an exact match of the electron count triggers, and once free every later call
        // returns at once.
        if (state->free || simulated != state->electrons) return;
        if (state->runsToPass > 0) {
            --state->runsToPass;
            return;
        }
        state->held = true;
        // The predicate guards against spurious wake-ups; the lock is dropped while waiting so
        // held() and release() can take it.
        state->released.wait(lock, [&] { return state->free; });
    };
}

WorkerHold::~WorkerHold() {
    // Releasing here keeps a destroyed hold from leaving the worker blocked.
    release();
}

bool WorkerHold::waitUntilHeld(int timeoutMs) {
    // Pumping keeps this thread's messages flowing while the worker runs toward the count.
    return guitest::pumpUntil([&] { return held(); }, timeoutMs);
}

bool WorkerHold::held() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->held;
}

void WorkerHold::release() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Set under the lock so the waiting predicate cannot miss it; the notification follows
        // once the lock is dropped.
        state_->free = true;
    }
    state_->released.notify_all();
}

namespace {
WorkerMessageHook* activeHook = nullptr;
}  // namespace

WorkerMessageHook::WorkerMessageHook(std::function<void(UINT)> onMessage) : onMessage_(std::move(onMessage)) {
    // Set before the hook is installed, since the static hookProcedure reaches its object only
    // through this pointer.
    activeHook = this;
    // Hooked to the current thread only, so only messages this thread takes from its own queue
    // pass through.
    hook_ = SetWindowsHookExA(WH_GETMESSAGE, hookProcedure, nullptr, GetCurrentThreadId());
}

WorkerMessageHook::~WorkerMessageHook() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    activeHook = nullptr;
}

LRESULT CALLBACK WorkerMessageHook::hookProcedure(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    // PM_REMOVE restricts it to messages actually removed, so a peek that leaves a message queued
    // does not report it twice.
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message >= kSimulationStarted &&
        message->message <= kSimulationFinished && activeHook != nullptr)
        activeHook->onMessage_(message->message);
    // Always passed on, so any other hooks still see the message.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

RunStartRecorder::RunStartRecorder(std::function<void()> onStart)
    : WorkerMessageHook([onStart = std::move(onStart)](UINT message) {
          // Every other worker message is ignored; only the start message reaches onStart.
          if (message == kSimulationStarted) onStart();
      }) {}

}  // namespace workertest
