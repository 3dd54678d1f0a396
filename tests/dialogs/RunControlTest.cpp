// Runs started, stopped and continued through the main window and its status view, and the File and
// Settings commands, on a small simulation in this process.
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

#include "RefusedInputs.h"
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

namespace {

// Pixels of the picture in the colour (a COLORREF).
int countPixels(const qelBitmap& bitmap, COLORREF colour) {
    const std::uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    const std::vector<std::uint32_t> pixels = guitest::bitmapPixels(bitmap);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), wanted));
}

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

    // Starts a spectrum run of one electron per slice and clicks the status view's Stop as soon as
    // `electrons` have been simulated. The worker needs nothing of this thread meanwhile, so the click
    // comes while the run is surely running, whatever the speed of the worker.
    void runAndStopAt(std::uint32_t electrons) {
        main->setElectronsPerTimeSlice(1);
        main->runSpectrumSimulation();
        while (worker->simulation.getSimulatedElectronCount() < electrons && !worker->finished) Sleep(0);
        clickStatus(IDC_STATUS_STOP);
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_NE(worker->rememberedElectronTotal, 0u) << "the run ended before Stop";
    }
    void smallRun(std::uint32_t electrons) {
        workertest::setUpSmallRun(worker->simulation, electrons, folder.base("run"));
    }
    bool waitUntilIdle(int timeoutMs = 60000) {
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
    // Edits row 0's value as a user would: a click on the cell, the text, Enter.
    void editElectronsPerSlice(const char* text) {
        settingstest::editCell(*status->getStatisticsList(), 0, text);
        guitest::pumpFor(20);
    }

    const workertest::Folder folder{"run_control"};
    qelResultSimulDlg* status = nullptr;
    const SettingsDialogOpener savedOpeners[4] = {openSpecimenSettings, openMicroscopeSettings,
                                                  openModelSettings, openSimulationSettings};
};

TEST_F(RunControlTest, StatusViewStartsIdle) {
    qelListView& list = *status->getStatisticsList();
    ASSERT_EQ(list.getRowCount(), qelResultSimulDlg::kRowCount);
    ASSERT_EQ(list.getColumnCount(), 2);
    EXPECT_STREQ(list.getCellText(0, 0), "Electrons per time slice");
    EXPECT_STREQ(list.getCellText(14, 0), "Memory Load 3D");
    EXPECT_EQ(cell(qelResultSimulDlg::kRowElectronsPerSlice), "10");
    EXPECT_EQ(cell(qelResultSimulDlg::kRowElapsedTime), "00:00:00");
    EXPECT_EQ(cell(qelResultSimulDlg::kRowElectronNumber), "0");
    EXPECT_EQ(cell(qelResultSimulDlg::kRowBseYield), "0");
    EXPECT_EQ(cell(qelResultSimulDlg::kRowSimulationTitle), "");
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_STOP)));
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    EXPECT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_SPECIMEN)));
    EXPECT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_STATISTICS)));
}

TEST_F(RunControlTest, ElectronsPerSliceIsEditedInPlaceWithinOneToHundred) {
    struct Case {
        const char* text;
        const char* boxText;  // null: accepted
    };
    const Case cases[] = {
        {"0", "Electron number per run must be in [1, 100] electrons"},
        {"101", "Electron number per run must be in [1, 100] electrons"},
        {"abc",
         "Electron number per run \"abc\" is not a number; it must be a whole number in [1, 100] electrons"},
        {"100", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        guitest::DialogAnswerer answerer;
        editElectronsPerSlice(c.text);
        if (c.boxText == nullptr) {
            EXPECT_TRUE(answerer.boxes().empty());
            EXPECT_EQ(main->getElectronsPerTimeSlice(), 100);
            EXPECT_EQ(cell(0), "100");
        } else {
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Electron number per run Error");
            EXPECT_EQ(answerer.boxes()[0].text, c.boxText);
            EXPECT_EQ(main->getElectronsPerTimeSlice(), 10);
            EXPECT_EQ(cell(0), "10");
        }
    }
    // The next run uses it.
    smallRun(1000);
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->electronsPerTimeSlice, 100);
    EXPECT_EQ(worker->timeSlices, 10);
}

TEST_F(RunControlTest, LabelsAndTitlesCannotBeEdited) {
    HWND list = status->getStatisticsList()->getWindow();
    struct Cell {
        int row, column;
    };
    for (const Cell& c : {Cell{0, 0}, Cell{1, 1}, Cell{3, 1}, Cell{8, 0}}) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        status->getStatisticsList()->setEditingCell(c.row, c.column);
        SetFocus(list);
        SendMessageA(list, LVM_EDITLABELA, c.row, 0);
        guitest::pumpFor(30);
        EXPECT_EQ(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0), 0);
        EXPECT_EQ(status->editingCell, 0);
    }
}

TEST_F(RunControlTest, SpectrumRunFromTheSpectrumView) {
    smallRun(1000);
    main->slideView(+1);  // the spectrum view, whose button starts the run
    ASSERT_EQ(main->getCurrentView(), QuillonDialog::kSpectrumView);
    std::vector<std::string> statusTexts;
    int slicesSeen = 0;
    SendMessageA(GetDlgItem(spectrumViewObject->getWindow(), IDC_RUN_SPECTRUM_SIMULATION), BM_CLICK, 0, 0);
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
    EXPECT_EQ(progressRange(), 100);
    // While it runs: commands greyed, Stop enabled.
    guitest::pumpUntil([&] { return worker->simulation.getSimulatedElectronCount() > 0; });
    if (!worker->finished) {
        EXPECT_FALSE(menuEnabled(ID_FILE_READ_SIMULATION));
        EXPECT_FALSE(menuEnabled(ID_SETTINGS_SIMULATION));
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_SPECIMEN)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW)));
        ++slicesSeen;
    }
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 1000u);
    EXPECT_EQ(progressPosition(), 100);
    EXPECT_EQ(cell(qelResultSimulDlg::kRowElectronNumber), "1000");
    EXPECT_NE(cell(qelResultSimulDlg::kRowBseYield), "0");
    EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
    EXPECT_FALSE(menuEnabled(ID_FILE_BATCH_SPECTRUM));
    EXPECT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_SPECIMEN)));
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_STOP)));
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kSpectrumView);
    EXPECT_TRUE(std::filesystem::exists(folder.base("run") + "_ElectronResults.dat"));
}

// The status view's settings buttons ask the main window for its commands of the same name; its ids
// are not the main window's (they repeat them: Continue is "<"), so the view stays where it is.
TEST_F(RunControlTest, StatusViewSettingsButtonsOpenTheirDialogs) {
    static int opened = -1;
    openSpecimenSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        return opened = 0, false;
    };
    openMicroscopeSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        return opened = 1, false;
    };
    openModelSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        return opened = 2, false;
    };
    openSimulationSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        return opened = 3, false;
    };
    const int buttons[] = {IDC_STATUS_SPECIMEN, IDC_STATUS_MICROSCOPE, IDC_STATUS_MODEL,
                           IDC_STATUS_SIMULATION};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        opened = -1;
        clickStatus(buttons[i]);
        EXPECT_EQ(opened, i);
        EXPECT_EQ(main->getCurrentView(), QuillonDialog::kStatusView);
        EXPECT_TRUE(IsWindowVisible(status->getWindow()));
    }
}

TEST_F(RunControlTest, StopThenContinueThroughTheStatusView) {
    smallRun(3000);
    runAndStopAt(2);
    const std::uint32_t stoppedAt = worker->simulation.getSimulatedElectronCount();
    ASSERT_LT(stoppedAt, 3000u);
    EXPECT_GE(stoppedAt, 2u);
    EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons, 3000u);
    EXPECT_EQ(worker->rememberedElectronTotal, 3000u);
    EXPECT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    EXPECT_TRUE(std::filesystem::exists(folder.base("run") + "_ElectronResults.dat"));

    clickStatus(IDC_STATUS_CONTINUE);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 3000u);
    EXPECT_EQ(progressPosition(), progressRange());
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
}

