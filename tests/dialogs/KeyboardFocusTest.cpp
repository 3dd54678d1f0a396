// Where the keyboard is while runs and scans of every kind start, stop and end: always on a shown,
// enabled control of the main window, on Stop while a run goes on, and back in the view that shows
// once it has ended, where Escape ends the program. A character typed at each of these moments goes
// through the dialog manager as the message loop hands it over, and comes back (a focus left in a
// hidden window sent the dialog manager round the windows for ever).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "dialogs/RunControlTestSupport.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/qelResultTomoDlg.h"

namespace {

// A main thread caught in the dialog manager answers no message, so nothing inside the test can end
// its wait: once the program is taken for hung, the watch names the step and ends the test program,
// rather than leave the suite hanging.
guitest::Watchdog hangWatch(std::string step) {
    return guitest::Watchdog(std::chrono::milliseconds(guitest::kHangMs), [step = std::move(step)] {
        std::fprintf(stderr, "[  FAILED  ] %s did not return within %d s: the test program ends here\n",
                     step.c_str(), guitest::kHangMs / 1000);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    });
}

// What starts the run or scan of a case: the button of its view, clicked as a user clicks it (which
// gives the button the keyboard), or the menu command of a batch.
enum class Start { kSpectrumRun, kContinue, kMapScan, kSnrScan, kTomographyScan, kBatch };

struct FocusCase {
    const char* name;
    Start start;
    bool stopped;   // Stop clicked while it goes on; else it ends by itself
    int viewAfter;  // the view shown once it has ended
};

const FocusCase kCases[] = {
    {"SpectrumRunStopped", Start::kSpectrumRun, true, QuillonDialog::kSpectrumView},
    {"SpectrumRunEnded", Start::kSpectrumRun, false, QuillonDialog::kSpectrumView},
    {"ContinueStopped", Start::kContinue, true, QuillonDialog::kSpectrumView},
    {"ContinueEnded", Start::kContinue, false, QuillonDialog::kSpectrumView},
    {"MapScanStopped", Start::kMapScan, true, QuillonDialog::kMapView},
    {"MapScanEnded", Start::kMapScan, false, QuillonDialog::kMapView},
    {"SnrScanStopped", Start::kSnrScan, true, QuillonDialog::kStatusView},
    {"SnrScanEnded", Start::kSnrScan, false, QuillonDialog::kStatusView},
    {"TomographyScanStopped", Start::kTomographyScan, true, QuillonDialog::kStatusView},
    {"TomographyScanEnded", Start::kTomographyScan, false, QuillonDialog::kStatusView},
    // Stopped in the pause before its entry's run, which then never starts.
    {"BatchStoppedInItsPause", Start::kBatch, true, QuillonDialog::kStatusView},
    {"BatchEnded", Start::kBatch, false, QuillonDialog::kSpectrumView},
};

void PrintTo(const FocusCase& c, std::ostream* out) {
    *out << c.name;
}

class FocusFixture : public runcontroltest::RunControlTest {
  protected:
    // Far more than a test waits for: such a run ends only by Stop.
    static constexpr std::uint32_t kEndlessRun = 100000000;
    // One that ends by itself, still going when the click that starts it has been answered.
    static constexpr std::uint32_t kShortRun = 3000;
    // On the thin film, slices of one electron come faster than the window takes their messages,
    // and it would answer nothing else until the run ends.
    static constexpr int kSlice = 100;

    void raiseViewLevels() override {
        snrViewLevel = 1;
        tomographyViewLevel = 1;
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunControlTest::SetUp());
        ASSERT_EQ(GetActiveWindow(), window) << "keys reach only the active window";
        runStarts.emplace([this](UINT message) {
            if (message == kSimulationStarted || message == kSimulationContinued) ++runsStarted;
        });
    }
    void TearDown() override {
        runStarts.reset();
        RunControlTest::TearDown();
    }

    HWND viewWindow(int view) const {
        const qelDialog* views[] = {statusViewObject, spectrumViewObject, mapViewObject, snrViewObject,
                                    tomographyViewObject};
        return views[view]->getWindow();
    }
    HWND stopButton() const { return statusControl(IDC_STATUS_STOP); }
    // Through ">", as a user slides.
    void slideTo(int view) {
        for (int i = 0; i < QuillonDialog::kShownViews && main->getCurrentView() != view; ++i)
            click(GetDlgItem(window, IDC_NEXT_VIEW));
        ASSERT_EQ(main->getCurrentView(), view);
    }
    // BM_CLICK presses the button as the mouse does, and so gives it the keyboard.
    static void click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

    static std::string describe(HWND window) {
        if (window == nullptr) return "no window";
        char className[64] = {};
        GetClassNameA(window, className, sizeof className);
        return std::string(className) + " \"" + guitest::windowText(window) + "\"" +
               (IsWindowVisible(window) ? "" : ", hidden") + (IsWindowEnabled(window) ? "" : ", greyed");
    }

