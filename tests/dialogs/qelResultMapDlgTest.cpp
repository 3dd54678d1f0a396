// The map view in the main window: its controls, the parameter list, the beam-position scan run
// through the worker on a small copper film (order, progress, Stop, restoration of the run's
// settings), and the images, line scans and exports of a complete scan.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultSimulDlg.h"
#include "dialogs/qelSpecimenDlg.h"
#include "dialogs/resource.h"
#include "framework/GuiTestSupport.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "options/RunLock.h"
#include "results/Specimen.h"
#include "viewlogic/MapResults.h"

namespace {

bool folderIsEmpty(const std::string& path) {
    return std::filesystem::is_empty(path);
}

class MapViewTest : public mainwindowtest::MainWindowFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        view = dynamic_cast<qelResultMapDlg*>(mapViewObject);
        ASSERT_NE(view, nullptr);
        status = dynamic_cast<qelResultSimulDlg*>(statusViewObject);
        ASSERT_NE(status, nullptr);
    }

    // The small film with `electrons` per position, the specimen handed to the view, and a grid of
    // nX x nY positions from -500 to 500 nm on both axes; the beam elsewhere, to see it come back.
    void prepare(std::uint32_t electrons, int nX, int nY) {
        workertest::setUpSmallRun(worker->simulation, electrons, folder.base("run"));
        worker->simulation.microscope.beamPosition.x = 123.0;
        worker->simulation.microscope.beamPosition.y = -45.0;
        SendMessageA(view->getWindow(), kViewRefresh, 0, 0);
        MapParameters& grid = view->getResults().parameters;
        grid.xStart_A = grid.yStart_A = -5000.0;
        grid.xEnd_A = grid.yEnd_A = 5000.0;
        grid.numberPositionsX = nX;
        grid.numberPositionsY = nY;
        view->fillParameterList();
    }

    // Runs the scan to its end; the grid position of every run that the scan took in, in order.
    std::vector<std::pair<int, int>> runScan() {
        RecordingScan recorder(view->getResults());
        main->setScan(QuillonDialog::kMapScan, &recorder, view);
        click(IDC_MAP_RUN);
        EXPECT_TRUE(guitest::pumpUntil([&] { return isIdle(); }));
        main->setScan(QuillonDialog::kMapScan, &view->getResults(), view);
        EXPECT_EQ(recorder.baseNameFree, 0) << "another run could take the scan's base name";
        return recorder.order;
    }

    // The view's scan, noting the beam's grid position whenever a run of the scan has finished.
    struct RecordingScan : SimulationScan {
        explicit RecordingScan(MapResults& store) : results(store) {}
        bool beginScan(SolidSimulation& simulation, unsigned char& eds) override {
            return results.beginScan(simulation, eds);
        }
        ScanStep advanceScan(SolidSimulation& simulation, unsigned char& eds) override {
            if (results.isScanning() && !results.isScanComplete()) {
                int ix = 0, iy = 0;
                results.getBeamIndexes(simulation, ix, iy);
                order.emplace_back(ix, iy);
            }
            // Between the runs of the scan its base name stays held: another run is refused.
            RunLock other;
            if (other.acquire(simulation.simulationParameters.getBaseFilename()).ok()) ++baseNameFree;
            return results.advanceScan(simulation, eds);
        }
        void stopScan() override { results.stopScan(); }
        void endScan(SolidSimulation& simulation, unsigned char& eds) override {
            results.endScan(simulation, eds);
        }
        bool getProgress(const SolidSimulation& simulation, ScanProgress& progress) const override {
            return results.getProgress(simulation, progress);
        }
        MapResults& results;
        std::vector<std::pair<int, int>> order;
        int baseNameFree = 0;
    };

    bool isIdle() const {
        return worker->finished && !main->isMapSimulation() && statusText() == "Idle" &&
               IsWindowEnabled(GetDlgItem(main->getWindow(), IDC_NEXT_VIEW));
    }
    std::string statusText() const {
        char text[256] = {};
        HWND bar = FindWindowExA(main->getWindow(), nullptr, STATUSCLASSNAMEA, nullptr);
        SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
        return text;
    }
    bool menuEnabled(int id) const {
        return (GetMenuState(GetMenu(main->getWindow()), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    HWND control(int id) const { return GetDlgItem(view->getWindow(), id); }
    std::string caption(int id) const { return guitest::windowText(control(id)); }
    void click(int id) { SendMessageA(control(id), BM_CLICK, 0, 0); }
    void select(int listId, int index) {
        SendMessageA(control(listId), LB_SETCURSEL, index, 0);
        SendMessageA(view->getWindow(), WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(control(listId)));
    }
    void scroll(int barId, int code) {
        SendMessageA(view->getWindow(), WM_HSCROLL, MAKEWPARAM(code, 0),
                     reinterpret_cast<LPARAM>(control(barId)));
    }
    std::vector<std::string> listTexts(int listId) const {
        std::vector<std::string> texts;
        const int n = static_cast<int>(SendMessageA(control(listId), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[128] = {};
            SendMessageA(control(listId), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            texts.emplace_back(text);
        }
        return texts;
    }
    int selection(int listId) const {
        return static_cast<int>(SendMessageA(control(listId), LB_GETCURSEL, 0, 0));
    }
    // Edits a value of the parameter list as a user would: the map view slid in (the main window keeps
    // the keyboard out of a view that does not show), a click on the cell, the text, Enter.
    void editCell(int row, const char* text) {
        while (main->getCurrentView() != QuillonDialog::kMapView) main->slideView(+1);
        settingstest::editCell(view->getParameterList(), row, text);
        EXPECT_TRUE(guitest::pumpPosted());
    }
    std::string cellText(int row) { return view->getParameterList().getCellText(row, 1); }
    std::string imageBlock(int row, int kind) {
        std::ostringstream out;
        view->getResults().writeImageText(out, row, kind);
        return out.str();
    }
    std::string imageWindowTitle() const {
        qelBitmapDlgX* image = view->getImageWindow();
        return image != nullptr ? guitest::windowText(image->getWindow()) : std::string();
    }
    int specimenRow(int k) const { return view->getResults().getElementCount() + k; }

    const workertest::Folder folder{"map_view"};
    qelResultMapDlg* view = nullptr;
    qelResultSimulDlg* status = nullptr;
};

TEST_F(MapViewTest, ResourceStylesTheViewNeeds) {
    struct Case {
        int id;
        LONG style;
        bool visible;
    };
    const Case cases[] = {
        {IDC_MAP_ELEMENTS, LBS_NOTIFY, true},
        {IDC_MAP_KINDS, LBS_NOTIFY, true},
        {IDC_MAP_PARAMETERS, LVS_REPORT | LVS_EDITLABELS, true},
        {IDC_MAP_FULL_SPECTRA, WS_GROUP, false},
        {IDC_MAP_BACKGROUND, 0, false},
        {IDC_MAP_EDS_SPECTRA, 0, false},
        {IDC_MAP_VIEW_BITMAP, WS_GROUP, true},
        {IDC_MAP_SCAN_IN_X, WS_GROUP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const LONG style = GetWindowLongA(control(c.id), GWL_STYLE);
        EXPECT_EQ(style & c.style, c.style);
        EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible);
    }
    EXPECT_FALSE(IsWindowEnabled(control(IDC_MAP_EDS_SPECTRA)));
    EXPECT_TRUE(IsWindowEnabled(control(IDC_MAP_RUN)));
    // Cancel addressed to the view does not destroy it.
    SendMessageA(view->getWindow(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindow(view->getWindow()));
    EXPECT_EQ(mapViewObject, view);
}

TEST_F(MapViewTest, StartsWithTheDefaultGridAndTheListsOfRowsAndKinds) {
    qelListView& list = view->getParameterList();
    ASSERT_EQ(list.getRowCount(), qelResultMapDlg::kRowCount);
    EXPECT_STREQ(list.getCellText(0, 0), "Beam Position X Start (nm)");
    EXPECT_STREQ(list.getCellText(6, 0), "Electron Number");
    EXPECT_EQ(cellText(qelResultMapDlg::kRowXStart), "-1500");
    EXPECT_EQ(cellText(qelResultMapDlg::kRowXEnd), "1500");
    EXPECT_EQ(cellText(qelResultMapDlg::kRowXCount), "16");
    EXPECT_EQ(cellText(qelResultMapDlg::kRowYStart), "-1500");
    EXPECT_EQ(cellText(qelResultMapDlg::kRowYCount), "16");
    EXPECT_DOUBLE_EQ(view->getResults().parameters.getStepPositionX_A(), 2000.0);

    const std::vector<std::string> kinds = listTexts(IDC_MAP_KINDS);
    ASSERT_EQ(kinds.size(), 32u);
    EXPECT_EQ(kinds[0], "Line Ka1 emi");
    EXPECT_EQ(kinds[9], "Lines Ka Sum Emi");
    EXPECT_EQ(kinds[13], "Line Ka1 gen");
    EXPECT_EQ(kinds[25], "Lines Total Gen");
    EXPECT_EQ(kinds[26], "Shell K");
    EXPECT_EQ(kinds[31], "Shells Total");
    EXPECT_EQ(selection(IDC_MAP_KINDS), 0);

    // Nothing to show before a scan: no picture, no caption change.
    view->showMapDisplay();
    EXPECT_EQ(view->getImageWindow(), nullptr);
    view->updatePositionCaption(IDC_MAP_X_BAR, 0);
    EXPECT_EQ(caption(IDC_MAP_X_POSITION), "X Position");
    click(IDC_MAP_VIEW_LINE_SCAN);
    scroll(IDC_MAP_X_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getImageWindow(), nullptr);
    EXPECT_EQ(caption(IDC_MAP_X_POSITION), "X Position");
}

TEST_F(MapViewTest, RefreshWithoutAtomsLeavesTheSpecimenRowsAndSlidingInSelectsTheFirstRow) {
    prepare(5, 2, 2);
    std::vector<std::string> rows = listTexts(IDC_MAP_ELEMENTS);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "Copper");
    EXPECT_EQ(rows[1], "* Specimen");
    EXPECT_EQ(rows[7], "* DF + HAADF - BF");

    Specimen empty;
    worker->simulation.specimen.copy(empty);
    SendMessageA(view->getWindow(), kViewRefresh, 0, 0);
    rows = listTexts(IDC_MAP_ELEMENTS);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], "* Specimen");
    EXPECT_EQ(view->getResults().getElementCount(), 0);

    select(IDC_MAP_ELEMENTS, 4);
    EXPECT_EQ(view->getRow(), 4);
    while (main->getCurrentView() != QuillonDialog::kMapView) main->slideView(+1);
    EXPECT_EQ(selection(IDC_MAP_ELEMENTS), 0);
    EXPECT_EQ(view->getRow(), 0);
}

TEST_F(MapViewTest, ParameterListRefusesValuesOutsideTheirRanges) {
    workertest::setUpSmallRun(worker->simulation, 5, folder.base("run"));
    // A film 2 um wide on X and Y.
    stcBox* box = worker->simulation.specimen.getRegion(0).getVolume().getBox();
    box->min = {-10000.0, -10000.0, 0.0};
    box->max = {10000.0, 10000.0, 500.0};
    view->fillParameterList();
    struct Case {
        int row;
        const char* text;
        const char* caption;
        const char* boxText;
    };
    const Case refused[] = {
        {qelResultMapDlg::kRowElectrons, "0", "Electron Number Error",
         "Electron Number must be in [1, 4294967295] electrons"},
        {qelResultMapDlg::kRowXStart, "1500", "Beam Position X Start (nm) Error",
         "Beam Position X Start (nm) must be in [-1000"},
        {qelResultMapDlg::kRowYEnd, "-1000.5", "Beam Position Y End (nm) Error",
         "Beam Position Y End (nm) must be in [-1000"},
        {qelResultMapDlg::kRowXCount, "0", "Beam Position X Step Error",
         "Beam Position X Step must be in [1, 1000000] positions"},
        // Only a whole finite number is a position, though 0 lies inside the range.
        {qelResultMapDlg::kRowXStart, "abc", "Beam Position X Start (nm) Error",
         "Beam Position X Start (nm) \"abc\" is not a number; it must be a number in [-1000"},
        {qelResultMapDlg::kRowXStart, "", "Beam Position X Start (nm) Error",
         "Beam Position X Start (nm) \"\" is not a number; it must be a number in [-1000"},
        {qelResultMapDlg::kRowYEnd, "nan", "Beam Position Y End (nm) Error",
         "Beam Position Y End (nm) \"nan\" is not a number; it must be a number in [-1000"},
        {qelResultMapDlg::kRowYEnd, "1e999", "Beam Position Y End (nm) Error",
         "Beam Position Y End (nm) \"1e999\" is not a number; it must be a number in [-1000"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        const std::string before = cellText(c.row);
        guitest::DialogAnswerer answerer;
        editCell(c.row, c.text);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, c.caption);
        EXPECT_EQ(answerer.boxes()[0].text.rfind(c.boxText, 0), 0u) << answerer.boxes()[0].text;
        EXPECT_EQ(cellText(c.row), before);
    }
    EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons.load(), 5u);
    EXPECT_EQ(view->getResults().parameters.xStart_A, -15000.0);

    guitest::DialogAnswerer answerer;
    editCell(qelResultMapDlg::kRowXStart, "-250.5");
    editCell(qelResultMapDlg::kRowElectrons, "20");
    editCell(qelResultMapDlg::kRowYCount, "3");
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_DOUBLE_EQ(view->getResults().parameters.xStart_A, -2505.0);
    EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons.load(), 20u);
    EXPECT_EQ(view->getResults().parameters.numberPositionsY, 3);
    EXPECT_EQ(cellText(qelResultMapDlg::kRowXStart), "-250.5");
}

