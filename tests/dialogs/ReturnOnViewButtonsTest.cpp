// Return on a button of a view presses that button, as a click (and Space) does. The keys go through
// the main window's dialog manager, which sends a focused button's command to the main window itself;
// the views' ids are their own (the status view's Continue is the main window's "<"). A held key's
// repetition presses nothing: the keyboard moves to Stop under a held Return that started a run. Nor
// does a key meant for Stop as the run ends: the keyboard rests where no key acts while Stop is
// greyed, and a key pressed then presses nothing where the run's end puts the keyboard.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogs/RunControlTestSupport.h"
#include "framework/MessageLoop.h"

namespace {

using runcontroltest::RunControlTest;

// What the button does when clicked.
enum class Effect {
    kStopsTheRun,
    kContinuesTheRun,
    kRunsASpectrum,
    kRunsAMapScan,
    kOpensSpecimenSettings,
};

struct ReturnCase {
    const char* name;
    int view;  // the view that holds the button, shown when the key comes
    int button;
    Effect effect;
    WPARAM key = VK_RETURN;
};

const ReturnCase kCases[] = {
    {"StatusViewStopDuringARun", QuillonDialog::kStatusView, IDC_STATUS_STOP, Effect::kStopsTheRun},
    {"StatusViewStopDuringARunBySpace", QuillonDialog::kStatusView, IDC_STATUS_STOP, Effect::kStopsTheRun,
     VK_SPACE},
    {"StatusViewContinueAfterAStop", QuillonDialog::kStatusView, IDC_STATUS_CONTINUE,
     Effect::kContinuesTheRun},
    {"StatusViewSpecimen", QuillonDialog::kStatusView, IDC_STATUS_SPECIMEN, Effect::kOpensSpecimenSettings},
    {"SpectrumViewRun", QuillonDialog::kSpectrumView, IDC_RUN_SPECTRUM_SIMULATION, Effect::kRunsASpectrum},
    {"MapViewRun", QuillonDialog::kMapView, IDC_MAP_RUN, Effect::kRunsAMapScan},
};

void PrintTo(const ReturnCase& c, std::ostream* out) {
    *out << c.name;
}

int specimenSettingsOpened = 0;

// The main window on a small run, the keys routed as the program's message loop routes them.
class ViewKeysTest : public RunControlTest {
  protected:
    // Far more than a test waits for: such a run ends only by Stop.
    static constexpr std::uint32_t kEndlessRun = 100000000;
    static constexpr std::uint32_t kShortRun = 3000;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunControlTest::SetUp());
        ASSERT_EQ(GetActiveWindow(), window) << "keys reach only the active window";
        // A box that a failed step leads to (a run started over one still going is refused with one)
        // is answered and named, rather than waiting for a user, its run going on, until the shard is
        // ended.
        answerer.emplace();
        specimenSettingsOpened = 0;
        openSpecimenSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
            ++specimenSettingsOpened;
            return false;
        };
        runStarts.emplace([this](UINT message) {
            if (message == kSimulationStarted) ++runsStarted;
            if (message == kSimulationContinued) ++runsContinued;
        });
    }
    // Whatever failed, no run goes on into the next test: the window is idle (or gone, after an
    // Escape) before it closes.
    void TearDown() override {
        runStarts.reset();
        if (quillonDialogObject != nullptr) {
            if (!idle()) main->stopSimulationThread();
            EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return idle(); }))
                << "the run goes on after the test";
        }
        for (const guitest::MessageBoxRecord& box : answerer->boxes())
            ADD_FAILURE() << "a box \"" << box.caption << "\": " << box.text;
        answerer.reset();
        RunControlTest::TearDown();
    }

    HWND viewWindow(int view) const {
        const qelDialog* views[] = {statusViewObject, spectrumViewObject, mapViewObject};
        return views[view]->getWindow();
    }
    // Through ">", as a user slides.
    void slideTo(int view) {
        for (int i = 0; i < QuillonDialog::kShownViews && main->getCurrentView() != view; ++i)
            SendMessageA(GetDlgItem(window, IDC_NEXT_VIEW), BM_CLICK, 0, 0);
        ASSERT_EQ(main->getCurrentView(), view);
    }
    bool idle() const {
        return !worker->isRunning() && IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW)) &&
               !main->isMapSimulation();
    }
    // A key message as the keyboard gives it to the focus window, handed over as the program's message
    // loop hands it: a key-down (`repeated` while the key is held) or the key-up, pressed at the tick
    // `time` (now, unless it waited in the queue).
    void key(UINT message, WPARAM virtualKey, bool repeated = false, DWORD time = GetTickCount()) {
        MSG typed = {};
        typed.hwnd = GetFocus();
        typed.message = message;
        typed.wParam = virtualKey;
        typed.lParam = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001) : repeated ? 0x40000001 : 1;
        typed.time = time;
        routeMessage(typed, window);
    }
    // A press, at the tick `time`: what the key-down posted (its character) is handled before the
    // key-up comes, as the queue gives posted messages before the keyboard's next. A Space's character
    // handled only after the run that its key-up started had slid its button away went to a hidden
    // window, where the dialog manager's walk for a mnemonic never ends.
    void press(WPARAM virtualKey, DWORD time = GetTickCount()) {
        key(WM_KEYDOWN, virtualKey, false, time);
        guitest::pumpPending();
        key(WM_KEYUP, virtualKey, false, time);
    }
    // The run or scan stopped by the test, if one goes on, and the window idle again.
    void endWhatRuns() {
        if (!idle()) main->stopSimulationThread();
        ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return idle(); }));
    }

    std::optional<guitest::DialogAnswerer> answerer;
    std::optional<workertest::WorkerMessageHook> runStarts;
    int runsStarted = 0;
    int runsContinued = 0;
};

