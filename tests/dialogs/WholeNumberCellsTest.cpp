// Every whole-number cell of every list takes only a text that is wholly one whole number in its
// range: a text that merely begins with digits ("12abc", "1e6", "2.5", " 7x") brings the row's
// warning, which says what the text is and gives the range in its unit, and the old value back.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/WorkerTestSupport.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/qelResultSimulDlg.h"
#include "dialogs/qelResultTomoDlg.h"
#include "dialogs/qelSimulationDlg.h"
#include "dialogs/qelSpecimenDlg.h"
#include "framework/GuiTestSupport.h"

namespace {

struct RefusedText {
    const char* text;
    const char* says;    // what the warning says the text is
    bool typed = false;  // typed with the keyboard's characters rather than set
};
const RefusedText kRefused[] = {
    {"1e6", "is not a whole number written in digits"},
    {"2.5", "is not a whole number written in digits"},
    {"12abc", "is not a number"},
    {" 7x", "is not a number"},
    // A fullwidth 7, which a narrow editor turned into the look-alike 7 of the legacy code page.
    {"\xef\xbc\x97", "is not a number", true},
};

// One whole-number cell: its list, its row, the name and range its warning gives (with the unit),
// and the value it edits as its cell writes it, to see that a refused text leaves it alone.
struct WholeNumberCell {
    std::string list;
    qelListView* view;
    int row;
    std::string name;
    std::string range;  // "[1, 1000000000] electrons"
    std::function<std::string()> stored;
    const char* outOfRange = "0";  // a whole number the row refuses
};

class WholeNumberCellsTest : public mainwindowtest::MainWindowFixture {
  protected:
    void raiseViewLevels() override {
        snrViewLevel = 1;
        tomographyViewLevel = 1;
    }

    // The edit started at once: a click (which waits out a double click) is another test's concern.
    static void edit(qelListView& list, int row, const char* text) {
        settingstest::editCellDirectly(list, row, 1, text);
        EXPECT_TRUE(guitest::pumpPosted());
    }

    // Each refused text into the cell: one warning box, the cell shows its old text, nothing stored.
    static void expectRefused(const WholeNumberCell& cell) {
        for (const RefusedText& refused : kRefused) {
            SCOPED_TRACE(cell.list + " row " + std::to_string(cell.row) + " \"" + refused.text + "\"");
            const std::string storedBefore = cell.stored();
            guitest::DialogAnswerer answerer;
            if (refused.typed) {
                settingstest::enterIntoCell(*cell.view, cell.row, 1, settingstest::wideOf(refused.text));
                EXPECT_TRUE(guitest::pumpPosted());
            } else {
                edit(*cell.view, cell.row, refused.text);
            }
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, cell.name + " Error");
            EXPECT_EQ(answerer.boxes()[0].text, cell.name + " \"" + refused.text + "\" " + refused.says +
                                                    "; it must be a whole number in " + cell.range);
            // The value the row holds, which is what the cell showed unless another list changed it.
            EXPECT_EQ(cell.view->getCellText(cell.row, 1), storedBefore);
            EXPECT_EQ(cell.stored(), storedBefore);
        }
        // A whole number out of range names the range in the unit too; one in range with blanks
        // around it is taken and shown without them.
        {
            SCOPED_TRACE(cell.list + " row " + std::to_string(cell.row) + " out of range");
            guitest::DialogAnswerer answerer;
            edit(*cell.view, cell.row, cell.outOfRange);
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].text, cell.name + " must be in " + cell.range);
        }
        guitest::DialogAnswerer answerer;
        edit(*cell.view, cell.row, " 7 ");
        EXPECT_TRUE(answerer.boxes().empty());
        EXPECT_EQ(cell.view->getCellText(cell.row, 1), std::string("7"));
        EXPECT_EQ(cell.stored(), "7");
    }
};