// The map view's electron count is the run's request: after a stopped spectrum run, Continue runs to
// the count typed there, as after "Simulation Settings".
TEST_F(MapViewTest, TheElectronCountAfterAStoppedRunIsWhatContinueRunsTo) {
    prepare(3000, 1, 1);
    main->setElectronsPerTimeSlice(1);
    {
        workertest::WorkerHold hold(*worker, 1);
        main->runSpectrumSimulation();
        ASSERT_TRUE(hold.waitUntilHeld());
        SendMessageA(GetDlgItem(status->getWindow(), IDC_STATUS_STOP), BM_CLICK, 0, 0);
    }
    ASSERT_TRUE(guitest::pumpUntil(
        [&] { return worker->finished && IsWindowEnabled(GetDlgItem(main->getWindow(), IDC_NEXT_VIEW)); }));
    ASSERT_EQ(worker->rememberedElectronTotal, 3000u) << "the run ended before Stop";

    editCell(qelResultMapDlg::kRowElectrons, "5000");
    EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons.load(), 5000u);
    EXPECT_EQ(worker->rememberedElectronTotal, 5000u);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(status->getWindow(), IDC_STATUS_CONTINUE)));
    // A count no more than what was simulated leaves nothing to continue.
    editCell(qelResultMapDlg::kRowElectrons, "1");
    EXPECT_EQ(worker->rememberedElectronTotal, 0u);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(status->getWindow(), IDC_STATUS_CONTINUE)));
}

