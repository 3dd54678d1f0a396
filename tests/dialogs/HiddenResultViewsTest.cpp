// The SNR and tomography views as the main window creates them: hidden, initialised, greyed at view
// level 0, refreshed (or not) after the specimen changes, range-checking their parameter cells, and
// destroyed with the main window.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/MainWindowTestSupport.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/qelResultTomoDlg.h"
#include "dialogs/resource.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelToolTips.h"

namespace {

// Multiplying an angle in degrees by this gives radians; the tomography test expects the accepted
// 45 to be stored as 45 times this value.
constexpr double kRadiansPerDegree = 1.0 / 57.295779513;

// Each test reaches the SNR and tomography views through the view objects the main window set, and
// checks them through their Win32 child windows.
class HiddenResultViewsTest : public mainwindowtest::MainWindowFixture {
  protected:
    void SetUp() override {
        // If the base set-up fails fatally this returns at once, so the casts below never run on
        // views that were not made.
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        // dynamic_cast gives null when a view object is not of the expected dialog type, and the
        // asserts below turn that into a failure before any test body runs.
        snr = dynamic_cast<qelResultSNRDlg*>(snrViewObject);
        tomo = dynamic_cast<qelResultTomoDlg*>(tomographyViewObject);
        ASSERT_NE(snr, nullptr);
        ASSERT_NE(tomo, nullptr);
    }

    void TearDown() override {
        // The base tear-down must run first, because the null checks below hold only once the main
        // window is gone.
        MainWindowFixture::TearDown();
        // Closing the main window takes both views with it.
        EXPECT_EQ(snrViewObject, nullptr);
        EXPECT_EQ(tomographyViewObject, nullptr);
    }