// A stopped run has finished like any other: the spectrum view binds it, its sinks count the stopped
// run's electrons, its exports are the engine's own for that run, and the progress bar shows the share
// of the request that was simulated.
TEST_F(RunControlTest, AStoppedRunIsShownWithItsOwnElectrons) {
    smallRun(3000);
    runAndStopAt(20);
    const SolidSimulation& simulation = worker->simulation;
    const std::uint32_t simulated = simulation.getSimulatedElectronCount();
    ASSERT_LT(simulated, 3000u);
    EXPECT_EQ(progressRange(), 3000);
    EXPECT_EQ(progressPosition(), static_cast<int>(simulated));  // one electron a slice

    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(guitest::pumpUntil([&] { return spectrum->isBound(); }));
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kSpectrumView);
    const auto control = [&](int id) { return GetDlgItem(spectrum->getWindow(), id); };
    for (int id : {IDC_SV_ELECTRON_SINK, IDC_SV_ENERGY_SINK, IDC_SV_FIELD, IDC_SV_SPECIMEN_SPECTRA,
                   IDC_SV_REGION_BAR, IDC_SV_ELECTRON_SINK_BAR})
        EXPECT_TRUE(IsWindowEnabled(control(id))) << id;
    // The six faces' sinks count the electrons that left the film: all but the internal ones.
    SendMessageA(control(IDC_SV_ELECTRON_SINK), BM_CLICK, 0, 0);
    std::uint32_t sunk = 0;
    for (int face = 0; face < Specimen::kFaceCount; ++face) {
        const std::string title = spectrum->getGraphTitle();
        const size_t count = title.find(" {");
        ASSERT_NE(count, std::string::npos) << title;
        sunk += static_cast<std::uint32_t>(std::stoul(title.substr(count + 2)));
        SendMessageA(spectrum->getWindow(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0),
                     reinterpret_cast<LPARAM>(control(IDC_SV_ELECTRON_SINK_BAR)));
    }
    EXPECT_EQ(sunk, simulated - simulation.electronResults.internalCount);
    // "Save All Data As..." of the sinks writes the engine's text of the stopped run.
    {
        guitest::FileNameAnswers answers({folder.base("sinks.txt")});
        SendMessageA(spectrum->getWindow(), kImageWindowSaveAllData, 0, 0);
    }
    {
        std::ofstream expected(folder.base("expected.txt"), std::ios::binary);
        ASSERT_TRUE(expected.is_open());
        simulation.specimen.writeElectronSinkText(expected, spectrum->getSelection(IDC_SV_ELECTRON_SINK_BAR),
                                                  true);
    }
    EXPECT_FALSE(readTextFile(folder.base("sinks.txt")).empty());
    EXPECT_EQ(readTextFile(folder.base("sinks.txt")), readTextFile(folder.base("expected.txt")));
    EXPECT_NE(readTextFile(folder.base("run") + "_ElectronResults.dat")
                  .find("Total simulated electrons         = " + std::to_string(simulated) + "\n"),
              std::string::npos);
}

TEST_F(RunControlTest, AReadAfterAStopMakesContinueUnavailable) {
    smallRun(1000);
    worker->simulation.writeSpecimenParameters(folder.base("film.sam"));
    runAndStopAt(2);
    ASSERT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    guitest::FileNameAnswers answers({folder.base("film.sam")});
    EXPECT_TRUE(main->readSpecimenParameters());
    EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
}

TEST_F(RunControlTest, SimulationSettingsAfterOkAndAStoppedRun) {
    smallRun(4000);
    const auto stopEarly = [&] {
        runAndStopAt(2);
        ASSERT_EQ(worker->rememberedElectronTotal, 4000u);
    };
    // A higher total: Continue runs up to it.
    stopEarly();
    SimulationParameters before = worker->simulation.simulationParameters;
    worker->simulation.simulationParameters.numberElectrons = 6000;
    main->applySimulationSettings(before);
    EXPECT_EQ(worker->rememberedElectronTotal, 6000u);
    ASSERT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    main->continueSimulationThread();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 6000u);

    // A changed voxel layout: no Continue.
    worker->simulation.simulationParameters.numberElectrons = 4000;
    stopEarly();
    before = worker->simulation.simulationParameters;
    worker->simulation.simulationParameters.numberLayersX = 16;
    main->applySimulationSettings(before);
    EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));

    // No stopped run: nothing to continue.
    before = worker->simulation.simulationParameters;
    worker->simulation.simulationParameters.numberElectrons = 900;
    main->applySimulationSettings(before);
    EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
}

// Where a run stopped is the worker's business: whatever makes Continue unavailable leaves the request
// the user made, which the dialogs show, the files hold and the next run uses.
TEST_F(RunControlTest, AStoppedRunsRequestSurvivesWhatForgetsTheStop) {
    smallRun(3000);
    worker->simulation.writeSpecimenParameters(folder.base("film.sam"));
    worker->simulation.writeMicroscopeParameters(folder.base("beam.mic"));
    worker->simulation.writeModelsParameters(folder.base("models.mdl"));
    const auto confirm = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) { return true; };
    struct Case {
        const char* name;
        std::function<void()> forget;
    };
    const Case cases[] = {
        {"Specimen OK",
         [&] {
             openSpecimenSettings = confirm;
             EXPECT_TRUE(main->getUserSpecimen());
         }},
        {"Microscope OK",
         [&] {
             openMicroscopeSettings = confirm;
             EXPECT_TRUE(main->getUserMicroscope());
         }},
        {"Model OK",
         [&] {
             openModelSettings = confirm;
             EXPECT_TRUE(main->getUserModel());
         }},
        {"read sample",
         [&] {
             guitest::FileNameAnswers answers({folder.base("film.sam")});
             EXPECT_TRUE(main->readSpecimenParameters());
         }},
        {"read microscope",
         [&] {
             guitest::FileNameAnswers answers({folder.base("beam.mic")});
             EXPECT_TRUE(main->readMicroscopeParameters());
         }},
        {"read model",
         [&] {
             guitest::FileNameAnswers answers({folder.base("models.mdl")});
             EXPECT_TRUE(main->readModelsParameters());
         }},
        {"grid change",
         [&] {
             const SimulationParameters before = worker->simulation.simulationParameters;
             worker->simulation.simulationParameters.numberLayersX = before.numberLayersX + 1;
             main->applySimulationSettings(before);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runAndStopAt(2);
        ASSERT_LT(worker->simulation.getSimulatedElectronCount(), 3000u);
        c.forget();
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
        EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons, 3000u);
        {
            guitest::FileNameAnswers answers({folder.base("after.par")});
            EXPECT_TRUE(main->writeSimulationParametersOptions());
        }
        EXPECT_NE(readTextFile(folder.base("after.par")).find("ElectronNbr=3000\n"), std::string::npos);
        // The next run asks for the whole request again.
        main->setElectronsPerTimeSlice(1);
        main->runSpectrumSimulation();
        EXPECT_EQ(worker->timeSlices, 3000);
        EXPECT_EQ(progressRange(), 3000);
        main->stopSimulationThread();
        ASSERT_TRUE(waitUntilIdle());
    }
}

// A Stop that lands while the last electron is in flight finds a whole run: nothing to continue, and
// the results count every electron once.
TEST_F(RunControlTest, AStopDuringTheLastElectronLeavesAFinishedRun) {
    smallRun(40);
    main->setElectronsPerTimeSlice(1);
    main->runSpectrumSimulation();
    while (worker->simulation.getSimulatedElectronCount() < 39 && !worker->finished) Sleep(0);
    clickStatus(IDC_STATUS_STOP);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 40u);
    EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons, 40u);
    EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    EXPECT_FALSE(worker->continueRun());
    EXPECT_NE(readTextFile(folder.base("run") + "_ElectronResults.dat").find("electrons         = 40\n"),
              std::string::npos);
}