TEST_F(MapViewTest, ScanRunsTheGridInOrderAndGivesTheRunsSettingsBack) {
    prepare(5, 3, 2);
    const std::vector<std::pair<int, int>> order = runScan();
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    EXPECT_EQ(order, expected);
    const MapResults& results = view->getResults();
    EXPECT_TRUE(results.isScanComplete());
    EXPECT_FALSE(results.isScanning());

    // The run's settings are back, and no result file was written during the scan.
    EXPECT_DOUBLE_EQ(worker->simulation.microscope.beamPosition.x, 123.0);
    EXPECT_DOUBLE_EQ(worker->simulation.microscope.beamPosition.y, -45.0);
    EXPECT_TRUE(worker->simulation.writeResultsEnabled);
    EXPECT_EQ(worker->computeEdsSpectra, 1);
    EXPECT_TRUE(folderIsEmpty(folder.path));

    // The main window is idle on the map view, with its commands back.
    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kMapView);
    EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main->getWindow(), IDC_PREVIOUS_VIEW)));
    // One progress bar over the six runs of one slice each, full at the end.
    HWND bar = GetDlgItem(status->getWindow(), IDC_STATUS_PROGRESS);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 6);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 6);

    // Every cell holds its position's run: the last run's bright field is cell (2, 1).
    const stcMtxQD& brightField = results.getSpecimenMap(MapResults::kBrightField);
    ASSERT_EQ(brightField.rows(), 3);
    ASSERT_EQ(brightField.cols(), 2);
    EXPECT_DOUBLE_EQ(
        brightField[2][1],
        worker->simulation.specimen.getTransmissionMap(Specimen::kBrightFieldMap).getSum(-1, -1));
    const stcMtxQD& maximum = results.getSpecimenMap(MapResults::kMaximumIntensity);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_GT(maximum[i][j], 0.0) << i << ", " << j;

    // The element list names the film's element; its image is the grid's size.
    const std::vector<std::string> rows = listTexts(IDC_MAP_ELEMENTS);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "Copper");
    view->showMapDisplay();
    EXPECT_EQ(view->getDisplayTitle(), "Copper Intensity Line Ka1 Emi");
    EXPECT_EQ(imageWindowTitle(), "Copper Intensity Line Ka1 Emi");
    EXPECT_EQ(view->getShownImage().rows(), 3);
    EXPECT_EQ(view->getShownImage().cols(), 2);
    EXPECT_EQ(caption(IDC_MAP_X_POSITION), "X=-5.000e+02 nm");

    // A later spectrum run writes its result files again, at the saved beam position.
    main->runSpectrumSimulation();
    ASSERT_TRUE(guitest::pumpUntil([&] { return isIdle(); }));
    EXPECT_FALSE(folderIsEmpty(folder.path));
    EXPECT_DOUBLE_EQ(worker->simulation.microscope.beamPosition.x, 123.0);
}

