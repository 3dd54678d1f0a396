// The trajectories a run records, drawn in the status view's three projections.
#include <gtest/gtest.h>

#include "dialogs/RunControlTestSupport.h"

namespace {

using runcontroltest::RunControlTest;
using TrajectoriesTest = RunControlTest;

// Pixels of the picture in the colour (a COLORREF).
int countPixels(const qelBitmap& bitmap, COLORREF colour) {
    const std::uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    const std::vector<std::uint32_t> pixels = guitest::bitmapPixels(bitmap);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), wanted));
}

// With trajectory recording switched on (nothing in the program does), the slices' trajectories are
// drawn in the three projections, blue or red by where they ended, accumulated while held; the
// selected projection shows in the image window, and selecting it again closes the window.
TEST_F(TrajectoriesTest, RecordedTrajectoriesAreDrawnInTheThreeProjections) {
    smallRun(200);
    TrajectoryPointBuffer& buffer = worker->simulation.trajectoryPointBuffer;
    buffer.setEnabled(true);
    SendMessageA(window, WM_COMMAND, qelResultSimulDlg::kHoldTrajectories, 0);
    main->runSpectrumSimulation();
    EXPECT_EQ(status->getTrajectoryDisplay(), -1);  // every run starts without a selection or hold
    EXPECT_FALSE(status->isHoldingTrajectories());
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(status->areTrajectoryPlotsReady());
    const auto plot = [&](int p) -> const qelBitmap& { return status->getTrajectoryBitmap(p); };
    for (int p = 0; p < qelResultSimulDlg::kProjections; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(plot(p).getWidth(), qelResultSimulDlg::kTrajectoryPlotSize);
        EXPECT_GT(countPixels(plot(p), qelResultSimulDlg::kTrajectoryBackground), 0);
        EXPECT_GT(countPixels(plot(p), RGB(0, 0, 255)), 0);  // the run's trajectories end in the film
    }

    // Trajectories handed over as the simulation does, each followed by a slice's message: one that
    // ends in the film and one that ends above the surface, starting at the middle of each picture.
    const auto slice = [&](double endZ) {
        ASSERT_TRUE(buffer.startTrajectory(stcPoint{0.0, 0.0, 0.0}));
        buffer.addPoint(stcPoint{40.0, 20.0, 60.0});
        buffer.finishTrajectory(stcPoint{-30.0, -20.0, endZ});
        status->onSimulationMessage(kSimulationTimeSlice);
        EXPECT_FALSE(buffer.isHeldForDisplay());
    };
    SendMessageA(window, WM_COMMAND, qelResultSimulDlg::kHoldTrajectories, 0);
    ASSERT_TRUE(status->isHoldingTrajectories());
    slice(80.0);
    slice(-5.0);
    for (int p = 0; p < qelResultSimulDlg::kProjections; ++p) {
        SCOPED_TRACE(p);
        EXPECT_GT(countPixels(plot(p), RGB(255, 0, 0)), 3);
        EXPECT_GT(countPixels(plot(p), RGB(0, 0, 255)), 3);
    }
    SendMessageA(window, WM_COMMAND, qelResultSimulDlg::kHoldTrajectories, 0);
    slice(-5.0);
    buffer.setEnabled(false);
    for (int p = 0; p < qelResultSimulDlg::kProjections; ++p) {
        SCOPED_TRACE(p);
        EXPECT_GT(countPixels(plot(p), RGB(255, 0, 0)), 3);
        EXPECT_EQ(countPixels(plot(p), RGB(0, 0, 255)), 0);
        EXPECT_EQ(plot(p).getPixel(256, 256), RGB(255, 0, 0));
    }

    SendMessageA(window, WM_COMMAND, qelResultSimulDlg::kShowTrajectoriesXZ, 0);
    ASSERT_NE(status->getTrajectoryWindow(), nullptr);
    EXPECT_EQ(guitest::windowText(status->getTrajectoryWindow()->getWindow()),
              "XZ Electron Trajectories Display - Number of Electrons 200");
    EXPECT_EQ(status->getTrajectoryDisplay(), 1);
    SendMessageA(window, WM_COMMAND, qelResultSimulDlg::kShowTrajectoriesXZ, 0);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(status->getTrajectoryWindow(), nullptr);
    EXPECT_EQ(status->getTrajectoryDisplay(), -1);
}

}  // namespace