// Continue keeps the slice size the run started with: a new size typed after the Stop is for the next
// run, and the bar counts the continued run in the worker's slices.
TEST_F(RunControlTest, ProgressAfterStopAndContinueFollowsTheWorkersSlices) {
    smallRun(3000);
    runAndStopAt(2);
    editElectronsPerSlice("100");
    ASSERT_EQ(main->getElectronsPerTimeSlice(), 100);
    const SimulationParameters before = worker->simulation.simulationParameters;
    worker->simulation.simulationParameters.numberElectrons = 4000;
    main->applySimulationSettings(before);
    EXPECT_EQ(worker->timeSlices, 4000);
    EXPECT_EQ(progressRange(), 4000);
    EXPECT_EQ(progressPosition(), static_cast<int>(worker->simulation.getSimulatedElectronCount()));
    clickStatus(IDC_STATUS_CONTINUE);
    EXPECT_LT(progressPosition(), progressRange());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 4000u);
    EXPECT_EQ(progressPosition(), 4000);
}

// Settings the engine refuses at set-up: the box says why and names the file that holds them.
TEST_F(RunControlTest, RefusedSetUpNamesTheFileAndTheCause) {
    smallRun(10);
    worker->simulation.microscope.incidentEnergy_keV = 1000.5;
    worker->simulation.simulationOptions.setMicroscopeFilename("beam.mic");
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    guitest::pumpFor(50);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    EXPECT_EQ(
        answerer.boxes()[0].text,
        "Couldn't setup simulation configuration\nbeam.mic: BeamEnergy must be in [0.001, 1000], not 1000.5");
    EXPECT_FALSE(worker->everStarted);
    EXPECT_EQ(statusText(), "Idle");
}

// A run refused at its set-up leaves the window idle as it was: the status view shows the figures of
// the last run that ran, its time as it ended, and no longer the position of the scan that ran before;
// the spectrum view still shows that run.
TEST_F(RunControlTest, ARefusedRunAfterAScanShowsTheIdleStatus) {
    smallRun(5);
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(spectrum, nullptr);
    MapParameters& grid = map->getResults().parameters;
    grid.numberPositionsX = 2;
    grid.numberPositionsY = 1;
    struct Refused {
        const char* name;
        void (QuillonDialog::*run)();
    };
    for (const Refused& refused : {Refused{"spectrum run", &QuillonDialog::runSpectrumSimulation},
                                   Refused{"map scan", &QuillonDialog::runMapSimulation}}) {
        SCOPED_TRACE(refused.name);
        worker->simulation.microscope.incidentEnergy_keV = 20.0;
        main->runMapSimulation();
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_EQ(cell(qelResultSimulDlg::kRowElectronNumber), "5   (2/2, 1/1)");
        const std::string elapsed = cell(qelResultSimulDlg::kRowElapsedTime);
        const std::string runTime = elapsed.substr(0, elapsed.find(' '));
        guitest::pumpFor(1100);  // the idle window's clock goes on, the run's time does not
        ASSERT_TRUE(spectrum->isBound());

        worker->simulation.microscope.incidentEnergy_keV = 1000.5;
        guitest::DialogAnswerer answerer;
        (main->*refused.run)();
        guitest::pumpFor(50);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
        EXPECT_EQ(cell(qelResultSimulDlg::kRowElectronNumber), "5");
        EXPECT_EQ(cell(qelResultSimulDlg::kRowElapsedTime), runTime);
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_STOP)));
        EXPECT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_SPECIMEN)));
        EXPECT_EQ(statusText(), "Idle");
        EXPECT_TRUE(spectrum->isBound());
    }
}

// A scan's time counts from its first run's start: a refresh that finds a later run of the scan
// without an electron yet (just set up) does not start the scan's clock again.
TEST_F(RunControlTest, TheScansTimeCountsFromItsFirstRun) {
    status->setScanProgressSource([](ScanProgress& progress) {
        progress.electronText = "   (2/2, 1/1)";
        return true;
    });
    // A run set up, no electron simulated yet.
    worker->everStarted = true;
    worker->simulation.electron.electronNumber = 0u;
    worker->setStartValue(1000);
    status->markScanStart();
    status->updateStatistics();
    EXPECT_EQ(status->scanStartTime, 1000);
    worker->setStartValue(2000);  // the scan's next run
    status->updateStatistics();
    EXPECT_EQ(status->scanStartTime, 1000);
    EXPECT_EQ(cell(qelResultSimulDlg::kRowElectronNumber), "0   (2/2, 1/1)");
}

// A base name that another run holds (here this test, as another program would) refuses the run
// with the holder named; the run holds the name itself until it has finished.
TEST_F(RunControlTest, ABaseNameInUseRefusesTheRun) {
    smallRun(1000);
    const std::string base = folder.base("run");
    RunLock other;
    ASSERT_TRUE(other.acquire(base).ok());
    {
        guitest::DialogAnswerer answerer;
        main->runSpectrumSimulation();
        guitest::pumpFor(50);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
        EXPECT_EQ(answerer.boxes()[0].text, "Couldn't setup simulation configuration\nthe base name " + base +
                                                " is in use by another run (process " +
                                                std::to_string(GetCurrentProcessId()) + ", lock file " +
                                                base + ".lock)");
        EXPECT_FALSE(worker->everStarted);
        EXPECT_EQ(statusText(), "Idle");
    }
    other.release();
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    // The finish is handled on this thread, which has not yet pumped: the run surely holds the name.
    EXPECT_FALSE(other.acquire(base).ok());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(base + ".lock"));
    EXPECT_TRUE(other.acquire(base).ok());
}

TEST_F(RunControlTest, EmptySpecimenAsksForTheSettingsInTurn) {
    std::vector<std::string>* opened = new std::vector<std::string>;
    static std::vector<std::string>* log = nullptr;
    log = opened;
    openSpecimenSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        log->push_back("specimen");
        return true;
    };
    openMicroscopeSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        log->push_back("microscope");
        return false;
    };
    openModelSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
        log->push_back("model");
        return true;
    };
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    guitest::pumpFor(50);
    EXPECT_EQ(*opened, (std::vector<std::string>{"specimen", "microscope"}));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    EXPECT_EQ(answerer.boxes()[0].text, "Couldn't setup simulation configuration");
    EXPECT_FALSE(worker->everStarted);
    EXPECT_EQ(statusText(), "Idle");
    delete opened;
}

TEST_F(RunControlTest, HugeRunAsksAndCancelStartsNothing) {
    smallRun(100);
    SimulationParameters& p = worker->simulation.simulationParameters;
    p.numberLayersX = p.numberLayersY = p.numberLayersZ = 100000;
    guitest::DialogAnswerer answerer(IDCANCEL);
    main->runSpectrumSimulation();
    guitest::pumpFor(50);
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[0].caption, "3D Memory Warning");
    EXPECT_EQ(answerer.boxes()[1].caption, "3D Memory Overload");
    EXPECT_EQ(answerer.boxes()[1].text, "Operation cancelled");
    EXPECT_FALSE(worker->everStarted);
    EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
}