// A scan whose first run the set-up refuses ends there: no finish will come to end it, so the
// writing of result files, the beam and the flags are the user's again at once, and a spectrum run
// afterwards writes its files.
TEST_F(MapViewTest, AScanWhoseFirstRunIsRefusedGivesEverythingBack) {
    prepare(5, 3, 2);
    SolidSimulation& simulation = worker->simulation;
    const double energy_keV = simulation.microscope.incidentEnergy_keV;
    simulation.microscope.incidentEnergy_keV = 1000.5;
    {
        guitest::DialogAnswerer answerer;
        click(IDC_MAP_RUN);
        EXPECT_TRUE(guitest::pumpPosted());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Setup Error");
    }
    EXPECT_FALSE(main->isMapSimulation());
    EXPECT_FALSE(view->getResults().isScanning());
    EXPECT_TRUE(simulation.writeResultsEnabled);
    EXPECT_EQ(worker->computeEdsSpectra, 1);
    EXPECT_FALSE(simulation.trajectoryPointBuffer.isEnabled());
    EXPECT_DOUBLE_EQ(simulation.microscope.beamPosition.x, 123.0);
    EXPECT_DOUBLE_EQ(simulation.microscope.beamPosition.y, -45.0);
    EXPECT_TRUE(IsWindowEnabled(control(IDC_MAP_RUN)));

    simulation.microscope.incidentEnergy_keV = energy_keV;
    main->runSpectrumSimulation();
    ASSERT_TRUE(guitest::pumpUntil([&] { return isIdle(); }));
    EXPECT_TRUE(std::filesystem::exists(folder.base("run") + "_ElectronResults.dat"));
}

TEST_F(MapViewTest, SinglePositionGridRunsOnceAtTheStart) {
    prepare(5, 1, 1);
    const std::vector<std::pair<int, int>> order = runScan();
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}}));
    const MapResults& results = view->getResults();
    EXPECT_TRUE(results.isScanComplete());
    EXPECT_GT(results.getSpecimenMap(MapResults::kMaximumIntensity)[0][0], 0.0);
    // A line scan in X has its one point at X start.
    click(IDC_MAP_VIEW_LINE_SCAN);
    click(IDC_MAP_SCAN_IN_X);
    stcVec<> positions;
    results.getLineScanPositions(positions, MapResults::kScanInX);
    ASSERT_EQ(positions.length(), 1);
    EXPECT_DOUBLE_EQ(positions[0], -500.0);
    EXPECT_EQ(view->getDisplayTitle().rfind("Copper Intensity Line Ka1 Scan at Y = ", 0), 0u);
}

