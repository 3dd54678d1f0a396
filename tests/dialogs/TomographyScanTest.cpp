// The tomography view's tilt series with its view level raised, over small runs of a copper film and
// a 2 x 1 grid of the map view: the runs at every angle and position, the bitmaps, and the view's
// controls and image afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultTomoDlg.h"
#include "dialogs/resource.h"
#include "framework/GuiTestSupport.h"
#include "viewlogic/MapResults.h"

namespace {

class TomographyScanTest : public mainwindowtest::MainWindowFixture {
  protected:
    void raiseViewLevels() override { tomographyViewLevel = 1; }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        view = dynamic_cast<qelResultTomoDlg*>(tomographyViewObject);
        map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(map, nullptr);
    }

    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(view->getWindow(), id)) != FALSE; }

    qelResultTomoDlg* view = nullptr;
    qelResultMapDlg* map = nullptr;
    workertest::Folder folder{"tomography_scan"};
};

TEST_F(TomographyScanTest, TwoAnglesOverTwoPositionsRunFourTimesAndWriteTheirBitmaps) {
    workertest::setUpSmallRun(worker->simulation, 100, folder.base("film"));
    EXPECT_TRUE(guitest::pumpPosted());  // the refresh that the set-up posted reaches the views first
    MapParameters& grid = map->getResults().parameters;
    grid.xStart_A = -100.0;
    grid.xEnd_A = 100.0;
    grid.numberPositionsX = 2;
    grid.yStart_A = 0.0;
    grid.yEnd_A = 0.0;
    grid.numberPositionsY = 1;
    view->xStart_rad = -0.2;
    view->xEnd_rad = 0.2;
    view->xCount = 2;
    const AnglePair before = worker->simulation.microscope.beamAngles;
    EXPECT_FALSE(enabled(IDC_TOMO_BF));

    // The beam's tilt and position of every run.
    std::vector<std::pair<double, double>> runs;
    std::vector<std::string> progressTexts;  // what the status view appends to the electron count
    workertest::RunStartRecorder starts([&] {
        runs.emplace_back(worker->simulation.microscope.beamAngles.first,
                          worker->simulation.microscope.beamPosition.x);
        ScanProgress progress;
        progressTexts.push_back(main->getScanProgress(progress) ? progress.electronText : "none");
    });
    SendMessageA(GetDlgItem(view->getWindow(), IDC_RUN_TOMOGRAPHY_SIMULATION), BM_CLICK, 0, 0);
    ASSERT_TRUE(guitest::pumpUntil([&] { return !main->isTomographySimulation() && view->imagesReady != 0; },
                                   120000));
    const std::vector<std::pair<double, double>> expected = {
        {-0.2, -100.0}, {-0.2, 100.0}, {0.2, -100.0}, {0.2, 100.0}};
    EXPECT_EQ(runs, expected);
    // Map position, then tilt index, each with its count (the Y tilt keeps its own count).
    EXPECT_EQ(progressTexts, (std::vector<std::string>{" (1/2, 1/1) (1/2, 1/4)", " (2/2, 1/1) (1/2, 1/4)",
                                                       " (1/2, 1/1) (2/2, 1/4)", " (2/2, 1/1) (2/2, 1/4)"}));
    EXPECT_EQ(view->getSeries().getIndex(TomographySeries::kAxisX), 2);

    // Everything given back; the main window stays on the status view.
    EXPECT_EQ(worker->simulation.microscope.beamAngles.first, before.first);
    EXPECT_EQ(worker->simulation.microscope.beamAngles.second, before.second);
    EXPECT_TRUE(worker->simulation.writeResultsEnabled);
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);

    for (int i = 0; i < 2; ++i) {
        for (const char* kind : {"BF", "DF", "HAADF"}) {
            const std::string name = folder.base("film_tomo_") + kind + "_X_" + std::to_string(i) + ".bmp";
            SCOPED_TRACE(name);
            EXPECT_TRUE(std::filesystem::exists(name));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.base("film_tomo_BF_Y_0.bmp")));

    // Images ready along X: the image buttons and the X angle, not the Y angle.
    EXPECT_TRUE(enabled(IDC_TOMO_BF));
    EXPECT_TRUE(enabled(IDC_TOMO_X_ANGLE_BAR));
    EXPECT_FALSE(enabled(IDC_TOMO_Y_ANGLE_BAR));
    SendMessageA(GetDlgItem(view->getWindow(), IDC_TOMO_HAADF), BM_CLICK, 0, 0);
    EXPECT_STREQ(view->getTitle(), "High Angle Dark Field Image at Theta (X) = -11.5 deg");
    ASSERT_NE(view->getKit().getWindow(), nullptr);
    // The view's own image window, not the map view's.
    EXPECT_EQ(view->getKit().getWindow()->getOwner(), view->getWindow());
    SendMessageA(view->getWindow(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(view->getWindow(), IDC_TOMO_X_ANGLE_BAR)));
    EXPECT_EQ(guitest::windowText(GetDlgItem(view->getWindow(), IDC_TOMO_X_ANGLE)), "X Angle = 1.1e+01");
    EXPECT_STREQ(view->getTitle(), "High Angle Dark Field Image at Theta (X) = 11.5 deg");

    // Hiding the view closes its image window.
    const HWND image = view->getKit().getWindow()->getWindow();
    ShowWindow(view->getWindow(), SW_SHOW);
    ShowWindow(view->getWindow(), SW_HIDE);
    guitest::pumpPending();
    EXPECT_FALSE(IsWindow(image));
}

// Stop during a tilt series leaves nothing to continue: Continue would take the stopped run on with
// the user's settings given back, and write its result files over those of the run before.
TEST_F(TomographyScanTest, StopLeavesNothingToContinue) {
    expectAStoppedScanLeavesNothingToContinue(folder.base("film"), [&] {
        MapParameters& grid = map->getResults().parameters;
        grid.numberPositionsX = 2;
        grid.numberPositionsY = 1;
        view->xStart_rad = -0.2;
        view->xEnd_rad = 0.2;
        view->xCount = 2;
        SendMessageA(GetDlgItem(view->getWindow(), IDC_RUN_TOMOGRAPHY_SIMULATION), BM_CLICK, 0, 0);
    });
}

}  // namespace