TEST_F(RunControlTest, CancelledFileCommandsSayWhatWasMissing) {
    struct Case {
        bool (QuillonDialog::*command)();
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {&QuillonDialog::readSimulationFile, "Select Simulation File to Read",
         "Can't get simulation parameters file name"},
        {&QuillonDialog::writeSimulationFile, "Select Simulation File to Write",
         "Can't get simulation File name"},
        {&QuillonDialog::readSpecimenParameters, "Select Sample File to Read", "Can't get sample file name"},
        {&QuillonDialog::writeSpecimenParameters, "Select Sample File to Write",
         "Can't get sample file name"},
        {&QuillonDialog::readMicroscopeParameters, "Select Microscope File to Read",
         "Can't get microscope file name"},
        {&QuillonDialog::writeMicroscopeParameters, "Select Microscope File to Write",
         "Can't get microscope file name"},
        {&QuillonDialog::readModelsParameters, "Select Physical Model File to Read",
         "Can't get physical model file name"},
        {&QuillonDialog::writeModelsParameters, "Select Physical Model File to Write",
         "Can't get physical model file name"},
        {&QuillonDialog::readSimulationParametersOptions, "Select Simulation Parameters File to Read",
         "Can't get simulation parameters file name"},
        {&QuillonDialog::writeSimulationParametersOptions, "Select Simulation Parameters File to Write",
         "Can't get simulation parameters file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        guitest::FileNameAnswers answers;  // every request cancelled
        guitest::DialogAnswerer answerer;
        EXPECT_FALSE((main->*c.command)());
        ASSERT_EQ(answers.requests().size(), 1u);
        EXPECT_EQ(answers.requests()[0].title, c.title);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
        EXPECT_EQ(answerer.boxes()[0].text, c.text);
    }
}

// The File commands share one file record: each opens in the folder of the file chosen last,
// whichever command chose it.
TEST_F(RunControlTest, TwoCommandsInARowOpenInTheFolderChosenLast) {
    smallRun(100);
    std::filesystem::create_directories(folder.path + "/first");
    std::filesystem::create_directories(folder.path + "/second");
    guitest::FileNameAnswers answers(
        {folder.path + "/first/film.sam", folder.path + "/second/beam.mic", folder.path + "/first/film.sam"});
    EXPECT_TRUE(main->writeSpecimenParameters());
    EXPECT_TRUE(main->writeMicroscopeParameters());
    EXPECT_TRUE(main->readSpecimenParameters());
    ASSERT_EQ(answers.requests().size(), 3u);
    const auto folderOf = [](const std::string& path) {
        char full[MAX_PATH] = "";
        GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
        return std::string(full);
    };
    const auto opened = [&](size_t i) {
        std::string directory = folderOf(answers.requests()[i].initialDirectory);
        if (!directory.empty() && directory.back() == '\\') directory.pop_back();
        return directory;
    };
    EXPECT_EQ(opened(1), folderOf(folder.path + "/first"));
    EXPECT_EQ(opened(2), folderOf(folder.path + "/second"));
}

TEST_F(RunControlTest, ReadAndWriteASimulationSet) {
    smallRun(100);
    SimulationParameters& p = worker->simulation.simulationParameters;
    p.numberLayersX = 64;
    p.numberLayersY = 32;
    p.numberLayersZ = 128;
    // The command writes the same six files as the engine's own writer.
    std::filesystem::create_directories(folder.path + "/engine");
    std::filesystem::create_directories(folder.path + "/gui");
    worker->simulation.writeSimulationFile(folder.path + "/engine/set.sim");
    {
        guitest::FileNameAnswers answers({folder.path + "/gui/set.sim"});
        EXPECT_TRUE(main->writeSimulationFile());
    }
    for (const char* extension : {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"}) {
        SCOPED_TRACE(extension);
        const std::string engine = readTextFile(folder.path + "/engine/set" + extension);
        EXPECT_FALSE(engine.empty());
        EXPECT_EQ(readTextFile(folder.path + "/gui/set" + extension), engine);
    }

    p.numberLayersX = p.numberLayersY = p.numberLayersZ = 8;
    guitest::FileNameAnswers answers({folder.path + "/gui/set.sim"});
    EXPECT_TRUE(main->readSimulationFile());
    EXPECT_EQ(p.numberLayersY, 32);
    EXPECT_EQ(main->getDisplayDefinitionLimit(), 32);
}

// A read that fails replaces nothing: the set written afterwards is the set written before, file for
// file, whatever kind of read failed and however far it got.
TEST_F(RunControlTest, AFailedReadLeavesEverySettingAsItWas) {
    smallRun(100);
    SolidSimulation& simulation = worker->simulation;
    const auto writeSet = [&](const std::string& name) {
        std::filesystem::create_directories(folder.path + "/" + name);
        simulation.writeSimulationFile(folder.path + "/" + name + "/set.sim");
    };
    const auto setFile = [&](const std::string& name, const char* extension) {
        return folder.path + "/" + name + "/set" + extension;
    };
    // A good set read first, so that its file names are the ones kept, then the user's own edits.
    writeSet("good");
    {
        guitest::FileNameAnswers answers({setFile("good", ".sim")});
        ASSERT_TRUE(main->readSimulationFile());
    }
    simulation.microscope.incidentEnergy_keV = 12.5;
    simulation.simulationParameters.numberElectrons = 321;
    simulation.specimen.getRegion(0).setUseUserDensity(true);
    simulation.specimen.getRegion(0).setUserDensity_g_cm3(7.5);
    writeSet("before");

    const std::string goodSpecimen = readTextFile(setFile("good", ".sam"));
    const std::string cutSpecimen =
        goodSpecimen.substr(0, goodSpecimen.find("NumberElements=1\n") + std::strlen("NumberElements=1\n"));
    ASSERT_LT(cutSpecimen.size(), goodSpecimen.size());
    // A whole file of a specimen without elements, which no run takes.
    std::string emptySpecimen = goodSpecimen;
    const size_t elements = emptySpecimen.find("NumberElements=1\n");
    emptySpecimen.replace(elements, emptySpecimen.find("UserDefinedMassDensity") - elements,
                          "NumberElements=0\n");
    struct Case {
        const char* name;
        bool (QuillonDialog::*command)();
        const char* read;  // the extension of the file read
        std::function<void(const std::string&)> spoil;
        const char* said;
    };
    const Case cases[] = {
        {"set without its microscope file", &QuillonDialog::readSimulationFile, ".sim",
         [&](const std::string& set) { std::filesystem::remove(setFile(set, ".mic")); }, "set.mic"},
        {"set that names no microscope file", &QuillonDialog::readSimulationFile, ".sim",
         [&](const std::string& set) {
             std::string names = readTextFile(setFile(set, ".sim"));
             names.erase(names.find("microscope=set.mic\n"), std::strlen("microscope=set.mic\n"));
             writeTextFile(setFile(set, ".sim"), names);
         },
         "it names no microscope file"},
        {"set with a specimen cut short", &QuillonDialog::readSimulationFile, ".sim",
         [&](const std::string& set) { writeTextFile(setFile(set, ".sam"), cutSpecimen); },
         "cannot read the specimen file set.sam"},
        {"specimen cut short", &QuillonDialog::readSpecimenParameters, ".sam",
         [&](const std::string& set) { writeTextFile(setFile(set, ".sam"), cutSpecimen); },
         "cannot read the specimen file set.sam"},
        {"set with a specimen without elements", &QuillonDialog::readSimulationFile, ".sim",
         [&](const std::string& set) { writeTextFile(setFile(set, ".sam"), emptySpecimen); },
         "set.sam: no region of the specimen has elements"},
        {"specimen without elements", &QuillonDialog::readSpecimenParameters, ".sam",
         [&](const std::string& set) { writeTextFile(setFile(set, ".sam"), emptySpecimen); },
         "set.sam: no region of the specimen has elements"},
        {"microscope", &QuillonDialog::readMicroscopeParameters, ".mic",
         [&](const std::string& set) {
             writeTextFile(setFile(set, ".mic"), "Version=1.7.1\nBeamEnergy=abc\n");
         },
         "BeamEnergy=abc"},
        {"model", &QuillonDialog::readModelsParameters, ".mdl",
         [&](const std::string& set) {
             writeTextFile(setFile(set, ".mdl"), "Version=1.7.1\nAtomCollisionModel=abc\n");
         },
         "set.mdl"},
        {"parameters", &QuillonDialog::readSimulationParametersOptions, ".par",
         [&](const std::string& set) {
             writeTextFile(setFile(set, ".par"), "Version=1.7.1\nElectronNbr=abc\n");
         },
         "set.par"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string set = "spoilt" + std::to_string(index++);
        std::filesystem::create_directories(folder.path + "/" + set);
        for (const char* extension : {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"})
            std::filesystem::copy_file(setFile("good", extension), setFile(set, extension));
        c.spoil(set);
        {
            guitest::FileNameAnswers answers({setFile(set, c.read)});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE((main->*c.command)());
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
            EXPECT_NE(answerer.boxes()[0].text.find(c.said), std::string::npos) << answerer.boxes()[0].text;
        }
        writeSet("after");
        for (const char* extension : {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"}) {
            SCOPED_TRACE(extension);
            EXPECT_EQ(readTextFile(setFile("after", extension)), readTextFile(setFile("before", extension)));
        }
        EXPECT_EQ(simulation.simulationOptions.getMicroscopeFilename(), "set.mic");
    }
}

// A read that fails has changed nothing, so it drops nothing: after a finished run and after a
// stopped one, a failed read of each kind leaves the spectrum view bound with its image window, the
// map view's scan, and Continue offered after the stopped run.
TEST_F(RunControlTest, AFailedReadDropsNoResults) {
    smallRun(5);
    auto* spectrum = dynamic_cast<qelResultPhiRoDlg*>(spectrumViewObject);
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    ASSERT_NE(spectrum, nullptr);
    ASSERT_NE(map, nullptr);
    MapParameters& grid = map->getResults().parameters;
    grid.numberPositionsX = 2;
    grid.numberPositionsY = 1;
    main->runMapSimulation();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(map->getResults().isScanComplete());

    // A set whose microscope file is gone, and files of each kind that cannot be read.
    const std::string set = folder.path + "/set";
    std::filesystem::create_directories(set);
    worker->simulation.writeSimulationFile(set + "/set.sim");
    const std::string goodSpecimen = readTextFile(set + "/set.sam");
    std::filesystem::remove(set + "/set.mic");
    writeTextFile(folder.base("cut.sam"), goodSpecimen.substr(0, goodSpecimen.find("NumberElements=1\n") +
                                                                     std::strlen("NumberElements=1\n")));
    writeTextFile(folder.base("bad.mic"), "Version=1.7.1\nBeamEnergy=abc\n");
    writeTextFile(folder.base("bad.mdl"), "Version=1.7.1\nAtomCollisionModel=abc\n");
    writeTextFile(folder.base("bad.par"), "Version=1.7.1\nElectronNbr=abc\n");
    struct Read {
        bool (QuillonDialog::*command)();
        std::string path;
    };
    const Read reads[] = {
        {&QuillonDialog::readSimulationFile, set + "/set.sim"},
        {&QuillonDialog::readSpecimenParameters, folder.base("cut.sam")},
        {&QuillonDialog::readMicroscopeParameters, folder.base("bad.mic")},
        {&QuillonDialog::readModelsParameters, folder.base("bad.mdl")},
        {&QuillonDialog::readSimulationParametersOptions, folder.base("bad.par")},
    };
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped run" : "finished run");
        worker->simulation.simulationParameters.numberElectrons = stopped ? 3000 : 50;
        if (stopped) {
            runAndStopAt(2);
        } else {
            main->runSpectrumSimulation();
            ASSERT_TRUE(waitUntilIdle());
        }
        ASSERT_TRUE(guitest::pumpUntil([&] { return spectrum->isBound(); }));
        SendMessageA(GetDlgItem(spectrum->getWindow(), IDC_SV_SPECIMEN_SPECTRA), BM_CLICK, 0, 0);
        ASSERT_NE(spectrum->getImageWindow(), nullptr);
        for (const Read& read : reads) {
            SCOPED_TRACE(read.path);
            const std::vector<guitest::MessageBoxRecord> boxes = answerFileCommand(read.command, read.path);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Read Error");
            guitest::pumpFor(30);  // a refresh, had the command posted one
            EXPECT_TRUE(spectrum->isBound());
            EXPECT_NE(spectrum->getImageWindow(), nullptr);
            EXPECT_TRUE(map->getResults().isScanComplete());
            EXPECT_EQ(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)) != FALSE, stopped);
        }
    }
}

// Read Simulation refuses what the console refuses, in the console's words (a run that set-up would
// refuse, in set-up's), and keeps every setting as it was.
TEST_F(RunControlTest, ReadSimulationRefusesWhatTheConsoleRefuses) {
    smallRun(100);
    SolidSimulation& simulation = worker->simulation;
    const MACSOURCE processMac = getMacModel();
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
    simulation.simulationParameters.setEnergyChannelWidth_eV(5.0);
    const auto setFile = [&](const std::string& name, const std::string& extension) {
        return folder.path + "/" + name + "/set." + extension;
    };
    const auto writeSet = [&](const std::string& name) {
        std::filesystem::create_directories(folder.path + "/" + name);
        simulation.writeSimulationFile(setFile(name, "sim"));
    };
    writeSet("good");
    {
        guitest::FileNameAnswers answers({setFile("good", "sim")});
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(main->readSimulationFile());
        ASSERT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    }
    writeSet("before");
    const char* const extensions[] = {"sim", "sam", "mdl", "mic", "par", "rp"};
    int index = 0;
    for (const RefusedInput& input : refusedInputs()) {
        SCOPED_TRACE(input.name);
        const std::string set = "refused" + std::to_string(index++);
        std::filesystem::create_directories(folder.path + "/" + set);
        for (const char* extension : extensions)
            std::filesystem::copy_file(setFile("good", extension), setFile(set, extension));
        const std::string file = setFile(set, input.extension);
        if (input.key.empty()) {
            writeTextFile(file, input.value);
        } else {
            std::string text = readTextFile(file);
            const std::size_t at = text.find("\n" + input.key + "=");
            ASSERT_NE(at, std::string::npos);
            text.replace(at + 1, text.find('\n', at + 1) - at - 1, input.key + "=" + input.value);
            writeTextFile(file, text);
        }
        {
            guitest::FileNameAnswers answers({setFile(set, "sim")});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE(main->readSimulationFile());
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Read Error");
            EXPECT_EQ(answerer.boxes()[0].text,
                      refusalLine(input, "set", "cannot read the simulation file set.sim: "));
        }
        writeSet("after");
        for (const char* extension : extensions) {
            SCOPED_TRACE(extension);
            EXPECT_EQ(readTextFile(setFile("after", extension)), readTextFile(setFile("before", extension)));
        }
    }
    setMacModel(processMac);
}

// With trajectory recording switched on (nothing in the program does), the slices' trajectories are
// drawn in the three projections, blue or red by where they ended, accumulated while held; the
// selected projection shows in the image window, and selecting it again closes the window.
TEST_F(RunControlTest, RecordedTrajectoriesAreDrawnInTheThreeProjections) {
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
    guitest::pumpFor(20);
    EXPECT_EQ(status->getTrajectoryWindow(), nullptr);
    EXPECT_EQ(status->getTrajectoryDisplay(), -1);
}

// The example set run with the GUI's operations writes what quillon_console writes for it, byte for
// byte, but for the program version and the simulated spectra (the GUI computes those a second time,
// with further random draws). tests/run_gui_tests.sh runs the console first when it has one.
TEST_F(RunControlTest, ExampleRunWritesTheConsolesResultFiles) {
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

// Closing the main window during a run (Escape) ends the run after the slice in flight, without its
// post-processing, and the program's quit code is 0.
TEST_F(RunControlTest, ClosingDuringARunEndsItWithQuitCodeZero) {
    smallRun(1000000);
    main->setElectronsPerTimeSlice(10);
    guitest::DialogAnswerer answerer;  // a memory warning, should the estimate ask
    main->runSpectrumSimulation();
    ASSERT_TRUE(guitest::pumpUntil([&] { return worker->simulation.getSimulatedElectronCount() >= 100; }));
    const std::string written = folder.base("run") + "_ElectronResults.dat";
    guitest::postKey(window, VK_ESCAPE);
    ASSERT_TRUE(guitest::pumpUntil([] { return quillonDialogObject == nullptr; }, 10000));
    EXPECT_EQ(simulationThreadObject, nullptr);
    EXPECT_EQ(guitest::takeQuitCode(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(written));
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

// A thin film, whose slices come many times faster than the example's.
TEST_F(ExampleMeasure, DISABLED_TimerLatenessWhileSimulatingAThinFilm) {
    smallRun(200000);
    measureTimerLateness(
        *main, *worker, [&] { return waitUntilIdle(); }, "200000 electrons in a 50 nm film");
}

// Stop during the example: the time from the click until the last electron (the one in flight) has
// ended, at three points of a long run.
TEST_F(ExampleMeasure, DISABLED_StopLatency) {
    guitest::DialogAnswerer answerer;  // a memory warning, should the estimate ask
    for (const std::uint32_t stopAt : {200u, 500u, 900u}) {
        worker->simulation.simulationParameters.numberElectrons = 1000000;
        main->runSpectrumSimulation();
        ASSERT_TRUE(guitest::pumpUntil(
            [&] { return worker->simulation.getSimulatedElectronCount() >= stopAt; }, 60000));
        const long long clicked = qelTimer::readCounter();
        clickStatus(IDC_STATUS_STOP);
        const std::uint32_t last = worker->simulation.simulationParameters.numberElectrons;
        while (worker->simulation.getSimulatedElectronCount() < last) Sleep(1);
        const double latency_s = secondsSince(clicked);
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

// A run whose result files cannot be written ends as usual but says so, naming a file; the next run
// into a writable folder says nothing.
TEST_F(RunControlTest, ARunThatCouldNotWriteItsResultsSaysSo) {
    smallRun(100);
    {
        // The disk fills up while the worker writes the electron results.
        OutputFileFault full("_ElectronResults.dat", 1);
        guitest::DialogAnswerer answerer;
        main->runSpectrumSimulation();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_FALSE(worker->getWriteStatus().ok());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Write Error");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "The simulation ran, but its results were not all written: cannot write "
                  "the result file " +
                      folder.base("run") + "_ElectronResults.dat: No space left on device");
        EXPECT_FALSE(std::filesystem::exists(folder.base("run") + "_ElectronResults.dat"));
        EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
    }
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(worker->getWriteStatus().ok());
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(folder.base("run") + "_ElectronResults.dat"));
}

// A file that cannot be read or written is named to the user; the command still counts as done, and a
// read still makes Continue unavailable.
TEST_F(RunControlTest, FileCommandsShowTheEnginesFailure) {
    const std::string bad = folder.base("bad.mic");
    std::ofstream(bad) << "BeamEnergy=abc\n";
    struct Case {
        bool (QuillonDialog::*command)();
        std::string path;
        const char* caption;
        const char* named;
    };
    const Case cases[] = {
        {&QuillonDialog::readMicroscopeParameters, bad, "Read Error", "bad.mic"},
        {&QuillonDialog::readSimulationFile, folder.base("none.sim"), "Read Error", "none.sim"},
        {&QuillonDialog::writeSpecimenParameters, folder.path + "/missing/film.sam", "Write Error",
         "film.sam"},
        {&QuillonDialog::writeSimulationFile, folder.path + "/missing/set.sim", "Write Error", "set.sim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<guitest::MessageBoxRecord> boxes = answerFileCommand(c.command, c.path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_NE(boxes[0].text.find(c.named), std::string::npos) << boxes[0].text;
    }
    guitest::FileNameAnswers answers({folder.base("good.sam")});
    guitest::DialogAnswerer answerer;
    EXPECT_TRUE(main->writeSpecimenParameters());
    EXPECT_TRUE(answerer.boxes().empty());
}

// A batch without a simulation file, or whose first file cannot be read, runs nothing on whatever
// settings there are and leaves the window idle.
TEST_F(RunControlTest, BatchFileWithoutReadableSimulationFilesStartsNothing) {
    smallRun(100);
    for (const char* content : {"  \n\t\n", "  missing.sim \n"}) {
        SCOPED_TRACE(content);
        const std::string batch = folder.base("batch.bfs");
        std::ofstream(batch) << content;
        guitest::FileNameAnswers answers({batch});
        EXPECT_FALSE(main->batchFilesSpectrumSimulation());
        guitest::pumpFor(20);
        EXPECT_FALSE(worker->everStarted);
        EXPECT_EQ(statusText(), "Idle");
        EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
    }
}

// Batches of small runs written as simulation files, with the runs they start recorded in order.
class BatchRunTest : public RunControlTest {
  protected:
    struct Start {
        std::string base;
        std::uint32_t electrons;
        long long counter;
    };

    void SetUp() override {
        RunControlTest::SetUp();
        recorder.emplace([this] {
            const SimulationParameters& p = worker->simulation.simulationParameters;
            starts.push_back({p.getBaseFilename(), p.numberElectrons, qelTimer::readCounter()});
            startCount.store(starts.size());
        });
    }
    void TearDown() override {
        recorder.reset();
        RunControlTest::TearDown();
    }

    // The simulation file `stem`.sim of a small run of `electrons`, its results under `stem`.
    std::string writeEntry(const std::string& stem, std::uint32_t electrons,
                           const std::function<void(SolidSimulation&)>& change = nullptr) {
        smallRun(electrons);
        worker->simulation.simulationParameters.setBaseFilename(folder.base(stem));
        if (change) change(worker->simulation);
        worker->simulation.writeSimulationFile(folder.base(stem + ".sim"));
        return folder.base(stem + ".sim");
    }
    bool startBatch(const std::vector<std::string>& entries) {
        const std::string batch = folder.base("batch.bfs");
        {
            std::ofstream file(batch);
            for (const std::string& entry : entries) file << entry << "\n";
        }
        guitest::FileNameAnswers answers({batch});
        return main->batchFilesSpectrumSimulation();
    }
    // The pause before the batch's entry `entry` (from 0): the runs before it have finished, its own
    // has not started, and the window shows the pause as a run, Stop available.
    bool pausingBefore(size_t entry) const {
        return starts.size() == entry && !worker->isRunning() &&
               IsWindowEnabled(statusControl(IDC_STATUS_STOP));
    }
    bool waitForPauseBefore(size_t entry) {
        return guitest::pumpUntilAfterAnyMessage([&] { return pausingBefore(entry); }, 60000);
    }
    bool resultsWritten(const std::string& stem) const {
        return std::filesystem::exists(folder.base(stem) + "_ElectronResults.dat");
    }
    void expectIdleCommands() {
        EXPECT_EQ(statusText(), "Idle");
        EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
        EXPECT_TRUE(menuEnabled(ID_SETTINGS_SIMULATION));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW)));
        EXPECT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_SPECIMEN)));
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_STOP)));
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    }

    std::vector<Start> starts;
    std::atomic<size_t> startCount{0};
    std::optional<workertest::RunStartRecorder> recorder;
};