    // Keys typed into the focus window reach it: it is a shown, enabled control of the main window,
    // with no hidden or greyed window between them.
    bool holdsKeys(HWND focus) const {
        if (focus == nullptr || !IsChild(window, focus)) return false;
        for (HWND w = focus; w != window; w = GetParent(w))
            if (!IsWindowVisible(w) || !IsWindowEnabled(w)) return false;
        return true;
    }

    // Looks after each message: while a run goes on, its slices may keep the queue from ever being
    // empty.
    static bool waitFor(const std::function<bool()>& done) { return guitest::pumpUntilAfterAnyMessage(done); }

    // Once the queue holds nothing that comes before a key (it gives out input only after the posted
    // messages): the focus holds keys, and a character typed there goes through the dialog manager (as
    // the message loop hands it over) and comes back: a focus that keys could not reach sent the
    // dialog manager round the windows for ever, which the watch ends.
    void expectKeysAnswered(const std::string& moment) {
        SCOPED_TRACE(moment);
        guitest::pumpPending();
        HWND focus = GetFocus();
        EXPECT_TRUE(holdsKeys(focus)) << "the keyboard is on " << describe(focus) << " in "
                                      << describe(focus != nullptr ? GetParent(focus) : nullptr);
        // With no focus window a key goes to the active window as a system key.
        MSG typed = {};
        typed.hwnd = focus != nullptr ? focus : GetActiveWindow();
        typed.message = focus != nullptr ? WM_CHAR : WM_SYSCHAR;
        typed.wParam = '\b';
        typed.lParam = 1;
        const guitest::Watchdog watch = hangWatch(std::string("IsDialogMessage with a BackSpace ") + moment);
        if (!IsDialogMessageA(window, &typed)) DispatchMessageA(&typed);
    }

    // Escape as the keyboard gives it (a system key to the active window when no window has the
    // focus), through the message loop: the program ends with 0.
    void expectEscapeEndsTheProgram() {
        HWND focus = GetFocus();
        const UINT down = focus != nullptr ? WM_KEYDOWN : WM_SYSKEYDOWN;
        PostMessageA(focus != nullptr ? focus : GetActiveWindow(), down, VK_ESCAPE, 1);
        EXPECT_TRUE(waitFor([] { return quillonDialogObject == nullptr; }))
            << "Escape left the program open, the keyboard on " << describe(focus);
        guitest::pumpPending();  // the quit message that the window posted as it went
        if (quillonDialogObject == nullptr) {
            EXPECT_EQ(guitest::takeQuitCode(), 0);
        }
    }

    bool idle() const {
        return IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW)) && !worker->isRunning() &&
               !main->isMapSimulation() && !main->isSNRSimulation() && !main->isTomographySimulation();
    }

    std::optional<workertest::WorkerMessageHook> runStarts;
    int runsStarted = 0;  // runs started or continued
};

class KeyboardFocusTest : public FocusFixture, public ::testing::WithParamInterface<FocusCase> {
  protected:
    void start(const FocusCase& c);
};

void KeyboardFocusTest::start(const FocusCase& c) {
    const std::uint32_t electrons = c.stopped ? kEndlessRun : kShortRun;
    main->setElectronsPerTimeSlice(kSlice);
    switch (c.start) {
        case Start::kSpectrumRun:
            smallRun(electrons);
            ASSERT_NO_FATAL_FAILURE(slideTo(QuillonDialog::kSpectrumView));
            click(GetDlgItem(viewWindow(QuillonDialog::kSpectrumView), IDC_RUN_SPECTRUM_SIMULATION));
            break;
        case Start::kContinue:
            // A run stopped in its first slice, then continued from the status view. The worker is
            // held at its second electron until Stop has been taken, so Stop comes while the run
            // surely runs.
            smallRun(electrons);
            {
                workertest::WorkerHold hold(*worker, 1);
                main->runSpectrumSimulation();
                ASSERT_TRUE(hold.waitUntilHeld());
                click(stopButton());
            }
            ASSERT_TRUE(waitFor([&] { return idle(); }));
            ASSERT_NE(worker->rememberedElectronTotal, 0u) << "the run ended before Stop";
            ASSERT_NO_FATAL_FAILURE(slideTo(QuillonDialog::kStatusView));
            ASSERT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
            runsStarted = 0;
            click(statusControl(IDC_STATUS_CONTINUE));
            break;
        case Start::kMapScan:
        case Start::kTomographyScan: {
            smallRun(electrons);
            qelResultMapDlg& map = twoPositionMap();
            if (c.start == Start::kMapScan) {
                ASSERT_NO_FATAL_FAILURE(slideTo(QuillonDialog::kMapView));
                click(GetDlgItem(map.getWindow(), IDC_MAP_RUN));
                break;
            }
            // The tomography view is never shown: its button is clicked where it is.
            auto* tomography = dynamic_cast<qelResultTomoDlg*>(tomographyViewObject);
            tomography->xStart_rad = -0.2;
            tomography->xEnd_rad = 0.2;
            tomography->xCount = 2;
            click(GetDlgItem(tomography->getWindow(), IDC_RUN_TOMOGRAPHY_SIMULATION));
            break;
        }
        case Start::kSnrScan: {
            smallRun(electrons);
            auto* snr = dynamic_cast<qelResultSNRDlg*>(snrViewObject);
            SendMessageA(snr->getWindow(), kViewRefresh, 0, 0);
            snr->settings.startEnergy_keV = 10.0;
            snr->settings.endEnergy_keV = 20.0;
            snr->settings.energyCount = 2;
            snr->settings.mode = 0;
            click(GetDlgItem(snr->getWindow(), IDC_RUN_SNR_SIMULATION));
            break;
        }
        case Start::kBatch: {
            smallRun(kShortRun);
            worker->simulation.writeSimulationFile(folder.base("entry.sim"));
            const std::string batch = folder.base("batch.bfs");
            std::ofstream(batch) << folder.base("entry.sim") << "\n";
            guitest::FileNameAnswers answers({batch});
            SendMessageA(window, WM_COMMAND, ID_FILE_BATCH_SPECTRUM, 0);
            break;
        }
    }
}

