/*
 * Opens the main window before each test and closes it afterwards, and runs a shared check that a
 * scan stopped in its first run leaves nothing for Continue. SetUp builds the window through the
 * program's own factory and handles what start-up posted. TearDown closes the window with Cancel,
 * if it is still open, and keeps the quit code. The check runs a full spectrum run, then holds the
 * scan's worker so that Stop lands during the scan's first run.
 */
#include "dialogs/MainWindowTestSupport.h"

#include "TestFiles.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/resource.h"
#include "framework/GuiTestSupport.h"

namespace mainwindowtest {

void MainWindowFixture::SetUp() {
    setViewLevels();
    raiseViewLevels();
    // The factory stores the main window in the global quillonDialogObject, which TearDown and the
    // checks watch for null.
    ASSERT_TRUE(createMainDialog(GetModuleHandleA(nullptr), nullptr, &quillonDialogObject, 0, 0, nullptr));
    ASSERT_NE(quillonDialogObject, nullptr);
    main = static_cast<QuillonDialog*>(quillonDialogObject);
    window = main->getWindow();
    worker = simulationThreadObject;
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(guitest::pumpPosted());
}

void MainWindowFixture::TearDown() {
    // View levels go back to their start values first, so a level raised by one fixture does not
    // carry into the next test.
    setViewLevels();
    if (quillonDialogObject != nullptr) {
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(guitest::pumpUntil([] { return quillonDialogObject == nullptr; }));
    }
    // The code is taken even when the test closed the window itself, so the next test does not
    // find it waiting.
    quitCode = guitest::takeQuitCode();
}

void MainWindowFixture::expectAStoppedScanLeavesNothingToContinue(const std::string& base,
                                                                  const std::function<void()>& startScan) {
    constexpr std::uint32_t kElectrons = 3000;
    workertest::setUpSmallRun(worker->simulation, kElectrons, base);
    const auto idle = [&] {
        return worker->finished && !main->isMapSimulation() && !main->isSNRSimulation() &&
               !main->isTomographySimulation() && IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW));
    };
    main->runSpectrumSimulation();
    ASSERT_TRUE(guitest::pumpUntil(idle));
    const std::string electronResults = base + "_ElectronResults.dat";
    const std::string written = readTextFile(electronResults);
    ASSERT_FALSE(written.empty());

    // With one electron a slice, the hold at the second electron falls inside the scan's first
    // run.
    main->setElectronsPerTimeSlice(1);
    const HWND status = statusViewObject->getWindow();
    {
        // The scan's first run is held at its second electron until Stop has been taken.
        workertest::WorkerHold hold(*worker, 1);
        startScan();
        ASSERT_FALSE(idle());
        ASSERT_TRUE(hold.waitUntilHeld());
        SendMessageA(GetDlgItem(status, IDC_STATUS_STOP), BM_CLICK, 0, 0);
    }
    ASSERT_TRUE(guitest::pumpUntil(idle));
    ASSERT_LT(worker->simulation.getSimulatedElectronCount(), kElectrons) << "the run ended before Stop";

    // A stopped scan keeps no remembered electron total, so Continue is greyed, and calling it
    // directly starts nothing.
    EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(status, IDC_STATUS_CONTINUE)));
    // A run that Continue started would be running on its return.
    main->continueSimulationThread();
    EXPECT_FALSE(worker->isRunning());
    EXPECT_EQ(readTextFile(electronResults), written);
}

}  // namespace mainwindowtest
