#pragma once

// The main window with its status view on a small simulation in this process, shared by the tests of
// runs started, stopped and continued, and of the File and Settings commands.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/SettingsDialogs.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/qelMicroscopeDlg.h"
#include "dialogs/qelModelDlg.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/qelResultSimulDlg.h"
#include "dialogs/qelSimulationDlg.h"
#include "dialogs/qelSpecimenDlg.h"
#include "dialogs/resource.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "options/OutputFile.h"
#include "options/RunLock.h"
#include "results/Specimen.h"

namespace runcontroltest {

class RunControlTest : public mainwindowtest::MainWindowFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        status = dynamic_cast<qelResultSimulDlg*>(statusViewObject);
        ASSERT_NE(status, nullptr);
    }

    void TearDown() override {
        openSpecimenSettings = savedOpeners[0];
        openMicroscopeSettings = savedOpeners[1];
        openModelSettings = savedOpeners[2];
        openSimulationSettings = savedOpeners[3];
        MainWindowFixture::TearDown();
        EXPECT_EQ(simulationThreadObject, nullptr);
    }

    // Starts a spectrum run of one electron per slice and clicks the status view's Stop while its
    // electron number `electrons` is in flight: the worker is held before that electron until the
    // click has been taken, so the run surely goes on when it comes, however busy the machine, and it
    // stops with `electrons`.
    void runAndStopAt(std::uint32_t electrons) {
        main->setElectronsPerTimeSlice(1);
        {
            workertest::WorkerHold hold(*worker, electrons - 1);
            main->runSpectrumSimulation();
            ASSERT_TRUE(hold.waitUntilHeld()) << "the run never reached electron " << electrons;
            clickStatus(IDC_STATUS_STOP);
        }
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_NE(worker->rememberedElectronTotal, 0u) << "the run ended before Stop";
        ASSERT_EQ(worker->simulation.getSimulatedElectronCount(), electrons);
    }
    // Stops a run at 2 electrons (Continue then offered) or lets it finish; then the spectrum view
    // shows it, its specimen spectra open in the image window.
    void endRunWithItsGraphOpen(bool stopped) {
        if (stopped) {
            ASSERT_NO_FATAL_FAILURE(runAndStopAt(2));
        } else {
            main->runSpectrumSimulation();
            ASSERT_TRUE(waitUntilIdle());
        }
        auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
        ASSERT_NE(spectrum, nullptr);
        ASSERT_TRUE(guitest::pumpUntil([&] { return spectrum->isBound(); }));
        SendMessageA(GetDlgItem(spectrum->getWindow(), IDC_SV_SPECIMEN_SPECTRA), BM_CLICK, 0, 0);
        ASSERT_NE(spectrum->getImageWindow(), nullptr);
    }
    void smallRun(std::uint32_t electrons) {
        workertest::setUpSmallRun(worker->simulation, electrons, folder.base("run"));
    }
    // The map view, its lists refreshed for the run's specimen, set to scan two beam positions 20 nm
    // apart along X.
    qelResultMapDlg& twoPositionMap() {
        auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
        SendMessageA(map->getWindow(), kViewRefresh, 0, 0);
        MapParameters& grid = map->getResults().parameters;
        grid.xStart_A = -100.0;
        grid.xEnd_A = 100.0;
        grid.numberPositionsX = 2;
        grid.yStart_A = grid.yEnd_A = 0.0;
        grid.numberPositionsY = 1;
        return *map;
    }
    bool waitUntilIdle(int timeoutMs = guitest::kHangMs) {
        return guitest::pumpUntil(
            [&] {
                return worker->finished && statusText() == "Idle" &&
                       IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW));
            },
            timeoutMs);
    }
    HWND statusControl(int id) const { return GetDlgItem(status->getWindow(), id); }
    void clickStatus(int id) { SendMessageA(statusControl(id), BM_CLICK, 0, 0); }
    std::string cell(int row) { return status->getStatisticsList()->getCellText(row, 1); }
    std::string statusText() const {
        char text[256] = {};
        HWND bar = FindWindowExA(window, nullptr, STATUSCLASSNAMEA, nullptr);
        SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
        return text;
    }
    bool menuEnabled(int id) const {
        return (GetMenuState(GetMenu(window), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    int progressPosition() const {
        return static_cast<int>(SendMessageA(statusControl(IDC_STATUS_PROGRESS), PBM_GETPOS, 0, 0));
    }
    int progressRange() const {
        return static_cast<int>(SendMessageA(statusControl(IDC_STATUS_PROGRESS), PBM_GETRANGE, FALSE, 0));
    }
    // A File command whose dialog is answered with `path`: it counts as done; the boxes it showed.
    std::vector<guitest::MessageBoxRecord> answerFileCommand(bool (QuillonDialog::*command)(),
                                                             const std::string& path) {
        guitest::FileNameAnswers answers({path});
        guitest::DialogAnswerer answerer;
        EXPECT_TRUE((main->*command)());
        return answerer.boxes();
    }
    // The refresh step of the main window, which its refresh thread asks for about once a second and
    // once a run has finished (it hands a finished run to the spectrum view), taken now behind what is
    // posted: what a refresh would do is done, however late the thread comes.
    void refreshNow() {
        EXPECT_TRUE(guitest::pumpPosted());
        SendMessageA(window, kRefreshRequest, 0, 0);
        EXPECT_TRUE(guitest::pumpPosted());
    }
    // Edits row 0's value as a user would: a click on the cell, the text, Enter.
    void editElectronsPerSlice(const char* text) {
        settingstest::editCell(*status->getStatisticsList(), 0, text);
        EXPECT_TRUE(guitest::pumpPosted());
    }

    const workertest::Folder folder{"run_control"};
    qelResultSimulDlg* status = nullptr;
    const SettingsDialogOpener savedOpeners[4] = {openSpecimenSettings, openMicroscopeSettings,
                                                  openModelSettings, openSimulationSettings};
};

}  // namespace runcontroltest