TEST_F(WholeNumberCellsTest, SimulationSettings) {
    SimulationParameters parameters;
    auto dialog = settingstest::openModeless<qelSimulationDlg>(createSimulationDlg, parameters);
    ASSERT_TRUE(dialog.isOpen());
    qelSimulationDlg& d = *dialog;
    const auto whole = [](double value) { return std::to_string(static_cast<long long>(value)); };
    const WholeNumberCell cells[] = {
        {"simulation", &d.getList(), 1, "Electron Number", "[1, 4294967295] electrons",
         [&] { return whole(d.numberElectrons); }},
        {"simulation", &d.getList(), 2, "Photon Number in EDS", "[0, 4294967295] photons",
         [&] { return whole(d.numberPhotons); }, "4294967296"},
        {"simulation", &d.getList(), 3, "Energy Windows Number", "[1, 100000] windows",
         [&] { return whole(d.numberEnergyWindows); }},
        {"simulation", &d.getList(), 4, "Layers Number in X", "[1, 100000] layers",
         [&] { return whole(d.numberLayersX); }},
        {"simulation", &d.getList(), 5, "Layers Number in Y", "[1, 100000] layers",
         [&] { return whole(d.numberLayersY); }},
        {"simulation", &d.getList(), 6, "Layers Number in Z", "[1, 100000] layers",
         [&] { return whole(d.numberLayersZ); }},
    };
    for (const WholeNumberCell& cell : cells) expectRefused(cell);
}

TEST_F(WholeNumberCellsTest, ResultViews) {
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    auto* snr = dynamic_cast<qelResultSNRDlg*>(snrViewObject);
    auto* tomo = dynamic_cast<qelResultTomoDlg*>(tomographyViewObject);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(snr, nullptr);
    ASSERT_NE(tomo, nullptr);
    map->fillParameterList();
    const MapParameters& grid = map->getResults().parameters;
    const SimulationParameters& run = worker->simulation.simulationParameters;
    const WholeNumberCell cells[] = {
        {"map", &map->getParameterList(), qelResultMapDlg::kRowXCount, "Beam Position X Step",
         "[1, 1000000] positions", [&] { return std::to_string(grid.numberPositionsX); }},
        {"map", &map->getParameterList(), qelResultMapDlg::kRowYCount, "Beam Position Y Step",
         "[1, 1000000] positions", [&] { return std::to_string(grid.numberPositionsY); }},
        {"map", &map->getParameterList(), qelResultMapDlg::kRowElectrons, "Electron Number",
         "[1, 4294967295] electrons", [&] { return std::to_string(run.numberElectrons.load()); }},
        {"SNR", &snr->getList(), qelResultSNRDlg::kRowEnergyCount, "Beam Energy Step", "[1, 1000] energies",
         [&] { return std::to_string(snr->settings.energyCount); }},
        {"SNR", &snr->getList(), qelResultSNRDlg::kRowElectrons, "Electron Number",
         "[1, 4294967295] electrons", [&] { return std::to_string(run.numberElectrons.load()); }},
        {"tomography", &tomo->getList(), qelResultTomoDlg::kRowXCount, "Angle X Step", "[3, 10000] angles",
         [&] { return std::to_string(tomo->xCount); }},
        {"tomography", &tomo->getList(), qelResultTomoDlg::kRowYCount, "Angle Y Step", "[3, 10000] angles",
         [&] { return std::to_string(tomo->yCount); }},
    };
    for (const WholeNumberCell& cell : cells) expectRefused(cell);
}