// Another program asks the window for its caption while this thread pumps; the answer and the number
// of runs started when it came.
struct CaptionAnswer {
    bool answered = false;
    std::string caption;
    size_t startsWhenAnswered = 0;
};
CaptionAnswer askCaptionFromAnotherThread(HWND window, const std::atomic<size_t>& startCount) {
    CaptionAnswer answer;
    std::atomic<bool> done{false};
    std::thread asker([&] {
        char text[128] = {};
        DWORD_PTR length = 0;
        answer.answered = SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                              SMTO_NORMAL, 10000, &length) != 0;
        answer.startsWhenAnswered = startCount.load();
        answer.caption = text;
        done.store(true);
    });
    guitest::pumpUntil([&] { return done.load(); }, 20000);
    asker.join();
    return answer;
}

// Each entry runs in order after its pause of a second, and meanwhile the window answers: the pause
// does not hold the window's thread.
TEST_F(BatchRunTest, EntriesRunInOrderAfterAPauseDuringWhichTheWindowAnswers) {
    const std::vector<std::string> entries = {writeEntry("first", 100), writeEntry("second", 150)};
    guitest::DialogAnswerer answerer;
    ASSERT_TRUE(startBatch(entries));
    for (size_t entry = 0; entry < entries.size(); ++entry) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(waitForPauseBefore(entry));
        const long long pauseSeen = qelTimer::readCounter();
        EXPECT_FALSE(menuEnabled(ID_FILE_READ_SIMULATION));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_NEXT_VIEW)));
        EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_SIMULATION)));
        const CaptionAnswer answer = askCaptionFromAnotherThread(window, startCount);
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.caption, QuillonDialog::kCaption);
        EXPECT_EQ(answer.startsWhenAnswered, entry) << "the answer came only after the pause";
        ASSERT_TRUE(guitest::pumpUntil([&] { return starts.size() == entry + 1; }, 10000));
        const double paused_s =
            static_cast<double>(starts[entry].counter - pauseSeen) * qelTimer::getSecondsPerTick();
        EXPECT_GT(paused_s, 0.8);
    }
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].base, folder.base("first"));
    EXPECT_EQ(starts[0].electrons, 100u);
    EXPECT_EQ(starts[1].base, folder.base("second"));
    EXPECT_EQ(starts[1].electrons, 150u);
    EXPECT_TRUE(resultsWritten("first"));
    EXPECT_TRUE(resultsWritten("second"));
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 150u);
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kSpectrumView);
    expectIdleCommands();
    EXPECT_TRUE(answerer.boxes().empty());
}

