// The example simulation set run through the window: its result files, and measurements of the
// window's responsiveness while it runs.
#include <gtest/gtest.h>

#include "dialogs/RunControlTestSupport.h"

namespace {

using runcontroltest::RunControlTest;
using ExampleRunTest = RunControlTest;

// The example set run with the GUI's operations writes what quillon_console writes for it, byte for
// byte, but for the program version and the simulated spectra (the GUI computes those a second time,
// with further random draws). tests/run_gui_tests.sh runs the console first when it has one.
TEST_F(ExampleRunTest, ExampleRunWritesTheConsolesResultFiles) {
    const char* reference = std::getenv("QUILLON_CONSOLE_REFERENCE");
    if (reference == nullptr || *reference == '\0') GTEST_SKIP() << "no console results to compare with";
    const std::filesystem::path consoleFolder = std::filesystem::path(reference) / "results";
    {
        guitest::FileNameAnswers answers({(std::filesystem::path(reference) / "bulk_cu_20kev.sim").string()});
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(main->readSimulationFile());
        ASSERT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    }
    ASSERT_EQ(worker->simulation.simulationParameters.numberElectrons, 50u);
    worker->simulation.simulationParameters.setBaseFilename(folder.base("bulk_cu_20kev"));
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(worker->getWriteStatus().ok()) << worker->getWriteStatus().message();

    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(consoleFolder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string gui = folder.path + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(gui));
        if (name.find("_ProgramVersion.dat") != std::string::npos ||
            name.find("SimulatedSpectra") != std::string::npos)
            continue;
        const std::string expected = readTextFile(entry.path().string());
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(readTextFile(gui) == expected);
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

// Measurements of the window's responsiveness on the example set, run by `make gui-bench` (figures,
// not tests: a loaded machine changes them). QUILLON_EXAMPLE_SET names the example's .sim file.
class ExampleMeasure : public RunControlTest {
  protected:
    void SetUp() override {
        RunControlTest::SetUp();
        const char* example = std::getenv("QUILLON_EXAMPLE_SET");
        if (example == nullptr || *example == '\0') GTEST_SKIP() << "QUILLON_EXAMPLE_SET is not set";
        guitest::FileNameAnswers answers({std::string(example)});
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(main->readSimulationFile());
        ASSERT_TRUE(answerer.boxes().empty());
        worker->simulation.simulationParameters.setBaseFilename(folder.base("example"));
    }
    static double secondsSince(long long start) {
        return static_cast<double>(qelTimer::readCounter() - start) * qelTimer::getSecondsPerTick();
    }
};

struct TimerLateness {
    const SolidThreadResult* worker = nullptr;
    long long last = 0;
    double worst_s = 0.0;
    double total_s = 0.0;
    int ticks = 0;
};
TimerLateness* timerLateness = nullptr;

// Runs the worker's current settings with a 50 ms timer on the GUI thread, and prints how late its
// ticks come while electrons are simulated (the time between two ticks less 50 ms).
void measureTimerLateness(QuillonDialog& main, SolidThreadResult& worker, const std::function<bool()>& idle,
                          const char* what) {
    TimerLateness log;
    log.worker = &worker;
    timerLateness = &log;
    main.runSpectrumSimulation();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        TimerLateness& l = *timerLateness;
        const long long now = qelTimer::readCounter();
        const SimulationParameters& p = l.worker->simulation.simulationParameters;
        if (l.last != 0 && l.worker->simulation.getSimulatedElectronCount() < p.numberElectrons) {
            const double late = static_cast<double>(now - l.last) * qelTimer::getSecondsPerTick() - 0.05;
            l.worst_s = std::max(l.worst_s, late);
            l.total_s += late;
            ++l.ticks;
        }
        l.last = now;
    });
    ASSERT_TRUE(idle());
    KillTimer(nullptr, timer);
    timerLateness = nullptr;
    ASSERT_GT(log.ticks, 0);
    std::printf("50 ms timer while simulating %s: %d ticks, mean lateness %.3f s, worst %.3f s\n", what,
                log.ticks, log.total_s / log.ticks, log.worst_s);
    EXPECT_LT(log.worst_s, 0.5);
}

TEST_F(ExampleMeasure, DISABLED_TimerLatenessWhileSimulating) {
    worker->simulation.simulationParameters.numberElectrons = 1000;
    measureTimerLateness(
        *main, *worker, [&] { return waitUntilIdle(); }, "the example's 1000 electrons");
}