TEST_F(MapViewTest, StopDuringTheSecondPositionEndsTheScanWithTheFirstCell) {
    prepare(3000, 3, 2);
    main->setElectronsPerTimeSlice(1);
    const MapResults& results = view->getResults();
    // The grid position of every run, taken with its start message: however busy the machine, no run
    // goes unseen, and the second position is known from its start, not from a poll of the worker.
    std::vector<std::pair<int, int>> started;
    workertest::RunStartRecorder starts([&] {
        int ix = 0, iy = 0;
        results.getBeamIndexes(worker->simulation, ix, iy);
        started.emplace_back(ix, iy);
    });
    {
        // The second run is held before its third electron until Stop has been taken.
        workertest::WorkerHold hold(*worker, 2, 2);
        click(IDC_MAP_RUN);
        ASSERT_TRUE(hold.waitUntilHeld());
        ASSERT_TRUE(guitest::pumpUntil([&] { return started.size() == 2; }));
        ASSERT_EQ(started[1], std::make_pair(1, 0));
        // The status view shows where the scan is.
        ASSERT_TRUE(guitest::pumpUntil([&] {
            const std::string text =
                status->getStatisticsList()->getCellText(qelResultSimulDlg::kRowElectronNumber, 1);
            return text.find("   (2/3, 1/2)") != std::string::npos;
        }));
        SendMessageA(GetDlgItem(status->getWindow(), IDC_STATUS_STOP), BM_CLICK, 0, 0);
        // Stopped, the scan is complete at once, but the run in flight still owns the settings.
        EXPECT_TRUE(results.isScanComplete());
    }
    ASSERT_TRUE(guitest::pumpUntil([&] { return isIdle(); }));

    EXPECT_EQ(main->getCurrentView(), QuillonDialog::kMapView);
    EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
    EXPECT_TRUE(menuEnabled(ID_SETTINGS_SPECIMEN));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main->getWindow(), IDC_NEXT_VIEW)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(status->getWindow(), IDC_STATUS_SPECIMEN)));
    // A stopped position is no run to continue; the next scan asks for a position's electrons again.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(status->getWindow(), IDC_STATUS_CONTINUE)));
    EXPECT_EQ(worker->simulation.simulationParameters.numberElectrons.load(), 3000u);
    EXPECT_FALSE(results.isScanning());
    EXPECT_DOUBLE_EQ(worker->simulation.microscope.beamPosition.x, 123.0);
    EXPECT_TRUE(worker->simulation.writeResultsEnabled);
    EXPECT_TRUE(folderIsEmpty(folder.path));
    // No third position started after the Stop.
    EXPECT_EQ(started, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    // The bar shows the share of the scan's slices that were simulated: one run and a part of the next.
    HWND bar = GetDlgItem(status->getWindow(), IDC_STATUS_PROGRESS);
    const LRESULT range = SendMessageA(bar, PBM_GETRANGE, FALSE, 0);
    EXPECT_EQ(range, 6 * 3000);
    EXPECT_GT(SendMessageA(bar, PBM_GETPOS, 0, 0), 3000);
    EXPECT_LT(SendMessageA(bar, PBM_GETPOS, 0, 0), 2 * 3000);

    const stcMtxQD& maximum = results.getSpecimenMap(MapResults::kMaximumIntensity);
    EXPECT_GT(maximum[0][0], 0.0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            if (i != 0 || j != 0) {
                EXPECT_EQ(maximum[i][j], 0.0) << i << ", " << j;
            }
        }
    }
    select(IDC_MAP_ELEMENTS, specimenRow(0));
    EXPECT_EQ(imageWindowTitle(), "Specimen Maximum Intensity Image");
}

// Stop, clicked at any moment of a scan of short runs, ends the scan: between two runs too, when the
// next would have started at the finish of the one in flight. The moments are after each worker
// message that the main window has handled, over a scan of two positions of 5 electrons each: the
// first, the second..., until a scan ends before the moment (a scan has as many time-slice messages as
// the window took, fewer the later it takes them). Stop is grey only once the scan's last run has its
// electrons; the scan then completes.
TEST_F(MapViewTest, StopClickedAtAnyMomentEndsTheScan) {
    prepare(5, 2, 1);
    main->setElectronsPerTimeSlice(1);
    MapResults& results = view->getResults();
    const HWND stop = GetDlgItem(status->getWindow(), IDC_STATUS_STOP);
    const std::vector<std::pair<int, int>> grid = {{0, 0}, {1, 0}};
    const auto firstOf = [&](size_t count) {
        return std::vector<std::pair<int, int>>(grid.begin(), grid.begin() + static_cast<long>(count));
    };
    int handled = 0;
    std::vector<std::pair<int, int>> started;
    workertest::WorkerMessageHook hook([&](UINT message) {
        ++handled;
        if (message != kSimulationStarted) return;
        int ix = 0, iy = 0;
        results.getBeamIndexes(worker->simulation, ix, iy);
        started.emplace_back(ix, iy);
    });
    const auto takenCells = [&] {
        const stcMtxQD& maximum = results.getSpecimenMap(MapResults::kMaximumIntensity);
        std::vector<std::pair<int, int>> cells;
        for (const std::pair<int, int>& cell : grid)
            if (maximum[cell.first][cell.second] != 0.0) cells.push_back(cell);
        return cells;
    };
    click(IDC_MAP_RUN);
    ASSERT_TRUE(guitest::pumpUntil([&] { return isIdle(); }));
    ASSERT_EQ(started, grid);

    for (int moment = 1;; ++moment) {
        SCOPED_TRACE("after worker message " + std::to_string(moment));
        // Two runs of a start, five slices and six messages after them at most.
        ASSERT_LE(moment, 2 * (1 + 5 + 6));
        handled = 0;
        started.clear();
        click(IDC_MAP_RUN);
        ASSERT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return handled >= moment || isIdle(); }));
        if (isIdle()) {
            // This scan's messages were fewer: every moment before has been tried. It ran whole.
            EXPECT_EQ(started, grid);
            EXPECT_EQ(takenCells(), grid);
            break;
        }
        const std::uint32_t electrons = worker->simulation.getSimulatedElectronCount();
        // The beam is where the run in flight simulates (its start may still be queued).
        std::pair<int, int> inFlight;
        results.getBeamIndexes(worker->simulation, inFlight.first, inFlight.second);
        const size_t runs =
            static_cast<size_t>(std::find(grid.begin(), grid.end(), inFlight) - grid.begin()) + 1;
        // A click on a grey button does nothing (under Wine BM_CLICK would still make it send its command).
        const bool stopOffered = IsWindowEnabled(stop) != FALSE;
        if (stopOffered) SendMessageA(stop, BM_CLICK, 0, 0);
        ASSERT_TRUE(guitest::pumpUntil([&] { return isIdle(); }));

        EXPECT_TRUE(results.isScanComplete());
        EXPECT_FALSE(results.isScanning());
        EXPECT_DOUBLE_EQ(worker->simulation.microscope.beamPosition.x, 123.0);
        EXPECT_TRUE(worker->simulation.writeResultsEnabled);
        EXPECT_EQ(worker->rememberedElectronTotal, 0u);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(status->getWindow(), IDC_STATUS_CONTINUE)));
        EXPECT_FALSE(IsWindowEnabled(stop));
        // No run started after the run in flight.
        EXPECT_EQ(started, firstOf(runs));
        if (stopOffered) {
            // The run in flight is not taken: the maps hold the runs before it.
            EXPECT_EQ(takenCells(), firstOf(runs - 1));
        } else {
            // Only the scan's last run past its electrons: the scan completes.
            EXPECT_EQ(runs, grid.size());
            EXPECT_EQ(electrons, 5u);
            EXPECT_EQ(takenCells(), grid);
        }
    }
    EXPECT_TRUE(folderIsEmpty(folder.path));
}

