// The SNR view's energy scan with its view level raised, over small runs of a copper film: the runs at
// the grid energies, the map files and bitmaps, the view's controls and displays afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/resource.h"
#include "framework/GuiTestSupport.h"

namespace {

std::int32_t readInt32(const std::string& bytes, size_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

class SnrScanTest : public mainwindowtest::MainWindowFixture {
  protected:
    void raiseViewLevels() override { snrViewLevel = 1; }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        view = dynamic_cast<qelResultSNRDlg*>(snrViewObject);
        ASSERT_NE(view, nullptr);
    }

    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(view->getWindow(), id)) != FALSE; }

    // Runs the scan from the view's button; the beam energy of every run.
    std::vector<double> runScan() {
        std::vector<double> energies;
        workertest::RunStartRecorder starts([&] {
            energies.push_back(worker->simulation.microscope.incidentEnergy_keV);
            ScanProgress progress;
            progressTexts.push_back(main->getScanProgress(progress) ? progress.electronText : "none");
        });
        SendMessageA(GetDlgItem(view->getWindow(), IDC_RUN_SNR_SIMULATION), BM_CLICK, 0, 0);
        EXPECT_TRUE(guitest::pumpUntil([&] { return !main->isSNRSimulation() && view->resultsReady; }));
        return energies;
    }

    qelResultSNRDlg* view = nullptr;
    std::vector<std::string> progressTexts;  // what the status view appends to the electron count, per run
    workertest::Folder folder{"snr_scan"};
};