// An entry that the set-up refuses once its pause is over ends the batch: the user is told why, the
// window is idle again, and no later entry runs.
TEST_F(BatchRunTest, AnEntryRefusedAfterItsPauseEndsTheBatch) {
    const std::string good = writeEntry("good", 100);
    // Read without complaint, refused at set-up: far more than 65536 channels.
    const std::string refused = writeEntry(
        "refused", 100, [](SolidSimulation& s) { s.simulationParameters.setEnergyChannelWidth_eV(0.1); });
    for (size_t position : {0u, 1u}) {
        SCOPED_TRACE(position);
        starts.clear();
        std::vector<std::string> entries = {good, good};
        entries[position] = refused;
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(startBatch(entries));
        ASSERT_TRUE(guitest::pumpUntil([&] { return !answerer.boxes().empty(); }, 60000));
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
        EXPECT_NE(answerer.boxes()[0].text.find("EnergyChannelWidth"), std::string::npos)
            << answerer.boxes()[0].text;
        guitest::pumpPending();
        expectIdleCommands();
        EXPECT_FALSE(worker->isRunning());
        // Long enough for a further pause to have ended: nothing more starts.
        guitest::pumpFor(1500);
        EXPECT_EQ(starts.size(), position);
        EXPECT_EQ(answerer.boxes().size(), 1u);
        expectIdleCommands();
    }
}