TEST_F(MapViewTest, ScanTooLargeForTheMachineAsksFirst) {
    prepare(5, 1, 1);
    view->getResults().parameters.numberPositionsX = 1000000;
    view->getResults().parameters.numberPositionsY = 1000000;
    guitest::DialogAnswerer answerer(IDCANCEL);
    click(IDC_MAP_RUN);
    EXPECT_TRUE(guitest::pumpPosted());
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[0].caption, "3D Memory Warning");
    EXPECT_EQ(answerer.boxes()[1].text, "Operation cancelled");
    EXPECT_FALSE(main->isMapSimulation());
    EXPECT_FALSE(view->getResults().isScanning());
    EXPECT_FALSE(worker->everStarted);
    EXPECT_TRUE(menuEnabled(ID_FILE_READ_SIMULATION));
}

TEST_F(MapViewTest, LineScanPointsLieAtTheirScanPositions) {
    // Four positions along X: -500, -166.7, 166.7 and 500 nm.
    prepare(5, 4, 1);
    runScan();
    ASSERT_TRUE(view->getResults().isScanComplete());
    stcMtxQD& ratios = view->getResults().getSpecimenMap(MapResults::kBackscatteredRatio);
    for (int i = 0; i < 4; ++i) ratios[i][0] = 1.0 + i;
    click(IDC_MAP_VIEW_LINE_SCAN);
    click(IDC_MAP_SCAN_IN_X);
    select(IDC_MAP_ELEMENTS, specimenRow(1));
    ASSERT_EQ(view->getDisplayTitle().rfind("Backscattered Ratios Scan at", 0), 0u);

    // The markers are the only black pixels: each one's column against its position on the axis,
    // which spans the scan from the left to the right edge of the plot area.
    const qelBitmap& picture = view->bitmap;
    const std::vector<std::uint32_t> pixels = guitest::bitmapPixels(picture);
    const int width = picture.getWidth();
    ASSERT_GT(width, 2 * view->marginX);
    std::vector<int> blackColumns;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < picture.getHeight(); ++y)
            if (pixels[static_cast<size_t>(y) * width + x] == 0) {
                blackColumns.push_back(x);
                break;
            }
    const double plotWidth = width - 2 * view->marginX;
    for (double position_nm : {-500.0, -500.0 / 3.0, 500.0 / 3.0, 500.0}) {
        const int expected =
            view->marginX + static_cast<int>(std::lround((position_nm + 500.0) / 1000.0 * plotWidth));
        const bool marked = std::any_of(blackColumns.begin(), blackColumns.end(),
                                        [&](int x) { return std::abs(x - expected) <= 1; });
        EXPECT_TRUE(marked) << "no marker at " << position_nm << " nm (column " << expected << ")";
    }
    // Nothing is drawn away from the four positions (a marker is 8 pixels wide).
    for (int x : blackColumns) {
        const double position_nm = (x - view->marginX) / plotWidth * 1000.0 - 500.0;
        const double nearest =
            std::min({std::fabs(position_nm + 500.0), std::fabs(position_nm + 500.0 / 3.0),
                      std::fabs(position_nm - 500.0 / 3.0), std::fabs(position_nm - 500.0)});
        EXPECT_LE(nearest / 1000.0 * plotWidth, 5.0) << "column " << x;
    }
}

TEST_F(MapViewTest, TheElementListScrollsToItsLongestName) {
    HWND list = control(IDC_MAP_ELEMENTS);
    const std::string longest = "* High Angle Annular Dark Field";
    const std::vector<std::string> names = listTexts(IDC_MAP_ELEMENTS);
    ASSERT_NE(std::find(names.begin(), names.end(), longest), names.end());
    HDC context = GetDC(list);
    HGDIOBJ previous = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32A(context, longest.c_str(), static_cast<int>(longest.size()), &extent);
    SelectObject(context, previous);
    ReleaseDC(list, context);
    EXPECT_GE(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), extent.cx);
}