class ReturnOnViewButtonTest : public ViewKeysTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnOnViewButtonTest, PressesTheButtonAsAClickDoes) {
    const ReturnCase& c = GetParam();
    main->setElectronsPerTimeSlice(100);
    switch (c.effect) {
        case Effect::kStopsTheRun:
            smallRun(kEndlessRun);
            main->runSpectrumSimulation();
            break;
        case Effect::kContinuesTheRun:
            smallRun(kShortRun);
            ASSERT_NO_FATAL_FAILURE(runAndStopAt(2));
            main->setElectronsPerTimeSlice(100);
            break;
        case Effect::kRunsAMapScan:
            smallRun(kShortRun);
            twoPositionMap();
            break;
        default:
            smallRun(kShortRun);
            break;
    }
    HWND button = GetDlgItem(viewWindow(c.view), c.button);
    if (c.effect == Effect::kStopsTheRun) {
        // During a run the keyboard rests on Stop.
        ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return GetFocus() == button; }));
    } else {
        guitest::pumpPending();
        ASSERT_NO_FATAL_FAILURE(slideTo(c.view));
        ASSERT_TRUE(IsWindowVisible(button) && IsWindowEnabled(button)) << guitest::windowText(button);
        // Tab takes the keyboard there.
        SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
        ASSERT_EQ(GetFocus(), button);
    }
    ASSERT_EQ(main->getCurrentView(), c.view);
    runsStarted = 0;
    runsContinued = 0;
    const int viewBefore = main->getCurrentView();

    press(c.key);
    // The press has posted all it set going: its effect is waited for, the rest of the queue handled
    // before anything else is looked at.
    switch (c.effect) {
        case Effect::kStopsTheRun:
            EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return idle(); })) << "the run goes on";
            EXPECT_NE(worker->rememberedElectronTotal, 0u);
            break;
        case Effect::kContinuesTheRun:
            EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return runsContinued > 0; }));
            guitest::pumpPending();
            EXPECT_EQ(runsContinued, 1);
            EXPECT_EQ(main->getCurrentView(), viewBefore);
            break;
        case Effect::kOpensSpecimenSettings:
            guitest::pumpPending();
            EXPECT_EQ(specimenSettingsOpened, 1);
            EXPECT_EQ(main->getCurrentView(), viewBefore);
            break;
        case Effect::kRunsASpectrum:
            EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return runsStarted > 0; }));
            guitest::pumpPending();
            EXPECT_EQ(runsStarted, 1);
            EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
            break;
        case Effect::kRunsAMapScan:
            EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return runsStarted > 0; }));
            guitest::pumpPending();
            EXPECT_GE(runsStarted, 1);
            EXPECT_TRUE(main->isMapSimulation() || main->getCurrentView() == QuillonDialog::kMapView);
            break;
    }
    // Nothing else: no other run, no Continue, no settings dialog but the button's own.
    const bool runs = c.effect == Effect::kRunsASpectrum || c.effect == Effect::kRunsAMapScan;
    EXPECT_TRUE(runs || runsStarted == 0) << runsStarted << " runs started";
    EXPECT_TRUE(c.effect == Effect::kContinuesTheRun || runsContinued == 0) << runsContinued << " continued";
    EXPECT_TRUE(c.effect == Effect::kOpensSpecimenSettings || specimenSettingsOpened == 0);
    ASSERT_NO_FATAL_FAILURE(endWhatRuns());
}

INSTANTIATE_TEST_SUITE_P(ViewButtons, ReturnOnViewButtonTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) { return info.param.name; });

// A run button held down with Return: its first key-down starts the run and the keyboard moves to
// Stop, where the key's repetition then lands. The run goes on until a fresh press of Return on Stop.
struct HeldRunCase {
    const char* name;
    int view;
    int button;
};