// Stop, closing the window or Escape during a pause: the entry does not run, nor does any after it.
struct PauseEnd {
    const char* name;
    size_t entry;  // the entry whose pause is ended
    enum Way { kStop, kClose, kEscape } way;
};

void PrintTo(const PauseEnd& end, std::ostream* out) {
    *out << end.name;
}

class BatchPauseEndTest : public BatchRunTest, public ::testing::WithParamInterface<PauseEnd> {};

TEST_P(BatchPauseEndTest, NoEntryRunsAfterwards) {
    const PauseEnd& end = GetParam();
    const std::vector<std::string> entries = {writeEntry("first", 100), writeEntry("second", 150)};
    ASSERT_TRUE(startBatch(entries));
    ASSERT_TRUE(waitForPauseBefore(end.entry));
    const std::uint32_t requested = worker->simulation.simulationParameters.numberElectrons;
    if (end.way == PauseEnd::kStop) {
        clickStatus(IDC_STATUS_STOP);
        expectIdleCommands();
        // Stop had no run to lower: the entry's settings stay as read, with nothing to continue.
        EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons, requested);
        EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    } else {
        if (end.way == PauseEnd::kClose)
            PostMessageA(window, WM_CLOSE, 0, 0);
        else
            guitest::postKey(window, VK_ESCAPE);
        ASSERT_TRUE(guitest::pumpUntil([] { return quillonDialogObject == nullptr; }, 10000));
        EXPECT_EQ(simulationThreadObject, nullptr);
        EXPECT_EQ(guitest::takeQuitCode(), std::optional<int>(0));
    }
    // Long enough for the pause to have ended: its entry never starts.
    guitest::pumpFor(1500);
    EXPECT_EQ(starts.size(), end.entry);
    EXPECT_FALSE(resultsWritten(end.entry == 0 ? "first" : "second"));
}

INSTANTIATE_TEST_SUITE_P(Ways, BatchPauseEndTest,
                         ::testing::Values(PauseEnd{"StopBeforeTheFirst", 0, PauseEnd::kStop},
                                           PauseEnd{"StopBeforeTheSecond", 1, PauseEnd::kStop},
                                           PauseEnd{"CloseBeforeTheSecond", 1, PauseEnd::kClose},
                                           PauseEnd{"EscapeBeforeTheFirst", 0, PauseEnd::kEscape}),
                         [](const ::testing::TestParamInfo<PauseEnd>& info) { return info.param.name; });

// A batch asked for while another pauses before its entry, or runs it, is refused before it asks for
// a file: one run at a time, on the settings it was read with.
TEST_F(BatchRunTest, ASecondBatchIsRefusedWhileOneIsInProgress) {
    const std::string first = writeEntry("first", 5000);
    const std::string other = writeEntry("other", 100);
    ASSERT_TRUE(startBatch({first}));
    const auto refusedNow = [&] {
        guitest::FileNameAnswers answers({folder.base("batch.bfs")});
        const bool begun = main->batchFilesSpectrumSimulation();
        return !begun && answers.requests().empty();
    };
    { std::ofstream(folder.base("batch.bfs")) << other << "\n"; }
    ASSERT_TRUE(waitForPauseBefore(0));
    EXPECT_TRUE(refusedNow());
    ASSERT_TRUE(
        guitest::pumpUntilAfterAnyMessage([&] { return starts.size() == 1 && worker->isRunning(); }, 10000));
    EXPECT_TRUE(refusedNow());
    ASSERT_TRUE(waitUntilIdle());
    guitest::pumpFor(1500);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].base, folder.base("first"));
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 5000u);
    EXPECT_FALSE(resultsWritten("other"));
}

// The settings dialog that a Settings command opens modally, found by its caption from inside its
// loop; `edit` runs on it, then OK.
template <class Dialog>
void answerSettingsDialog(const char* caption, std::function<void(Dialog&)> edit, bool* seen) {
    fwtest::runFromMessageLoop([caption, edit, seen] {
        HWND window = FindWindowA(nullptr, caption);
        auto* dialog = window != nullptr ? dynamic_cast<Dialog*>(getDialogObject(window)) : nullptr;
        if (dialog == nullptr) return;
        *seen = true;
        edit(*dialog);
        settingstest::pressButton(window, IDOK);
    });
}

TEST_F(RunControlTest, SettingsCommandsOpenTheDialogsOnTheSimulation) {
    SolidSimulation& simulation = worker->simulation;
    const MACSOURCE processMac = getMacModel();
    bool seen = false;
    answerSettingsDialog<qelMicroscopeDlg>(
        "Microscope Settings", [](qelMicroscopeDlg& d) { settingstest::editCell(d.getList(), 1, "15"); },
        &seen);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_MICROSCOPE, 0), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 15.0);

    seen = false;
    answerSettingsDialog<qelModelDlg>(
        "Physical Model Settings", [](qelModelDlg& d) { settingstest::pickChoice(d.getList(), 6, 2); },
        &seen);
    clickStatus(IDC_STATUS_MODEL);
    EXPECT_TRUE(seen);
    EXPECT_EQ(simulation.physicalModel.getAtomModels().getCollisionModel().getModel(), 2);
    setMacModel(processMac);

    seen = false;
    answerSettingsDialog<qelSimulationDlg>(
        "Simulation Settings", [](qelSimulationDlg& d) { settingstest::editCell(d.getList(), 1, "200"); },
        &seen);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SIMULATION, 0), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(simulation.simulationParameters.numberElectrons, 200u);
}

// The run's microscope takes only the beam energies the run takes: up to the top of its absorption
// data in the cell, and at OK no more channels than a spectrum holds.
TEST_F(RunControlTest, MicroscopeSettingsTakeTheRunsEnergyLimits) {
    smallRun(10);
    SolidSimulation& simulation = worker->simulation;
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceHenke);
    simulation.simulationParameters.energyChannelWidth_eV = 0.4;
    std::vector<std::string> boxes;
    bool seen = false;
    answerSettingsDialog<qelMicroscopeDlg>(
        "Microscope Settings",
        [&](qelMicroscopeDlg& d) {
            guitest::DialogAnswerer answerer;
            settingstest::editCell(d.getList(), 1, "30.5");
            settingstest::editCell(d.getList(), 1, "30");
            settingstest::pressButton(d.getWindow(), IDOK);
            for (const guitest::MessageBoxRecord& box : answerer.boxes()) boxes.push_back(box.text);
            settingstest::editCell(d.getList(), 1, "26");
        },
        &seen);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_MICROSCOPE, 0), 0);
    EXPECT_TRUE(seen);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Beam Energy must be in [0.001, 30]");
    EXPECT_EQ(boxes[1],
              "Beam Energy * 1000 / the channel width of 0.4 eV, the spectrum's channel count, must be in "
              "[1, 65536]");
    EXPECT_EQ(simulation.microscope.incidentEnergy_keV, 26.0);
    // What OK took, the run takes.
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 10u);
}