TEST_F(MapViewTest, KindListShowsTheKindDrawnAfterARefresh) {
    prepare(5, 1, 1);
    select(IDC_MAP_KINDS, 2);  // "Line Kb1 emi"
    EXPECT_EQ(view->getKind(), 2);
    SendMessageA(view->getWindow(), kViewRefresh, 0, 0);
    EXPECT_EQ(view->getKind(), 0);
    EXPECT_EQ(selection(IDC_MAP_KINDS), view->getKind());
    runScan();
    ASSERT_TRUE(view->getResults().isScanComplete());
    select(IDC_MAP_ELEMENTS, 0);
    EXPECT_EQ(imageWindowTitle(), "Copper Intensity Line Ka1 Emi");
    EXPECT_EQ(listTexts(IDC_MAP_KINDS)[selection(IDC_MAP_KINDS)], "Line Ka1 emi");
    // Sliding the view in keeps the kind, and the list shows it.
    select(IDC_MAP_KINDS, 3);
    SendMessageA(view->getWindow(), WM_PRINTCLIENT, 0, 0);
    EXPECT_EQ(view->getKind(), 3);
    EXPECT_EQ(selection(IDC_MAP_KINDS), 3);
    // The position captions go back with their bars when the scan is forgotten.
    EXPECT_EQ(caption(IDC_MAP_X_POSITION), "X=-5.000e+02 nm");
    SendMessageA(view->getWindow(), kViewRefresh, 0, 0);
    EXPECT_EQ(caption(IDC_MAP_X_POSITION), "X Position");
    EXPECT_EQ(caption(IDC_MAP_Y_POSITION), "Y Position");
}

class CompleteScanTest : public MapViewTest {
  protected:
    void SetUp() override {
        MapViewTest::SetUp();
        prepare(5, 3, 2);
        runScan();
        ASSERT_TRUE(view->getResults().isScanComplete());
    }
};

TEST_F(CompleteScanTest, ChangedGridTakesEffectAtTheNextScanOnly) {
    guitest::DialogAnswerer answerer;
    editCell(qelResultMapDlg::kRowXCount, "5");
    EXPECT_EQ(view->getResults().parameters.numberPositionsX, 5);
    view->showMapDisplay();
    EXPECT_EQ(view->getShownImage().rows(), 3);
    EXPECT_EQ(imageBlock(0, 0).rfind("Copper Intensity Line Ka1 Emi (3, 2)\n\n", 0), 0u);
    const std::string path = folder.base("export.txt");
    guitest::FileNameAnswers names({path});
    ASSERT_TRUE(view->exportMapData());
    EXPECT_EQ(readTextFile(path), imageBlock(0, 0));
}

// A scan's maps live only in the view's store (a scan writes no result file): a change of the beam,
// the models or the run settings leaves them to look at and to save, byte for byte; only a command
// that may bring another specimen (Read Simulation, Read Sample File, Specimen Settings) forgets them.
TEST_F(CompleteScanTest, TheMapsSurviveEveryChangeButAnotherSpecimen) {
    worker->simulation.writeSimulationFile(folder.base("set.sim"));
    const auto saveData = [&](const std::string& name) {
        guitest::FileNameAnswers names({folder.base(name)});
        SendMessageA(view->getWindow(), kImageWindowSaveData, 0, 0);
        return readTextFile(folder.base(name));
    };
    const auto settingsOk = [&](const char* caption, int command,
                                std::function<void(qelDialog&)> edit = nullptr) {
        return [this, caption, command, edit] {
            bool seen = false;
            settingstest::confirmModal(caption, &seen, edit);
            SendMessageA(main->getWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
            EXPECT_TRUE(seen) << caption;
        };
    };
    const auto read = [&](bool (QuillonDialog::*command)(), const char* extension) {
        return [this, command, extension] {
            guitest::FileNameAnswers names({folder.base(std::string("set") + extension)});
            guitest::DialogAnswerer answerer;
            EXPECT_TRUE((main->*command)());
            EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
        };
    };
    struct Case {
        const char* name;
        std::function<void()> command;
        bool forgets;
    };
    const Case cases[] = {
        {"Microscope OK", settingsOk("Microscope Settings", ID_SETTINGS_MICROSCOPE), false},
        {"Model OK", settingsOk("Physical Model Settings", ID_SETTINGS_MODEL), false},
        {"Simulation OK", settingsOk("Simulation Settings", ID_SETTINGS_SIMULATION), false},
        {"read microscope", read(&QuillonDialog::readMicroscopeParameters, ".mic"), false},
        {"read model", read(&QuillonDialog::readModelsParameters, ".mdl"), false},
        {"read parameters", read(&QuillonDialog::readSimulationParametersOptions, ".par"), false},
        {"Read Simulation", read(&QuillonDialog::readSimulationFile, ".sim"), true},
        {"Read Sample File", read(&QuillonDialog::readSpecimenParameters, ".sam"), true},
        // An OK that changed nothing is a Cancel.
        {"Specimen OK", settingsOk("Specimen Settings", ID_SETTINGS_SPECIMEN), false},
        {"Specimen OK with iron added",
         settingsOk("Specimen Settings", ID_SETTINGS_SPECIMEN,
                    [](qelDialog& dialog) {
                        dynamic_cast<qelSpecimenDlg&>(dialog).getAvailableList().selectRow(25, false);
                        SendMessageA(GetDlgItem(dialog.getWindow(), IDC_SPECIMEN_ADD_ELEMENTS), BM_CLICK, 0,
                                     0);
                    }),
         true},
    };
    const MACSOURCE processMac = getMacModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!view->getResults().isScanComplete()) runScan();
        ASSERT_TRUE(view->getResults().isScanComplete());
        select(IDC_MAP_ELEMENTS, 0);
        ASSERT_EQ(imageWindowTitle(), "Copper Intensity Line Ka1 Emi");
        const std::string before = saveData("before.txt");
        ASSERT_FALSE(before.empty());
        c.command();
        EXPECT_TRUE(guitest::pumpPosted());  // the refresh the command posted
        if (c.forgets) {
            EXPECT_FALSE(view->getResults().isScanComplete());
            EXPECT_EQ(view->getImageWindow(), nullptr);
            continue;
        }
        EXPECT_TRUE(view->getResults().isScanComplete());
        EXPECT_EQ(imageWindowTitle(), "Copper Intensity Line Ka1 Emi");
        EXPECT_EQ(saveData("after.txt"), before);
    }
    setMacModel(processMac);
}