const HeldRunCase kHeldRunCases[] = {
    {"SpectrumRun", QuillonDialog::kSpectrumView, IDC_RUN_SPECTRUM_SIMULATION},
    {"MapRun", QuillonDialog::kMapView, IDC_MAP_RUN},
};

void PrintTo(const HeldRunCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldReturnOnRunTest : public ViewKeysTest, public ::testing::WithParamInterface<HeldRunCase> {};

TEST_P(HeldReturnOnRunTest, StartsOneRunThatTheRepetitionDoesNotStop) {
    const HeldRunCase& c = GetParam();
    main->setElectronsPerTimeSlice(100);
    smallRun(kEndlessRun);
    if (c.view == QuillonDialog::kMapView) twoPositionMap();
    guitest::pumpPending();
    ASSERT_NO_FATAL_FAILURE(slideTo(c.view));
    HWND run = GetDlgItem(viewWindow(c.view), c.button);
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run), TRUE);
    ASSERT_EQ(GetFocus(), run);
    runsStarted = 0;

    key(WM_KEYDOWN, VK_RETURN);
    HWND stop = statusControl(IDC_STATUS_STOP);
    ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return GetFocus() == stop; }))
        << "the keyboard is not on Stop during the run";
    for (int i = 0; i < 5; ++i) key(WM_KEYDOWN, VK_RETURN, true);
    // A Stop ends the run within its slice: three more slices, and the run still going, show none came.
    const std::uint32_t electrons = worker->simulation.getSimulatedElectronCount();
    EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage(
        [&] { return worker->simulation.getSimulatedElectronCount() >= electrons + 300 || idle(); }));
    EXPECT_FALSE(idle()) << "the repetition stopped the run after "
                         << worker->simulation.getSimulatedElectronCount() << " electrons";
    key(WM_KEYUP, VK_RETURN);
    EXPECT_EQ(runsStarted, 1);

    // A fresh press on Stop stops it.
    ASSERT_EQ(GetFocus(), stop);
    press(VK_RETURN);
    EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return idle(); })) << "the run goes on";
    EXPECT_EQ(runsStarted, 1);
    ASSERT_NO_FATAL_FAILURE(endWhatRuns());
}

INSTANTIATE_TEST_SUITE_P(ViewButtons, HeldReturnOnRunTest, ::testing::ValuesIn(kHeldRunCases),
                         [](const ::testing::TestParamInfo<HeldRunCase>& info) { return info.param.name; });

// The keyboard on Stop during a run: a repeated Space or Escape that lands there (the key held while a
// dialog closed over the window, or while the keyboard moved) neither stops the run nor ends the
// program; a fresh press does.
TEST_F(ViewKeysTest, ARepeatedSpaceOrEscapeOnStopPressesNothing) {
    for (const WPARAM held : {VK_SPACE, VK_ESCAPE}) {
        SCOPED_TRACE(held == VK_SPACE ? "Space" : "Escape");
        main->setElectronsPerTimeSlice(100);
        smallRun(kEndlessRun);
        main->runSpectrumSimulation();
        HWND stop = statusControl(IDC_STATUS_STOP);
        ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return GetFocus() == stop; }));
        for (int i = 0; i < 3; ++i) key(WM_KEYDOWN, held, true);
        key(WM_KEYUP, held);
        const std::uint32_t electrons = worker->simulation.getSimulatedElectronCount();
        EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage(
            [&] { return worker->simulation.getSimulatedElectronCount() >= electrons + 300 || idle(); }));
        EXPECT_FALSE(idle()) << "the repetition stopped the run";
        ASSERT_TRUE(IsWindow(window)) << "the repetition ended the program";
        if (held == VK_SPACE) {
            press(VK_SPACE);
            // The next round starts a run: none may go on from this one.
            ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return idle(); })) << "the run goes on";
        } else {
            ASSERT_NO_FATAL_FAILURE(endWhatRuns());
            press(VK_ESCAPE);
            EXPECT_FALSE(IsWindow(window)) << "a fresh Escape left the program open";
        }
    }
}

// Holds a run's end back from the main window, as a worker still computing and writing the results of
// a run past its electrons does: the window has greyed Stop and not yet heard that the run has ended,
// neither from the worker's last message nor from its refresh, which asks the worker itself. Once let
// go, what it held comes to the window as it would have.
class RunEndHeld {
  public:
    explicit RunEndHeld(HWND window)
        : window_(window),
          hook_(SetWindowsHookExW(WH_GETMESSAGE, hookProcedure, nullptr, GetCurrentThreadId())) {
        active = this;
    }
    ~RunEndHeld() { letGo(); }
    RunEndHeld(const RunEndHeld&) = delete;
    RunEndHeld& operator=(const RunEndHeld&) = delete;

