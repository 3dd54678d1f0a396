// Return on a button of a view presses that button, as a click (and Space) does. The keys go through
// the main window's dialog manager, which sends a focused button's command to the main window itself;
// the views' ids are their own (the status view's Continue is the main window's "<").
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogs/RunControlTestSupport.h"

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

class ReturnOnViewButtonTest : public RunControlTest, public ::testing::WithParamInterface<ReturnCase> {
  protected:
    // Far more than a test waits for: such a run ends only by Stop.
    static constexpr std::uint32_t kEndlessRun = 100000000;
    static constexpr std::uint32_t kShortRun = 3000;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunControlTest::SetUp());
        ASSERT_EQ(GetActiveWindow(), window) << "keys reach only the active window";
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
    void TearDown() override {
        runStarts.reset();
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
    // A key as the keyboard gives it to the focus window, through the main window's dialog manager as
    // the program's message loop hands it over.
    void press(WPARAM virtualKey) {
        for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            MSG key = {};
            key.hwnd = GetFocus();
            key.message = message;
            key.wParam = virtualKey;
            key.lParam = message == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001);
            if (!IsDialogMessageW(window, &key)) {
                TranslateMessage(&key);
                DispatchMessageW(&key);
            }
        }
    }
    // The run or scan stopped by the test, if one goes on, and the window idle again.
    void endWhatRuns() {
        if (!idle()) main->stopSimulationThread();
        ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return idle(); }));
    }

    std::optional<workertest::WorkerMessageHook> runStarts;
    int runsStarted = 0;
    int runsContinued = 0;
};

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
    guitest::pumpUntilAfterAnyMessage([] { return false; }, 100);

    switch (c.effect) {
        case Effect::kStopsTheRun:
            EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return idle(); })) << "the run goes on";
            EXPECT_NE(worker->rememberedElectronTotal, 0u);
            break;
        case Effect::kContinuesTheRun:
            EXPECT_EQ(runsContinued, 1);
            EXPECT_EQ(main->getCurrentView(), viewBefore);
            break;
        case Effect::kOpensSpecimenSettings:
            EXPECT_EQ(specimenSettingsOpened, 1);
            EXPECT_EQ(main->getCurrentView(), viewBefore);
            break;
        case Effect::kRunsASpectrum:
            EXPECT_EQ(runsStarted, 1);
            EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
            break;
        case Effect::kRunsAMapScan:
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

}  // namespace