TEST_F(CompleteScanTest, NegativeCellsOfTheSignedImageShowBlackInANewPicture) {
    MapResults& results = view->getResults();
    for (int k : {MapResults::kBrightField, MapResults::kDarkField, MapResults::kHighAngleDarkField})
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) results.getSpecimenMap(k)[i][j] = 0.0;
    results.getSpecimenMap(MapResults::kBrightField)[0][0] = 5.0;
    results.getSpecimenMap(MapResults::kDarkField)[1][0] = 10.0;
    select(IDC_MAP_ELEMENTS, specimenRow(2));  // bright field: cell (0, 0) white
    EXPECT_EQ(imageWindowTitle(), "Bright Field Image");
    select(IDC_MAP_ELEMENTS, specimenRow(6));
    EXPECT_EQ(imageWindowTitle(), "DF + HAADF - BF");
    EXPECT_EQ(view->getShownImage()[0][0], 0.0);
    EXPECT_EQ(GetPixel(view->bitmap.getDC(), 0, 0) & 0xFFFFFF, RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(view->bitmap.getDC(), 1, 0) & 0xFFFFFF, RGB(255, 255, 255));
    // The export keeps the signed values.
    EXPECT_NE(imageBlock(specimenRow(6), 0).find("-5.000000e+00\t"), std::string::npos);
}

TEST_F(CompleteScanTest, LineScanInXFollowsTheBarsAndConstantScansDraw) {
    click(IDC_MAP_VIEW_LINE_SCAN);
    click(IDC_MAP_SCAN_IN_X);
    EXPECT_EQ(view->getLineScanDirection(), MapResults::kScanInX);
    const std::string title = view->getDisplayTitle();
    EXPECT_EQ(title, "Copper Intensity Line Ka1 Scan at Y = -5.000000e+02 nm Emi");
    EXPECT_EQ(caption(IDC_MAP_Y_POSITION), "Y=-5.000e+02 nm");
    std::ostringstream before;
    view->writeData(before, 0, 0);

    // The X bar moves the X caption, not the scan along X.
    scroll(IDC_MAP_X_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getPositionBar(IDC_MAP_X_BAR).getPos(), 1);
    EXPECT_EQ(caption(IDC_MAP_X_POSITION), "X=0.000e+00 nm");
    EXPECT_EQ(view->getDisplayTitle(), title);
    std::ostringstream after;
    view->writeData(after, 0, 0);
    const std::string blockBefore = before.str();
    EXPECT_EQ(blockBefore, after.str());
    EXPECT_EQ(blockBefore.rfind(title + " - 3 points\n\nX (nm)\tY\n-5.000000e+02\t", 0), 0u) << blockBefore;
    // The Y bar does move it; a bar at its end stays there.
    scroll(IDC_MAP_Y_BAR, SB_LINEDOWN);
    scroll(IDC_MAP_Y_BAR, SB_LINEDOWN);
    EXPECT_EQ(view->getPositionBar(IDC_MAP_Y_BAR).getPos(), 1);
    EXPECT_EQ(view->getDisplayTitle(), "Copper Intensity Line Ka1 Scan at Y = 5.000000e+02 nm Emi");

    // A constant scan (every cell 2) draws without fault.
    MapResults& results = view->getResults();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) results.getSpecimenMap(MapResults::kBackscatteredRatio)[i][j] = 2.0;
    select(IDC_MAP_ELEMENTS, specimenRow(1));
    EXPECT_EQ(view->getDisplayTitle(), "Backscattered Ratios Scan at Y = 5.000000e+02 nm");
    EXPECT_EQ(imageWindowTitle(), view->getDisplayTitle());
}

TEST_F(CompleteScanTest, SaveAllDataOfASpecimenRowWritesItsImageThirtyTwoTimes) {
    select(IDC_MAP_ELEMENTS, specimenRow(0));
    const std::string path = folder.base("all.txt");
    guitest::FileNameAnswers names({path});
    ASSERT_TRUE(view->exportAllMapData());
    std::string expected;
    for (int k = 0; k < 32; ++k) expected += imageBlock(specimenRow(0), 0);
    EXPECT_EQ(readTextFile(path), expected);
    // No name: the box, and nothing written.
    guitest::DialogAnswerer answerer;
    EXPECT_FALSE(view->exportMapData());
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "User input Error");
    EXPECT_EQ(answerer.boxes()[0].text, "Can't get data file name");
}

}  // namespace