TEST_P(KeyboardFocusTest, KeysReachAShownControlAndEscapeEndsTheProgramAfterwards) {
    const FocusCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(c));
    expectKeysAnswered("after the click that starts it");
    if (c.stopped) {
        // Stop is offered, in the pause before a batch's run as during a run.
        ASSERT_TRUE(waitFor([&] {
            return IsWindowEnabled(stopButton()) && (c.start == Start::kBatch || worker->isRunning());
        }));
        expectKeysAnswered("while it goes on");
        EXPECT_EQ(GetFocus(), stopButton()) << describe(GetFocus());
        click(stopButton());
        expectKeysAnswered("after the click on Stop");
        ASSERT_TRUE(waitFor([&] { return idle(); }));
    } else {
        ASSERT_TRUE(waitFor([&] { return runsStarted > 0 && idle(); }));
    }
    expectKeysAnswered("once it has ended");
    EXPECT_EQ(main->getCurrentView(), c.viewAfter);
    EXPECT_TRUE(IsChild(viewWindow(c.viewAfter), GetFocus()))
        << "the keyboard is on " << describe(GetFocus()) << ", not in the view shown";
    expectEscapeEndsTheProgram();
}

INSTANTIATE_TEST_SUITE_P(RunsAndScans, KeyboardFocusTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return info.param.name; });

// A control greyed while it holds the keyboard: the spectrum view lets go of its results when the
// settings change, and greys their buttons.
using GreyedControlTest = FocusFixture;

TEST_F(GreyedControlTest, GivesTheKeyboardToAShownControl) {
    smallRun(kShortRun);
    ASSERT_NO_FATAL_FAILURE(slideTo(QuillonDialog::kSpectrumView));
    click(GetDlgItem(viewWindow(QuillonDialog::kSpectrumView), IDC_RUN_SPECTRUM_SIMULATION));
    ASSERT_TRUE(waitFor([&] { return runsStarted > 0 && idle(); }));
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    ASSERT_TRUE(waitFor([&] { return spectrum->isBound(); }));
    HWND spectra = GetDlgItem(spectrum->getWindow(), IDC_SV_SPECIMEN_SPECTRA);
    ASSERT_TRUE(IsWindowEnabled(spectra));
    SetFocus(spectra);  // as Tab reaches it

    openMicroscopeSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation& simulation) {
        simulation.microscope.incidentEnergy_keV += 1.0;
        return true;
    };
    SendMessageA(window, WM_COMMAND, ID_SETTINGS_MICROSCOPE, 0);
    expectKeysAnswered("after the settings changed");
    EXPECT_FALSE(IsWindowEnabled(spectra));
    EXPECT_TRUE(IsChild(spectrum->getWindow(), GetFocus())) << describe(GetFocus());
    expectEscapeEndsTheProgram();
}

// A run that its set-up refuses: the box's answer gives the keyboard back to the main window, which
// has slid away from the Run button clicked.
using RefusedRunTest = FocusFixture;

TEST_F(RefusedRunTest, LeavesTheKeyboardInTheStatusView) {
    smallRun(kShortRun);
    worker->simulation.microscope.incidentEnergy_keV = 1000.5;
    ASSERT_NO_FATAL_FAILURE(slideTo(QuillonDialog::kSpectrumView));
    {
        guitest::DialogAnswerer answerer;
        click(GetDlgItem(viewWindow(QuillonDialog::kSpectrumView), IDC_RUN_SPECTRUM_SIMULATION));
        ASSERT_TRUE(waitFor([&] { return !answerer.boxes().empty(); }));
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    }
    expectKeysAnswered("after the box");
    EXPECT_FALSE(worker->everStarted);
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
    EXPECT_TRUE(IsChild(viewWindow(QuillonDialog::kStatusView), GetFocus())) << describe(GetFocus());
    expectEscapeEndsTheProgram();
}

}  // namespace