    bool hooked() const { return hook_ != nullptr; }
    // The worker has told the window that the run has ended: nothing more of the run will come.
    bool endHeld() const { return held_[0]; }
    void letGo() {
        if (active != this) return;
        if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
        active = nullptr;
        for (int i = 0; i < 2; ++i)
            if (held_[i]) PostMessageW(window_, kHeld[i], 0, 0);
    }

  private:
    static constexpr UINT kHeld[2] = {kSimulationFinished, kRefreshRequest};

    // Each held message, as the window takes it from its queue, becomes one that does nothing.
    static LRESULT CALLBACK hookProcedure(int code, WPARAM wParam, LPARAM lParam) {
        auto* message = reinterpret_cast<MSG*>(lParam);
        if (code == HC_ACTION && wParam == PM_REMOVE && active != nullptr &&
            message->hwnd == active->window_) {
            for (int i = 0; i < 2; ++i) {
                if (message->message != kHeld[i]) continue;
                active->held_[i] = true;
                message->message = WM_NULL;
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline RunEndHeld* active = nullptr;
    HWND window_;
    HHOOK hook_;
    bool held_[2] = {false, false};
};

// A run started from the spectrum view's Run button by a key, the same key then meant for Stop as the
// run ends. While Stop is greyed, the keyboard rests on the progress bar beside it, where the key
// changes nothing (it unticked "Status" where the keyboard rested before). A key pressed then, but
// handled only once the run has ended and the keyboard is back on Run, starts no run: the user did not
// see the keyboard there. A fresh press on Run does.
class RunEndKeysTest : public ViewKeysTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(RunEndKeysTest, AKeyMeantForStopAsTheRunEndsChangesNothing) {
    const WPARAM meant = GetParam();
    main->setElectronsPerTimeSlice(100);
    smallRun(kShortRun);
    guitest::pumpPending();
    ASSERT_NO_FATAL_FAILURE(slideTo(QuillonDialog::kSpectrumView));
    HWND run = GetDlgItem(viewWindow(QuillonDialog::kSpectrumView), IDC_RUN_SPECTRUM_SIMULATION);
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run), TRUE);
    ASSERT_EQ(GetFocus(), run);
    const UINT statusBar = IsDlgButtonChecked(window, IDC_STATUS_BAR_CHECK);
    const UINT displayParameters = IsDlgButtonChecked(window, IDC_DISPLAY_PARAMETERS_CHECK);

    RunEndHeld end(window);
    ASSERT_TRUE(end.hooked());
    press(meant);
    ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return end.endHeld(); })) << "the run did not end";
    guitest::pumpPending();  // what the worker's earlier messages asked for
    HWND stop = statusControl(IDC_STATUS_STOP);
    ASSERT_FALSE(IsWindowEnabled(stop));
    EXPECT_EQ(GetFocus(), statusControl(IDC_STATUS_PROGRESS))
        << "while Stop is greyed the keyboard is on \"" << guitest::windowText(GetFocus()) << "\"";
    runsStarted = 0;
    press(meant);
    const DWORD meantForStop = GetTickCount();
    guitest::pumpPending();
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_STATUS_BAR_CHECK), statusBar) << "the key changed \"Status\"";
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_DISPLAY_PARAMETERS_CHECK), displayParameters)
        << "the key changed \"DP\"";
    EXPECT_EQ(runsStarted + runsContinued + specimenSettingsOpened, 0);
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
    EXPECT_FALSE(idle());

    // The run ends in a later tick than the key, as it does for a user.
    while (GetTickCount() == meantForStop) Sleep(1);
    end.letGo();
    ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return idle(); })) << "the run goes on";
    guitest::pumpPending();  // the keyboard's home once the window is idle
    ASSERT_EQ(main->getCurrentView(), QuillonDialog::kSpectrumView);
    ASSERT_EQ(GetFocus(), run) << "after the run the keyboard is on \"" << guitest::windowText(GetFocus())
                               << "\", not on the button that started it";
    press(meant, meantForStop);
    guitest::pumpPending();
    EXPECT_EQ(runsStarted, 0) << "a key pressed before the run ended started another";

    press(meant);
    EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return runsStarted > 0; }))
        << "a fresh press on Run started no run";
    ASSERT_NO_FATAL_FAILURE(endWhatRuns());
}

INSTANTIATE_TEST_SUITE_P(ViewButtons, RunEndKeysTest, ::testing::Values(VK_SPACE, VK_RETURN),
                         [](const ::testing::TestParamInfo<WPARAM>& info) {
                             return std::string(info.param == VK_SPACE ? "Space" : "Return");
                         });

}  // namespace