    // The direct children of a view that are enabled, by control id.
    static std::vector<int> enabledControls(qelDialog* view) {
        std::vector<int> enabled;
        // GW_CHILD gives the top child and GW_HWNDNEXT steps through its siblings until null, so
        // children of children are never reached.
        for (HWND child = GetWindow(view->getWindow(), GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (IsWindowEnabled(child)) enabled.push_back(GetDlgCtrlID(child));
        }
        return enabled;
    }
    // Counts the direct children the same way, enabled or not; a fresh view is expected to have
    // 12.
    static int childCount(qelDialog* view) {
        int count = 0;
        for (HWND child = GetWindow(view->getWindow(), GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
            ++count;
        return count;
    }

    // Reads each line of the SNR view's element list box in order, using LB_GETCOUNT and then
    // LB_GETTEXT into a zeroed buffer.
    std::vector<std::string> elementList() const {
        HWND box = GetDlgItem(snr->getWindow(), IDC_SNR_ELEMENTS);
        std::vector<std::string> items;
        const int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            SendMessageA(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }

    // The value sits in column 1; atof gives 0 for text that is not a number, so a blank cell
    // reads as 0.
    static double cellNumber(qelListView& list, int row) { return std::atof(list.getCellText(row, 1)); }

    // The values the tomography view fills in: both start angles -60, both end angles 60, and both
    // counts 4, the counts compared as text.
    void expectTomographyDefaults() {
        qelListView& list = tomo->getList();
        for (int row : {qelResultTomoDlg::kRowXStart, qelResultTomoDlg::kRowYStart})
            EXPECT_NEAR(cellNumber(list, row), -60.0, 1e-6) << row;
        for (int row : {qelResultTomoDlg::kRowXEnd, qelResultTomoDlg::kRowYEnd})
            EXPECT_NEAR(cellNumber(list, row), 60.0, 1e-6) << row;
        for (int row : {qelResultTomoDlg::kRowXCount, qelResultTomoDlg::kRowYCount})
            EXPECT_EQ(settingstest::cellText(list, row), "4") << row;
    }

    // Scans the view's tooltip table until an entry with control id -1 ends it, and returns the
    // first text for the id, or an empty string when the table is null or lacks the id.
    static std::string tooltipText(const qelDialogTT& view, int id) {
        for (const stcToolTipEntry* entry = view.getTooltipTable();
             entry != nullptr && entry->controlId != -1; ++entry)
            if (entry->controlId == id) return entry->text;
        return "";
    }

    // SIF_ALL fetches every scroll field at once from a scroll bar control (SB_CTL), and only the
    // range and thumb position are handed back.
    static void scrollRange(HWND bar, int& minimum, int& maximum, int& position) {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(bar, SB_CTL, &info);
        minimum = info.nMin;
        maximum = info.nMax;
        position = info.nPos;
    }

    // Copper in regions 0 and 1, gold in region 1 only, silver nowhere.
    void setCopperAndGold() {
        // addRegions(1) gives the specimen one more region; region 0 takes element 29 alone at
        // 1.0, and region 1 takes 29 and 79 at 0.5 each.
        Specimen& specimen = simulationThreadObject->simulation.specimen;
        specimen.addRegions(1);
        specimen.getRegion(0).addElement(29, 1.0);
        specimen.getRegion(1).addElement(29, 0.5);
        specimen.getRegion(1).addElement(79, 0.5);
    }

    // Set in SetUp from the main window's view objects and non-null in every test body.
    qelResultSNRDlg* snr = nullptr;
    qelResultTomoDlg* tomo = nullptr;
};

TEST_F(HiddenResultViewsTest, StartHiddenInitialisedAndGreyed) {
    // Both views are checked alike: each is a child of the main window, hidden, has twelve
    // children, and has none of them enabled.
    for (qelDialog* view : {static_cast<qelDialog*>(snr), static_cast<qelDialog*>(tomo)}) {
        EXPECT_EQ(GetParent(view->getWindow()), main->getWindow());
        EXPECT_FALSE(IsWindowVisible(view->getWindow()));
        EXPECT_EQ(childCount(view), 12);
        EXPECT_TRUE(enabledControls(view).empty());
    }

    expectTomographyDefaults();
    // Before any specimen change the element list holds only the specimen entry, and that entry is
    // selected at index 0.
    EXPECT_EQ(elementList(), std::vector<std::string>{"* Specimen"});
    EXPECT_EQ(SendMessageA(GetDlgItem(snr->getWindow(), IDC_SNR_ELEMENTS), LB_GETCURSEL, 0, 0), 0);

    // The SNR rows: the scan grid, the run's electrons and the two line-window sizes (eV, then keV).
    qelListView& list = snr->getList();
    const SolidSimulation& run = simulationThreadObject->simulation;
    EXPECT_EQ(cellNumber(list, qelResultSNRDlg::kRowStartEnergy), 1.0);
    EXPECT_EQ(cellNumber(list, qelResultSNRDlg::kRowEndEnergy), 20.0);
    EXPECT_EQ(settingstest::cellText(list, qelResultSNRDlg::kRowEnergyCount), "100");
    // The electrons row shows the run's own electron count, read through load().
    EXPECT_EQ(settingstest::cellText(list, qelResultSNRDlg::kRowElectrons),
              std::to_string(run.simulationParameters.numberElectrons.load()));
    EXPECT_DOUBLE_EQ(cellNumber(list, qelResultSNRDlg::kRowBackgroundWindow), 5.0);
    EXPECT_DOUBLE_EQ(cellNumber(list, qelResultSNRDlg::kRowSpectraWindow), 40.0);
    EXPECT_EQ(std::string(list.getCellText(qelResultSNRDlg::kRowBackgroundWindow, 0)),
              "Background Window Size (eV)");
    EXPECT_NE(SendMessageA(list.getWindow(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_INFOTIP, 0);
    EXPECT_NE(SendMessageA(tomo->getList().getWindow(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_INFOTIP,
              0);

    // Radio buttons and scroll ranges.
    const auto checked = [](qelDialog* view, int id) {
        return IsDlgButtonChecked(view->getWindow(), id) == BST_CHECKED;
    };
    EXPECT_TRUE(checked(snr, IDC_SNR_FULL_SPECTRA));
    EXPECT_FALSE(checked(snr, IDC_SNR_EDS_SPECTRA));
    EXPECT_TRUE(checked(snr, IDC_SNR_VIEW_BITMAP));
    EXPECT_FALSE(checked(snr, IDC_SNR_VIEW_MAX));
    EXPECT_TRUE(checked(tomo, IDC_TOMO_TILT_X));
    EXPECT_TRUE(checked(tomo, IDC_TOMO_BF));
    EXPECT_FALSE(checked(tomo, IDC_TOMO_HAADF));
    int minimum = 0, maximum = 0, position = 0;
    // The bin-size bar runs from 1 to 256 with its thumb at 1, while the energy bar and the
    // Y-angle bar both have a maximum of 0 at the start.
    scrollRange(GetDlgItem(snr->getWindow(), IDC_SNR_BIN_SIZE_BAR), minimum, maximum, position);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 256);
    EXPECT_EQ(position, 1);
    scrollRange(GetDlgItem(snr->getWindow(), IDC_SNR_ENERGY_BAR), minimum, maximum, position);
    EXPECT_EQ(maximum, 0);
    scrollRange(GetDlgItem(tomo->getWindow(), IDC_TOMO_Y_ANGLE_BAR), minimum, maximum, position);
    EXPECT_EQ(maximum, 0);

    // The copied tooltip of the bin-size button stays as it is.
    EXPECT_EQ(tooltipText(*snr, IDC_SNR_BIN_SIZE), "Display scan line varying X");
    EXPECT_EQ(tooltipText(*tomo, IDC_TOMO_HAADF), "View High Angle Annular Dark Field Image");
}

TEST_F(HiddenResultViewsTest, RefreshRebuildsTheSnrElementsOnlyAndRepaintKeepsThemGreyed) {
    setCopperAndGold();
    tomo->xCount = 7;  // not shown until the tomography view refills its cells
    // After the specimen change the SNR list holds each element once, followed by the specimen
    // entry, and the first element carries two atoms, matching copper's two regions.
    SendMessageA(snr->getWindow(), kViewRefresh, 0, 0);
    // kViewRefresh leaves the tomography cells at their defaults even though xCount changed, as
    // the check below shows.
    SendMessageA(tomo->getWindow(), kViewRefresh, 0, 0);
    EXPECT_EQ(elementList(), (std::vector<std::string>{"Copper", "Gold", "* Specimen"}));
    ASSERT_EQ(snr->getResults().getElementCount(), 2);
    EXPECT_EQ(snr->getResults().getElement(0).atoms.size(), 2u);
    expectTomographyDefaults();
    EXPECT_TRUE(enabledControls(snr).empty());
    EXPECT_TRUE(enabledControls(tomo).empty());

    // The main window's own refresh after a specimen change reaches the views the same way.
    for (qelDialog* view : {static_cast<qelDialog*>(snr), static_cast<qelDialog*>(tomo)})
        SendMessageA(view->getWindow(), WM_PRINTCLIENT, 0, PRF_CLIENT);
    // After WM_PRINTCLIENT the tomography list shows the xCount of 7 set earlier, while the SNR
    // list keeps its three entries and both views stay greyed and hidden.
    EXPECT_EQ(settingstest::cellText(tomo->getList(), qelResultTomoDlg::kRowXCount), "7");
    EXPECT_EQ(elementList().size(), 3u);
    EXPECT_TRUE(enabledControls(snr).empty());
    EXPECT_TRUE(enabledControls(tomo).empty());
    EXPECT_FALSE(IsWindowVisible(snr->getWindow()));
    EXPECT_FALSE(IsWindowVisible(tomo->getWindow()));
}

// The end of a cell edit as the list sends it: the typed text with the row being edited.
void endEdit(qelDialog& view, qelListView& list, int row, const char* text) {
    // The editing cell is set to this row and column 1 before the notification, so the view
    // applies the text to that row.
    list.setEditingCell(row, 1);
    // Builds the LVN_ENDLABELEDITA notification for the value column; pszText loses its const
    // because the struct holds a writable pointer.
    NMLVDISPINFOA info = {};
    info.hdr.hwndFrom = list.getWindow();
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list.getWindow()));
    info.hdr.code = LVN_ENDLABELEDITA;
    info.item.iItem = row;
    info.item.iSubItem = 1;
    info.item.pszText = const_cast<char*>(text);
    // The notification goes to the view, the list's parent, which handles the end of the edit;
    // SendMessage returns only after it is handled, so any box it shows is caught by the caller's
    // answerer.
    SendMessageA(view.getWindow(), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

TEST_F(HiddenResultViewsTest, TomographyCellsAreRangeChecked) {
    // Each case edits one row with one text; a case with a caption expects exactly that one box
    // with that text, and a case without one expects no box.
    struct Case {
        const char* name;
        int row;
        const char* text;
        const char* caption;  // null: accepted
        const char* boxText;
    };
    const Case cases[] = {
        {"Angle95", qelResultTomoDlg::kRowXStart, "95", "Angle X Start Error",
         "Angle X Start must be in [-90, 90]"},
        {"AngleMinus91", qelResultTomoDlg::kRowYEnd, "-91", "Angle Y End Error",
         "Angle Y End must be in [-90, 90]"},
        {"Count2", qelResultTomoDlg::kRowXCount, "2", "Angle X Step Error",
         "Angle X Step must be in [3, 10000] angles"},
        {"Count10001", qelResultTomoDlg::kRowYCount, "10001", "Angle Y Step Error",
         "Angle Y Step must be in [3, 10000] angles"},
        // 0 lies inside the range, but only a whole finite number is an angle.
        {"Letters", qelResultTomoDlg::kRowXStart, "abc", "Angle X Start Error",
         "Angle X Start \"abc\" is not a number; it must be a number in [-90, 90]"},
        {"Empty", qelResultTomoDlg::kRowXEnd, "", "Angle X End Error",
         "Angle X End \"\" is not a number; it must be a number in [-90, 90]"},
        {"Angle45", qelResultTomoDlg::kRowYStart, "45", nullptr, nullptr},
        {"Count3", qelResultTomoDlg::kRowYCount, "3", nullptr, nullptr},
    };
    qelListView& list = tomo->getList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell text and the view's stcTomoParm part are saved before the edit, so a refused
        // edit can be shown to leave both unchanged.
        const std::string before = settingstest::cellText(list, c.row);
        const stcTomoParm old = *tomo;
        guitest::DialogAnswerer answerer;
        endEdit(*tomo, list, c.row, c.text);
        if (c.caption != nullptr) {
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, c.caption);
            EXPECT_EQ(answerer.boxes()[0].text, c.boxText);
            // A refused entry leaves the cell at its previous number and leaves the four angle
            // fields as they were.
            EXPECT_NEAR(cellNumber(list, c.row), std::atof(before.c_str()), 1e-9);
            EXPECT_EQ(tomo->xStart_rad, old.xStart_rad);
            EXPECT_EQ(tomo->yEnd_rad, old.yEnd_rad);
            EXPECT_EQ(tomo->xCount, old.xCount);
            EXPECT_EQ(tomo->yCount, old.yCount);
        } else {
            EXPECT_TRUE(answerer.boxes().empty());
        }
    }
    // Only the two accepted cases change anything: the Y start becomes 45 degrees in radians and
    // the Y count becomes 3, while the X count keeps its default of 4 because "2" was refused.
    EXPECT_NEAR(tomo->yStart_rad, 45.0 * kRadiansPerDegree, 1e-12);
    EXPECT_EQ(tomo->yCount, 3);
    EXPECT_EQ(tomo->xCount, 4);
}

TEST_F(HiddenResultViewsTest, SnrCellsAreRangeCheckedAndTheEnergiesKeptInOrder) {
    qelListView& list = snr->getList();
    SolidSimulation& run = simulationThreadObject->simulation;
    {
        guitest::DialogAnswerer answerer;
        endEdit(*snr, list, qelResultSNRDlg::kRowStartEnergy, "30");  // above the end: the two swap
        // After the swap the settings hold a start of 20 and an end of 30, and the two cells show
        // the same.
        EXPECT_EQ(snr->settings.startEnergy_keV, 20.0);
        EXPECT_EQ(snr->settings.endEnergy_keV, 30.0);
        EXPECT_EQ(cellNumber(list, qelResultSNRDlg::kRowStartEnergy), 20.0);
        EXPECT_EQ(cellNumber(list, qelResultSNRDlg::kRowEndEnergy), 30.0);
        endEdit(*snr, list, qelResultSNRDlg::kRowBackgroundWindow, "10");
        // The background window is typed in eV and stored in keV, so 10 eV gives 0.01.
        EXPECT_DOUBLE_EQ(run.lineWindows.getBackgroundBinSize_keV(), 0.01);
        endEdit(*snr, list, qelResultSNRDlg::kRowElectrons, "250");
        // The electrons row writes through to the run's own electron count.
        EXPECT_EQ(run.simulationParameters.numberElectrons.load(), 250u);
        EXPECT_TRUE(answerer.boxes().empty());
    }
    struct Case {
        int row;
        const char* text;
        const char* boxText;
    };
    // Out-of-range values give the range message, and text that is not wholly a finite number
    // gives the not-a-number message, so a partial parse such as "12abc" is never taken as 12.
    const Case refused[] = {
        {qelResultSNRDlg::kRowEndEnergy, "0", "Beam Energy End (KeV) must be in [0.001, 1000]"},
        {qelResultSNRDlg::kRowEnergyCount, "1001", "Beam Energy Step must be in [1, 1000] energies"},
        {qelResultSNRDlg::kRowSpectraWindow, "0.5", "Spectra Window Size (KeV) must be in [1, 1000]"},
        {qelResultSNRDlg::kRowEndEnergy, "12abc",
         "Beam Energy End (KeV) \"12abc\" is not a number; it must be a number in [0.001, 1000] KeV"},
        {qelResultSNRDlg::kRowSpectraWindow, "nan",
         "Spectra Window Size (KeV) \"nan\" is not a number; it must be a number in [1, 1000] KeV"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.row);
        guitest::DialogAnswerer answerer;
        endEdit(*snr, list, c.row, c.text);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text, c.boxText);
    }
    // After every refusal the settings keep their earlier values: the end of 30 from the swap, the
    // count of 100 and the spectra window of 40 keV.
    EXPECT_EQ(snr->settings.endEnergy_keV, 30.0);
    EXPECT_EQ(snr->settings.energyCount, 100);
    EXPECT_EQ(run.lineWindows.getSpectraWindowSize_keV(), 40.0);
}

}  // namespace