// The map and SNR views edit the run's electron count: whatever a parameter file may hold they show
// and take back, an edit that leaves the cell as it was included.
TEST_F(WholeNumberCellsTest, ResultViewsTakeTheElectronCountsAFileHolds) {
    auto* map = dynamic_cast<qelResultMapDlg*>(mapViewObject);
    auto* snr = dynamic_cast<qelResultSNRDlg*>(snrViewObject);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(snr, nullptr);
    const workertest::Folder folder("electron_counts");
    const std::string path = folder.base("many.par");
    SimulationParameters& run = worker->simulation.simulationParameters;
    run.numberElectrons = 200000000u;
    worker->simulation.writeSimulationParametersOptions(path);
    run.numberElectrons = 1000u;
    {
        guitest::FileNameAnswers answers({path});
        guitest::DialogAnswerer answerer;
        ASSERT_TRUE(main->readSimulationParametersOptions());
        ASSERT_TRUE(answerer.boxes().empty());
    }
    ASSERT_EQ(run.numberElectrons.load(), 200000000u);
    map->fillParameterList();
    snr->initControls();
    const std::pair<qelListView*, int> cells[] = {{&map->getParameterList(), qelResultMapDlg::kRowElectrons},
                                                  {&snr->getList(), qelResultSNRDlg::kRowElectrons}};
    for (const auto& [list, row] : cells) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list->getCellText(row, 1), std::string("200000000"));
        for (const char* text : {"200000000", "4294967295", "200000000"}) {
            guitest::DialogAnswerer answerer;
            edit(*list, row, text);
            for (const guitest::MessageBoxRecord& box : answerer.boxes()) ADD_FAILURE() << box.text;
            EXPECT_EQ(std::to_string(run.numberElectrons.load()), text);
            EXPECT_EQ(list->getCellText(row, 1), std::string(text));
        }
        // One more than the file holds is refused.
        guitest::DialogAnswerer answerer;
        edit(*list, row, "4294967296");
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text, "Electron Number must be in [1, 4294967295] electrons");
        EXPECT_EQ(run.numberElectrons.load(), 200000000u);
    }
}

// The status view's cell once showed "10abc" after taking 10.
TEST_F(WholeNumberCellsTest, StatusViewElectronsPerSlice) {
    auto* status = dynamic_cast<qelResultSimulDlg*>(statusViewObject);
    ASSERT_NE(status, nullptr);
    expectRefused({"status", status->getStatisticsList(), qelResultSimulDlg::kRowElectronsPerSlice,
                   "Electron number per run", "[1, 100] electrons",
                   [&] { return std::to_string(main->getElectronsPerTimeSlice()); }});
}

// The specimen's region count refuses without a box, as it refuses any count it cannot take.
TEST_F(WholeNumberCellsTest, SpecimenRegionCountTakesOnlyAWholeCount) {
    Specimen specimen;
    specimen.getRegion(0).addElement(29, 1.0);
    auto dialog = settingstest::openModeless<qelSpecimenDlg>(createSpecimenDlg, specimen);
    ASSERT_TRUE(dialog.isOpen());
    qelListView& list = dialog->getSpecimenList();
    for (const char* text : {"1e6", "2.5", "3abc", " 3x", "3.0"}) {
        SCOPED_TRACE(text);
        guitest::DialogAnswerer answerer;
        edit(list, qelSpecimenDlg::kRowRegionCount, text);
        EXPECT_TRUE(answerer.boxes().empty());
        EXPECT_EQ(dialog->getNumberOfRegions(), 1);
        EXPECT_STREQ(list.getCellText(qelSpecimenDlg::kRowRegionCount, 1), "1");
    }
    // A fullwidth 3, typed.
    settingstest::enterIntoCell(list, qelSpecimenDlg::kRowRegionCount, 1, L"\uff13");
    EXPECT_EQ(dialog->getNumberOfRegions(), 1);
    EXPECT_STREQ(list.getCellText(qelSpecimenDlg::kRowRegionCount, 1), "1");
    edit(list, qelSpecimenDlg::kRowRegionCount, " 3 ");
    EXPECT_EQ(dialog->getNumberOfRegions(), 3);
    EXPECT_STREQ(list.getCellText(qelSpecimenDlg::kRowRegionCount, 1), "3");
}

}  // namespace