TEST_F(SnrScanTest, ThreeEnergiesWriteMapFilesAndBitmaps) {
    workertest::setUpSmallRun(worker->simulation, 200, folder.base("film"));
    EXPECT_TRUE(guitest::pumpPosted());
    SendMessageA(view->getWindow(), kViewRefresh, 0, 0);
    view->settings.startEnergy_keV = 10.0;
    view->settings.endEnergy_keV = 20.0;
    view->settings.energyCount = 3;
    view->settings.mode = 0;
    // Greyed only while the level is 0.
    SendMessageA(view->getWindow(), WM_PRINTCLIENT, 0, PRF_CLIENT);
    EXPECT_TRUE(enabled(IDC_RUN_SNR_SIMULATION));
    EXPECT_FALSE(enabled(IDC_SNR_VIEW_BITMAP));

    EXPECT_EQ(runScan(), (std::vector<double>{10.0, 15.0, 20.0}));
    EXPECT_EQ(progressTexts, (std::vector<std::string>{"   (1/3)", "   (2/3)", "   (3/3)"}));
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
    EXPECT_EQ(worker->simulation.microscope.incidentEnergy_keV, 20.0);
    EXPECT_TRUE(worker->simulation.writeResultsEnabled);
    EXPECT_EQ(worker->computeEdsSpectra, 1);

    // The channels of a run at 20 keV, the highest energy, in 5 eV channels; the lower energies' spectra
    // leave the upper ones empty.
    const int channels = 4000;
    const size_t header = 2 + 3 * sizeof(std::int32_t);
    for (const char* name : {"film_Cu_SNR_.map", "film__SNR_.map"}) {
        SCOPED_TRACE(name);
        const std::string map = readTextFile(folder.base(name));
        ASSERT_GE(map.size(), header);
        EXPECT_EQ(map.substr(0, 2), "b\n");
        EXPECT_EQ(readInt32(map, 2), 3);
        EXPECT_EQ(readInt32(map, 6), 1);
        EXPECT_EQ(readInt32(map, 10), channels);
        ASSERT_EQ(map.size(), header + 3 * channels * sizeof(double));
        // The first run's (10 keV) last channels hold nothing.
        double value = -1.0;
        std::memcpy(&value, map.data() + header + (channels - 1) * sizeof(double), sizeof value);
        EXPECT_EQ(value, 0.0);
    }
    for (const char* name : {"film_Cu_SNR.bmp", "filmSNR.bmp"}) {
        SCOPED_TRACE(name);
        const std::string bitmap = readTextFile(folder.base(name));
        ASSERT_GT(bitmap.size(), 54u);
        EXPECT_EQ(bitmap.substr(0, 2), "BM");
    }

    // Every energy has its rows: copper's lines over the bremsstrahlung under them (its L lines at
    // every energy, K from 10 keV on), and the specimen's total over its bremsstrahlung.
    const stcMtxQD& copper = view->getResults().getElement(0).snr;
    ASSERT_EQ(copper.rows(), 3);
    EXPECT_EQ(copper.cols(), channels);
    const stcMtxQD& specimen = view->getResults().getSpecimen().snr;
    ASSERT_EQ(specimen.rows(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(copper.getSum(i, -1), 0.0) << i;
        EXPECT_GT(specimen.getSum(i, -1), 0.0) << i;
    }

    // Results ready: the list, the view buttons and the bin-size controls of "View Bitmap".
    EXPECT_TRUE(enabled(IDC_SNR_ELEMENTS));
    EXPECT_TRUE(enabled(IDC_SNR_VIEW_MAX));
    EXPECT_TRUE(enabled(IDC_SNR_BIN_SIZE_BAR));
    EXPECT_FALSE(enabled(IDC_SNR_ENERGY_BAR));
    EXPECT_EQ(guitest::windowText(GetDlgItem(view->getWindow(), IDC_SNR_BIN_SIZE)), "Bin Size = 1");

    // The three displays and their titles.
    const struct {
        int button;
        const char* title;
    } displays[] = {
        {IDC_SNR_VIEW_BITMAP, "Copper Peak to Background Ratios Image - (3, 4000) - Bin = 1"},
        {IDC_SNR_VIEW_MAX, "Copper Maximum SNR Graph"},
        {IDC_SNR_VIEW_ENERGY, "Copper SNR Graph at 1.000000e+01"},
    };
    for (const auto& display : displays) {
        SCOPED_TRACE(display.title);
        SendMessageA(GetDlgItem(view->getWindow(), display.button), BM_CLICK, 0, 0);
        guitest::pumpPending();
        EXPECT_STREQ(view->getTitle(), display.title);
        ASSERT_NE(view->getKit().getWindow(), nullptr);
    }
    EXPECT_TRUE(enabled(IDC_SNR_ENERGY_BAR));
    EXPECT_FALSE(enabled(IDC_SNR_BIN_SIZE_BAR));

    // The energy graph's text: one line per channel.
    guitest::FileNameAnswers answers({folder.base("energy.txt")});
    SendMessageA(view->getWindow(), kImageWindowSaveData, 0, 0);
    const std::string text = readTextFile(folder.base("energy.txt"));
    EXPECT_EQ(text.rfind("Copper SNR Graph at 1.000000e+01 - 4000 points\n\n", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), channels + 2);

    // Hiding the view hides its image window.
    ShowWindow(view->getWindow(), SW_SHOW);
    ShowWindow(view->getWindow(), SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(view->getKit().getWindow()->getWindow()));
}

// Stop during an energy scan leaves nothing to continue: Continue would take the stopped run on with
// the user's settings given back, and write its result files over those of the run before.
TEST_F(SnrScanTest, StopLeavesNothingToContinue) {
    expectAStoppedScanLeavesNothingToContinue(folder.base("film"), [&] {
        SendMessageA(view->getWindow(), kViewRefresh, 0, 0);
        view->settings.startEnergy_keV = 10.0;
        view->settings.endEnergy_keV = 20.0;
        view->settings.energyCount = 3;
        view->settings.mode = 0;
        SendMessageA(GetDlgItem(view->getWindow(), IDC_RUN_SNR_SIMULATION), BM_CLICK, 0, 0);
    });
}

// An energy scan whose first energy the set-up refuses ends there: the user's energy, flags and result
// writing come back at once, so that a spectrum run afterwards runs and writes its files.
TEST_F(SnrScanTest, AScanWhoseFirstRunIsRefusedGivesEverythingBack) {
    workertest::setUpSmallRun(worker->simulation, 20, folder.base("film"));
    SolidSimulation& simulation = worker->simulation;
    simulation.microscope.incidentEnergy_keV = 20.0;
    SendMessageA(view->getWindow(), kViewRefresh, 0, 0);
    view->settings.startEnergy_keV = 1000.5;
    view->settings.endEnergy_keV = 20.0;
    view->settings.energyCount = 3;
    view->settings.mode = 100;
    {
        guitest::DialogAnswerer answerer;
        SendMessageA(GetDlgItem(view->getWindow(), IDC_RUN_SNR_SIMULATION), BM_CLICK, 0, 0);
        EXPECT_TRUE(guitest::pumpPosted());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    }
    EXPECT_FALSE(main->isSNRSimulation());
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 20.0);
    EXPECT_TRUE(simulation.writeResultsEnabled);
    EXPECT_FALSE(simulation.snrEnabled);
    EXPECT_EQ(worker->computeEdsSpectra, 1);
    EXPECT_TRUE(enabled(IDC_RUN_SNR_SIMULATION));

    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    ASSERT_TRUE(guitest::pumpUntil([&] { return worker->finished && !main->isSNRSimulation(); }));
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 20u);
    EXPECT_TRUE(std::filesystem::exists(folder.base("film") + "_ElectronResults.dat"));
}

}  // namespace
