// The status view, and runs started, stopped and continued through it, on a small simulation in this
// process.
#include <gtest/gtest.h>

#include "dialogs/RunControlTestSupport.h"

namespace {

using runcontroltest::RunControlTest;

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
        status->getStatisticsList()->editCell(c.row);
        EXPECT_TRUE(guitest::pumpPosted());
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

// A run of a few hours passes 2^32 collisions; the view shows the whole count, not its low 32 bits.
TEST_F(RunControlTest, CollisionNumberShowsCountsPast32Bits) {
    smallRun(10);
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    status->updateStatistics(true);
    const std::string small = cell(qelResultSimulDlg::kRowCollisions);
    EXPECT_EQ(small, std::to_string(worker->simulation.electronResults.collisionCount.load()));
    EXPECT_NE(small, "0");
    worker->simulation.electronResults.collisionCount = (std::uint64_t(1) << 32) + 5;
    status->updateStatistics(true);
    EXPECT_EQ(cell(qelResultSimulDlg::kRowCollisions), "4294967301");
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

// Read Simulation replaces the stopped run's settings: the status view shows the set read idle, as a
// program that has just read it does, and no figure of the stopped run. A run of that set that set-up
// refuses changes none of its figures.
TEST_F(RunControlTest, ReadingAnotherSetShowsItIdle) {
    smallRun(50);
    worker->simulation.simulationParameters.setBaseFilename(folder.base("other"));
    worker->simulation.writeSimulationFile(folder.base("other.sim"));
    smallRun(3000);
    runAndStopAt(20);
    ASSERT_NE(cell(qelResultSimulDlg::kRowElectronNumber), "0");
    ASSERT_NE(cell(qelResultSimulDlg::kRowCollisions), "0");
    ASSERT_GT(progressPosition(), 0);
    ASSERT_NE(cell(qelResultSimulDlg::kRowTotalVoxels), "0");

    {
        guitest::FileNameAnswers answers({folder.base("other.sim")});
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(main->readSimulationFile());
        ASSERT_TRUE(answerer.boxes().empty());
    }
    const int figures[] = {qelResultSimulDlg::kRowElapsedTime,     qelResultSimulDlg::kRowElectronNumber,
                           qelResultSimulDlg::kRowCollisions,      qelResultSimulDlg::kRowMaximumDepth,
                           qelResultSimulDlg::kRowEnergyDeposited, qelResultSimulDlg::kRowBseYield,
                           qelResultSimulDlg::kRowTotalVoxels,     qelResultSimulDlg::kRowMemoryLoadEnergy,
                           qelResultSimulDlg::kRowMemoryLoad3d};
    const std::vector<std::string> idle = {"00:00:00", "0", "0", "0", "0", "0", "0"};
    for (size_t i = 0; i < idle.size(); ++i) EXPECT_EQ(cell(figures[i]), idle[i]) << figures[i];
    EXPECT_EQ(progressPosition(), 0);
    EXPECT_FALSE(IsWindowEnabled(statusControl(IDC_STATUS_CONTINUE)));
    std::vector<std::string> shown;
    for (int row : figures) shown.push_back(cell(row));

    worker->simulation.microscope.incidentEnergy_keV = 1000.5;
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    EXPECT_TRUE(guitest::pumpPosted());
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(cell(figures[i]), shown[i]) << figures[i];
    EXPECT_EQ(progressPosition(), 0);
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
    // Each OK changes one setting of its dialog's: an OK that changes nothing keeps the stop.
    struct Case {
        const char* name;
        std::function<void()> forget;
    };
    const Case cases[] = {
        {"Specimen OK",
         [&] {
             openSpecimenSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation& s) {
                 Region& region = s.specimen.getRegion(0);
                 region.setUserDensity_g_cm3(region.getUserDensity_g_cm3() + 1.0);
                 return true;
             };
             EXPECT_TRUE(main->getUserSpecimen());
         }},
        {"Microscope OK",
         [&] {
             openMicroscopeSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation& s) {
                 s.microscope.detector.noise_eV += 1.0;
                 return true;
             };
             EXPECT_TRUE(main->getUserMicroscope());
         }},
        {"Model OK",
         [&] {
             openModelSettings = [](HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation& s) {
                 ModelChoice& collision =
                     s.physicalModel.getAtomModels().getCollisionModel().getModelChoice();
                 collision.setModel(collision.getModel() == 2 ? 1 : 2);
                 return true;
             };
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
    {
        workertest::WorkerHold hold(*worker, 39);
        main->runSpectrumSimulation();
        ASSERT_TRUE(hold.waitUntilHeld());
        clickStatus(IDC_STATUS_STOP);
    }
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
    EXPECT_TRUE(guitest::pumpPosted());
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    EXPECT_EQ(answerer.boxes()[0].text,
              "Couldn't setup simulation configuration:\nbeam.mic: BeamEnergy must be in [0.001, 1000], not "
              "1000.5");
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
        // More than a second, in which the idle window's clock goes on, the run's time does not: time
        // passing is what is shown, and a late machine only lets more of it pass.
        guitest::pumpFor(1100);
        // A refresh hands the finished scan's last run to the spectrum view.
        ASSERT_TRUE(guitest::pumpUntil([&] { return spectrum->isBound(); }));

        worker->simulation.microscope.incidentEnergy_keV = 1000.5;
        guitest::DialogAnswerer answerer;
        (main->*refused.run)();
        EXPECT_TRUE(guitest::pumpPosted());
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
        EXPECT_TRUE(guitest::pumpPosted());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
        EXPECT_EQ(answerer.boxes()[0].text, "Couldn't setup simulation configuration:\nthe base name " +
                                                base + " is in use by another run (process " +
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

// A lock that its holder left when it ended (killed) is taken over: the run goes on, the temporary
// that the holder left is removed, and the lock goes at the run's end.
TEST_F(RunControlTest, ALockLeftByAnEndedRunIsTakenOver) {
    smallRun(10);
    const std::string base = folder.base("run");
    const std::string temporary = folder.base("quillon-999999999-0badcafe-2.tmp");
    writeTextFile(base + ".lock", "999999999\n0badcafe\n");
    writeTextFile(temporary, "cut");
    guitest::DialogAnswerer answerer;
    main->runSpectrumSimulation();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_TRUE(worker->everStarted);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_FALSE(std::filesystem::exists(base + ".lock"));
}

TEST_F(RunControlTest, HugeRunAsksAndCancelStartsNothing) {
    smallRun(100);
    SimulationParameters& p = worker->simulation.simulationParameters;
    p.numberLayersX = p.numberLayersY = p.numberLayersZ = 100000;
    guitest::DialogAnswerer answerer(IDCANCEL);
    main->runSpectrumSimulation();
    EXPECT_TRUE(guitest::pumpPosted());
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[0].caption, "3D Memory Warning");
    EXPECT_EQ(answerer.boxes()[1].caption, "3D Memory Overload");
    EXPECT_EQ(answerer.boxes()[1].text, "Operation cancelled");
    EXPECT_FALSE(worker->everStarted);
    EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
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
    ASSERT_TRUE(guitest::pumpUntil([] { return quillonDialogObject == nullptr; }));
    EXPECT_EQ(simulationThreadObject, nullptr);
    EXPECT_EQ(guitest::takeQuitCode(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(written));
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

}  // namespace
