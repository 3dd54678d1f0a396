// A run of one-electron slices on the thin film: the worker finishes slices far faster than the main
// window can show them, and the window keeps answering all the same, a message posted to this thread
// and a timer alike (a timer comes only once no posted message, key, click or paint is waiting). How
// late the answers come is a figure of bench/gui_responsiveness.sh, not a test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "dialogs/RunControlTestSupport.h"

namespace {

using runcontroltest::RunControlTest;

// A message-only window of this thread that notes when a probe posted to it, or its timer, is answered.
class Probe {
  public:
    static constexpr UINT kProbeMessage = WM_APP + 0x200;
    static constexpr UINT_PTR kProbeTimer = 1;

    Probe() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "QuillonTestAnswerProbe";
        RegisterClassA(&windowClass);  // fails harmlessly when registered already
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Probe() { DestroyWindow(window_); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Posts the probe message, or sets the timer to fire at once; answered() then turns true.
    void send(bool timer) {
        answered_ = false;
        if (timer)
            SetTimer(window_, kProbeTimer, USER_TIMER_MINIMUM, nullptr);
        else
            PostMessageA(window_, kProbeMessage, 0, 0);
    }
    bool answered() const { return answered_; }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (probe != nullptr &&
            (message == kProbeMessage || (message == WM_TIMER && wParam == kProbeTimer))) {
            if (message == WM_TIMER) KillTimer(window, kProbeTimer);
            probe->answered_ = true;
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    bool answered_ = false;
};

TEST_F(RunControlTest, TheWindowAnswersDuringARunOfOneElectronSlices) {
    // Far more than the test waits for: the run ends only by Stop.
    smallRun(100000000);
    main->setElectronsPerTimeSlice(1);
    main->runSpectrumSimulation();
    ASSERT_TRUE(worker->isRunning());
    Probe probe;
    for (const bool timer : {false, true}) {
        SCOPED_TRACE(timer ? "a timer" : "a posted message");
        // The window is busy for a moment (a slow paint, a loaded machine) while the worker goes on
        // and finishes thousands of slices.
        Sleep(1500);
        const std::uint32_t before = worker->simulation.getSimulatedElectronCount();
        // The worker's messages that the window takes before the probe's answer.
        int takenFirst = 0;
        const workertest::WorkerMessageHook taken([&](UINT) {
            if (!probe.answered()) ++takenFirst;
        });
        probe.send(timer);
        bool answered = false;
        std::atomic<bool> stoppedByWatch{false};
        {
            // A main thread that never gets past the worker's messages cannot end its own wait: once
            // the program is taken for hung, the watch stops the run from its own thread, so that the
            // test ends, failed, rather than the suite waiting for the run's last electron. The wait
            // goes on past the watch's bound, to see whether the stop brought the answer.
            const guitest::Watchdog watch(std::chrono::milliseconds(guitest::kHangMs), [&] {
                stoppedByWatch = true;
                worker->requestStop();
            });
            answered =
                guitest::pumpUntilAfterAnyMessage([&] { return probe.answered(); }, 2 * guitest::kHangMs);
        }
        ASSERT_TRUE(answered);
        ASSERT_FALSE(stoppedByWatch.load())
            << "answered only once the run was stopped, after " << takenFirst << " of the worker's messages";
        // Posted messages are taken in turn: the thousands of slices finished while the window was
        // busy are told by one queued message, the one before the probe with the run's start; one
        // message a slice kept the window from answering for seconds.
        if (!timer) {
            EXPECT_LE(takenFirst, 2);
        }
        // The run goes on: on a loaded machine the window may answer before the worker's next electron
        // is done, so that one is waited for (the bound only ends a run that stopped).
        EXPECT_TRUE(worker->isRunning());
        EXPECT_TRUE(guitest::pumpUntil([&] {
            return worker->simulation.getSimulatedElectronCount() > before;
        })) << "no electron after "
            << before;
    }
    clickStatus(IDC_STATUS_STOP);
    ASSERT_TRUE(waitUntilIdle());
}

}  // namespace