// A thin film in slices of one electron, which come many times faster than the example's (the test
// TheWindowAnswersDuringARunOfOneElectronSlices checks only that the window answers meanwhile).
TEST_F(ExampleMeasure, DISABLED_TimerLatenessWhileSimulatingAThinFilm) {
    smallRun(200000);
    main->setElectronsPerTimeSlice(1);
    measureTimerLateness(
        *main, *worker, [&] { return waitUntilIdle(); }, "200000 electrons in a 50 nm film, one a slice");
}

// Stop during the example: the time from the click until the last electron (the one in flight) has
// ended, at three points of a long run.
TEST_F(ExampleMeasure, DISABLED_StopLatency) {
    guitest::DialogAnswerer answerer;  // a memory warning, should the estimate ask
    for (const std::uint32_t stopAt : {200u, 500u, 900u}) {
        worker->simulation.simulationParameters.numberElectrons = 1000000;
        main->runSpectrumSimulation();
        ASSERT_TRUE(
            guitest::pumpUntil([&] { return worker->simulation.getSimulatedElectronCount() >= stopAt; }));
        const long long clicked = qelTimer::readCounter();
        clickStatus(IDC_STATUS_STOP);
        // The worker marks its pass done once the electron in flight has ended. (The request is no
        // measure: the worker holds the stopped count in it while it writes the results, and gives it
        // back afterwards.)
        while (worker->getDone() == 0) Sleep(1);
        const double latency_s = secondsSince(clicked);
        const std::uint32_t last = worker->simulation.getSimulatedElectronCount();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), last);
        std::printf("Stop after %u electrons: the last electron (%u) ended %.3f s after the click\n", stopAt,
                    last, latency_s);
        EXPECT_LT(latency_s, 0.5);
    }
}

// The Specimen Settings dialog right after a run of the example (whose specimen then holds the run's
// 128 x 128 x 128 grid): the time from the menu command until the dialog is shown and painted, and
// from OK until the command has returned, then until the windows have taken in the refresh it posts.
// Three times in a row. A thread timer sees the dialog painted: its ticks come only once nothing of
// the thread needs painting.
struct DialogOpening {
    long long shownAt = 0;
};
DialogOpening* dialogOpening = nullptr;

void CALLBACK watchSpecimenDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA(nullptr, "Specimen Settings");
    if (dialogOpening == nullptr || dialog == nullptr || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    dialogOpening->shownAt = qelTimer::readCounter();
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

TEST_F(ExampleMeasure, DISABLED_SpecimenDialogAfterARun) {
    worker->simulation.simulationParameters.numberElectrons = 100;
    {
        guitest::DialogAnswerer answerer;  // a memory warning, should the estimate ask
        main->runSpectrumSimulation();
        ASSERT_TRUE(waitUntilIdle());
    }
    guitest::pumpFor(500);
    double loads[3] = {};
    if (FILE* file = std::fopen("Z:/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &loads[0], &loads[1], &loads[2]) != 3) loads[0] = -1.0;
        std::fclose(file);
    }
    const int regions = worker->simulation.specimen.getNumberOfRegions();
    for (int time = 1; time <= 3; ++time) {
        DialogOpening opening;
        dialogOpening = &opening;
        const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, watchSpecimenDialog);
        const long long commanded = qelTimer::readCounter();
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SPECIMEN, 0), 0);
        const long long returned = qelTimer::readCounter();
        KillTimer(nullptr, timer);
        // The refresh that OK posts, and the repaints it causes.
        for (int round = 0; round < 100 && GetQueueStatus(QS_ALLINPUT) != 0; ++round) guitest::pumpPending();
        dialogOpening = nullptr;
        ASSERT_NE(opening.shownAt, 0) << "the dialog never showed";
        const double open_s =
            static_cast<double>(opening.shownAt - commanded) * qelTimer::getSecondsPerTick();
        const double ok_s = static_cast<double>(returned - opening.shownAt) * qelTimer::getSecondsPerTick();
        std::printf(
            "Specimen Settings after a run, time %d: open and painted %.3f s, OK %.3f s (%.3f s with the "
            "refreshed views); load %.1f %.1f %.1f\n",
            time, open_s, ok_s, secondsSince(opening.shownAt), loads[0], loads[1], loads[2]);
        EXPECT_LT(open_s, 0.5);
        EXPECT_LT(ok_s, 0.5);
    }
    EXPECT_EQ(worker->simulation.specimen.getNumberOfRegions(), regions);
}

}  // namespace