// The channel width that Simulation Settings takes is the one set-up takes, with the beam energy the
// microscope has now, not the one of the last run.
TEST_F(RunControlTest, SimulationSettingsTakeTheChannelWidthsOfTheCurrentBeamEnergy) {
    smallRun(10);
    SolidSimulation& simulation = worker->simulation;
    const MACSOURCE processMac = getMacModel();
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
    // The last run was at 20 keV: its spectrum's maximum stays there.
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(simulation.simulationParameters.getMaximumEnergy_keV(), 20.0);
    const struct {
        double energy_keV;
        const char* width_eV;
    } cases[] = {{40.0, "0.5"}, {40.0, "0.61"}, {10.0, "0.5"}, {10.0, "0.15"}, {0.5, "600"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.energy_keV) + " keV, " + c.width_eV + " eV");
        simulation.microscope.incidentEnergy_keV = c.energy_keV;
        simulation.simulationParameters.energyChannelWidth_eV = 5.0;
        std::vector<std::string> boxes;
        bool seen = false;
        answerSettingsDialog<qelSimulationDlg>(
            "Simulation Settings",
            [&](qelSimulationDlg& d) {
                guitest::DialogAnswerer answerer;
                settingstest::editCell(d.getList(), qelSimulationDlg::kRowChannelWidth, c.width_eV);
                for (const guitest::MessageBoxRecord& box : answerer.boxes()) boxes.push_back(box.text);
            },
            &seen);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_SIMULATION, 0), 0);
        ASSERT_TRUE(seen);
        const bool dialogAccepted = boxes.empty();
        EXPECT_EQ(simulation.simulationParameters.energyChannelWidth_eV,
                  dialogAccepted ? std::stod(c.width_eV) : 5.0);
        // What set-up says of the same width.
        simulation.simulationParameters.energyChannelWidth_eV = std::stod(c.width_eV);
        const SolidSimulation::SetupProblem problem = simulation.findSetupProblem();
        EXPECT_EQ(dialogAccepted, problem.cause.empty()) << problem.cause;
        if (!dialogAccepted) {
            EXPECT_NE(problem.cause.find("EnergyChannelWidth"), std::string::npos) << problem.cause;
            const ValueRange widths = SimulationParameters::channelWidthRange_eV(c.energy_keV);
            EXPECT_EQ(boxes[0], "eV per Channel (eV) must be in " + widths.text());
        }
    }
    setMacModel(processMac);
}

// The run's model takes only absorption data that reach the run's beam energy: OK does not accept a
// choice that Run would refuse.
TEST_F(RunControlTest, ModelSettingsTakeOnlyAbsorptionDataThatReachTheBeamEnergy) {
    smallRun(10);
    const MACSOURCE processMac = getMacModel();
    SolidSimulation& simulation = worker->simulation;
    simulation.physicalModel.setXRayMassAbsorptionCoefficientModel(kMacSourceChantler2005);
    simulation.microscope.incidentEnergy_keV = 40.0;
    std::vector<std::string> boxes;
    bool seen = false;
    answerSettingsDialog<qelModelDlg>(
        "Physical Model Settings",
        [&](qelModelDlg& d) {
            guitest::DialogAnswerer answerer;
            for (MACSOURCE refused : {kMacSourceHenke, kMacSourceHeinrichParameters}) {
                settingstest::pickChoice(d.getList(), qelModelDlg::kRowMac, refused);
                settingstest::pressButton(d.getWindow(), IDOK);
            }
            for (const guitest::MessageBoxRecord& box : answerer.boxes()) boxes.push_back(box.text);
            settingstest::pickChoice(d.getList(), qelModelDlg::kRowMac, kMacSourceHeinrichData);
        },
        &seen);
    clickStatus(IDC_STATUS_MODEL);
    EXPECT_TRUE(seen);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(
        boxes[0],
        "The beam energy of 40 keV is above 30 keV, the top of the Henke absorption table; choose other "
        "Mass Absorption Coefficients or a lower beam energy");
    EXPECT_EQ(boxes[1],
              "The beam energy of 40 keV is above 35.98 keV, the top of Heinrich's 1987 absorption "
              "parameterisation; choose other Mass Absorption Coefficients or a lower beam energy");
    EXPECT_EQ(simulation.physicalModel.getXRayMassAbsorptionCoefficientModel(), kMacSourceHeinrichData);
    // What OK took, the run takes.
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 10u);
    setMacModel(processMac);
}

TEST_F(RunControlTest, MicroscopeSettingsAfterAStopMakesContinueUnavailable) {
    smallRun(1000);
    runAndStopAt(2);
    ASSERT_TRUE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    bool seen = false;
    answerSettingsDialog<qelMicroscopeDlg>(
        "Microscope Settings", [](qelMicroscopeDlg&) {}, &seen);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(ID_SETTINGS_MICROSCOPE, 0), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
}

// Answers every settings dialog that opens, in whatever loop runs, until destroyed: the caption of
// each is recorded and `edit` runs on it before OK.
class SettingsAnswerer {
  public:
    explicit SettingsAnswerer(std::function<void(const std::string&, qelDialog&)> edit)
        : edit_(std::move(edit)) {
        active = this;
        timer_ = SetTimer(nullptr, 0, 50, tick);
    }
    ~SettingsAnswerer() {
        KillTimer(nullptr, timer_);
        active = nullptr;
    }
    std::vector<std::string> opened;

  private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        SettingsAnswerer* self = active;
        if (self == nullptr || self->busy_) return;
        for (const char* caption :
             {"Specimen Settings", "Microscope Settings", "Physical Model Settings", "Simulation Settings"}) {
            HWND window = FindWindowA(nullptr, caption);
            qelDialog* dialog = window != nullptr ? getDialogObject(window) : nullptr;
            if (dialog == nullptr || !IsWindowVisible(window)) continue;
            self->busy_ = true;
            self->opened.push_back(caption);
            self->edit_(caption, *dialog);
            settingstest::pressButton(window, IDOK);
            self->busy_ = false;
            return;
        }
    }
    static SettingsAnswerer* active;
    std::function<void(const std::string&, qelDialog&)> edit_;
    UINT_PTR timer_ = 0;
    bool busy_ = false;
};
SettingsAnswerer* SettingsAnswerer::active = nullptr;

TEST_F(RunControlTest, AnEmptySpecimenAsksForEachSettingsDialogThenRuns) {
    const std::string base = folder.base("asked");
    SettingsAnswerer answerer([&](const std::string& caption, qelDialog& dialog) {
        if (caption == "Specimen Settings") {
            auto& specimen = dynamic_cast<qelSpecimenDlg&>(dialog);
            specimen.getAvailableList().selectRow(28, false);
            SendMessageA(GetDlgItem(dialog.getWindow(), IDC_SPECIMEN_ADD_ELEMENTS), BM_CLICK, 0, 0);
        } else if (caption == "Simulation Settings") {
            auto& simulation = dynamic_cast<qelSimulationDlg&>(dialog);
            settingstest::editCell(simulation.getList(), 0, base.c_str());
            settingstest::editCell(simulation.getList(), 1, "20");
        }
    });
    main->runSpectrumSimulation();
    ASSERT_TRUE(guitest::pumpUntil([&] { return worker->everStarted; }, 30000));
    EXPECT_EQ(answerer.opened, (std::vector<std::string>{"Specimen Settings", "Microscope Settings",
                                                         "Physical Model Settings", "Simulation Settings"}));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(worker->simulation.getSimulatedElectronCount(), 20u);
    EXPECT_TRUE(worker->simulation.specimen.getRegion(0).hasElement(29));
    EXPECT_TRUE(std::filesystem::exists(base + "_ElectronResults.dat"));
}

}  // namespace
