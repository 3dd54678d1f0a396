// The Specimen Settings dialog on a specimen of the test, driven by messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelSpecimenDlg.h"
#include "dialogs/resource.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "results/SpecimenParameters.h"

using settingstest::cellText;

namespace {

constexpr int kIron = 26;
constexpr int kNickel = 28;

class SpecimenDialogTest : public ::testing::Test {
  protected:
    using Dialog = settingstest::Modeless<qelSpecimenDlg>;
    Dialog open() { return settingstest::openModeless<qelSpecimenDlg>(createSpecimenDlg, specimen); }
    static void click(const Dialog& dialog, int id) {
        SendMessageA(GetDlgItem(dialog.window(), id), BM_CLICK, 0, 0);
        guitest::pumpPending();
    }
    static void select(qelListView& list, std::vector<int> rows) {
        for (int row = 0; row < list.getRowCount(); ++row) {
            LVITEMA item = {};
            item.stateMask = LVIS_SELECTED;
            bool chosen = false;
            for (int r : rows) chosen = chosen || r == row;
            item.state = chosen ? LVIS_SELECTED : 0;
            SendMessageA(list.getWindow(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    // The edit is refused with one warning of that text.
    static void expectRefused(qelListView& list, int row, const char* text, const char* warning) {
        SCOPED_TRACE(text);
        guitest::DialogAnswerer answerer;
        settingstest::editCell(list, row, text);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text, warning);
    }
    // OK is refused with one "Geometry Error" box of that text, or, with none, taken without a box.
    static void pressOkExpectingGeometryError(const Dialog& dialog, const char* warning) {
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        if (warning == nullptr) {
            EXPECT_TRUE(answerer.boxes().empty());
            return;
        }
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Geometry Error");
        EXPECT_EQ(answerer.boxes()[0].text, warning);
    }
    static double fraction(qelSpecimenDlg& dialog, int index) {
        return dialog.getRegion(dialog.getCurrentRegion()).getAtom(index).getMassFraction();
    }
    // Region 0 with the elements (equal fractions at first).
    void compose(std::vector<int> elements) {
        for (int z : elements) specimen.getRegion(0).addElement(z, 1.0 / elements.size());
        specimen.getRegion(0).update();
    }

    // Writes the specimen as Write Sample File does, then reads it into `back` as Read Sample File does.
    void saveAndReadBack(const std::filesystem::path& path, Specimen& back) {
        SpecimenParameters writer(currentProgramVersion);
        writer.setSpecimen(&specimen);
        writer.write(path);
        ASSERT_TRUE(writer.isFileOk());
        SpecimenParameters reader(currentProgramVersion);
        reader.setSpecimen(&back);
        reader.read(path);
        ASSERT_TRUE(reader.isFileOk()) << reader.getFailureReason();
    }

    Specimen specimen;
};

TEST_F(SpecimenDialogTest, RegionCountEditsAddAndRemoveRegions) {
    Dialog dialog = open();
    ASSERT_TRUE(dialog.isOpen());
    qelListView& list = dialog->getSpecimenList();
    EXPECT_EQ(guitest::windowText(dialog.window()), "Specimen Settings");
    EXPECT_EQ(cellText(list, 0), "1");
    settingstest::editCell(list, 0, "3");
    EXPECT_EQ(dialog->getNumberOfRegions(), 3);
    click(dialog, IDC_SPECIMEN_NEXT_REGION);
    click(dialog, IDC_SPECIMEN_NEXT_REGION);
    EXPECT_EQ(dialog->getCurrentRegion(), 2);
    EXPECT_EQ(guitest::windowText(GetDlgItem(dialog.window(), IDC_SPECIMEN_REGION_CAPTION)), "Region 3");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog.window(), IDC_SPECIMEN_NEXT_REGION)));
    settingstest::editCell(list, 0, "1");
    EXPECT_EQ(dialog->getNumberOfRegions(), 1);
    EXPECT_EQ(dialog->getCurrentRegion(), 0);
    for (const char* text : {"0", "257", "abc"}) {
        SCOPED_TRACE(text);
        settingstest::editCell(list, 0, text);
        EXPECT_EQ(dialog->getNumberOfRegions(), 1);
        EXPECT_EQ(cellText(list, 0), "1");
    }
    // Remove Region with one region does nothing; Add Region adds one.
    click(dialog, IDC_SPECIMEN_REMOVE_REGION);
    EXPECT_EQ(dialog->getNumberOfRegions(), 1);
    click(dialog, IDC_SPECIMEN_ADD_REGION);
    EXPECT_EQ(dialog->getNumberOfRegions(), 2);
    EXPECT_EQ(cellText(list, 0), "2");
    // The topology row is never edited.
    settingstest::notifyClick(list, 1, 1);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_FALSE(settingstest::takeArmedEdit(list));
    EXPECT_EQ(SendMessageA(list.getWindow(), LVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_EQ(settingstest::cellColours(list, 1, 1).second, settings_colours::kLightGrey);
    // Nothing reached the specimen.
    EXPECT_EQ(specimen.getNumberOfRegions(), 1);
}

TEST_F(SpecimenDialogTest, AddRegionStopsAt256) {
    specimen.addRegions(255);
    Dialog dialog = open();
    click(dialog, IDC_SPECIMEN_ADD_REGION);
    EXPECT_EQ(dialog->getNumberOfRegions(), 256);
}

TEST_F(SpecimenDialogTest, ChoosingAShapeGivesItsRowsAndTheExtentFollowsRegionZero) {
    Dialog dialog = open();
    qelListView& regionList = dialog->getRegionList();
    qelListView& specimenList = dialog->getSpecimenList();
    ASSERT_EQ(dialog->getRegion(0).getVolume().getKind(), qelVolumeConvex::kBox);
    // Box again: the default box.
    settingstest::pickChoice(regionList, qelSpecimenDlg::kRowGeometry, 1);
    EXPECT_EQ(cellText(regionList, 11), "0.1");
    EXPECT_EQ(regionList.getRowCount(), 12);
    // A sphere: its radius sets the extent.
    settingstest::pickChoice(regionList, qelSpecimenDlg::kRowGeometry, 0);
    ASSERT_EQ(regionList.getRowCount(), 10);
    settingstest::editCell(regionList, 9, "20");
    EXPECT_EQ(cellText(specimenList, 2), "-20");
    EXPECT_EQ(cellText(specimenList, 7), "20");
    settingstest::pickChoice(regionList, qelSpecimenDlg::kRowGeometry, 2);
    EXPECT_EQ(regionList.getRowCount(), 14);
}

// Every geometry row of every shape, on a fresh volume of its shape: its label, the field a typed value
// reaches (a length typed in nm and kept in angstrom, a direction component as typed), and what it
// refuses with which warning, leaving the field and the cell as they were.
TEST_F(SpecimenDialogTest, EveryGeometryRowEditsItsOwnField) {
    using Field = double (*)(const qelVolume&);
    const struct {
        int kind;
        int row;
        const char* label;
        Field field;
        const char* typed;
        double stored;
        const char* refused;  // a number the row refuses; none where any number goes
        const char* refusal;  // the warning, in the words of OK's refusal of the volume
        std::vector<std::pair<int, const char*>> first;  // edits of other rows before the refused one
    } cases[] = {
        {0,
         6,
         "X position (nm)",
         [](const qelVolume& v) { return v.getSphere()->centre.x; },
         "-3",
         -30.0,
         nullptr,
         nullptr,
         {}},
        {0,
         7,
         "Y position (nm)",
         [](const qelVolume& v) { return v.getSphere()->centre.y; },
         "4",
         40.0,
         nullptr,
         nullptr,
         {}},
        {0,
         8,
         "Z position (nm)",
         [](const qelVolume& v) { return v.getSphere()->centre.z; },
         "5",
         50.0,
         nullptr,
         nullptr,
         {}},
        {0,
         9,
         "Radius (nm)",
         [](const qelVolume& v) { return v.getSphere()->radius; },
         "20",
         200.0,
         "0",
         "Radius (nm) must be above 0",
         {}},
        {1,
         6,
         "X position min (nm)",
         [](const qelVolume& v) { return v.getBox()->min.x; },
         "-3",
         -30.0,
         "5",
         "X position min (nm) must not exceed X position max (nm)",
         {}},
        {1,
         7,
         "X position max (nm)",
         [](const qelVolume& v) { return v.getBox()->max.x; },
         "3",
         30.0,
         "-5",
         "X position min (nm) must not exceed X position max (nm)",
         {}},
        {1,
         8,
         "Y position min (nm)",
         [](const qelVolume& v) { return v.getBox()->min.y; },
         "-4",
         -40.0,
         "5",
         "Y position min (nm) must not exceed Y position max (nm)",
         {}},
        {1,
         9,
         "Y position max (nm)",
         [](const qelVolume& v) { return v.getBox()->max.y; },
         "4",
         40.0,
         "-5",
         "Y position min (nm) must not exceed Y position max (nm)",
         {}},
        {1,
         10,
         "Z position min (nm)",
         [](const qelVolume& v) { return v.getBox()->min.z; },
         "-5",
         -50.0,
         "5",
         "Z position min (nm) must not exceed Z position max (nm)",
         {}},
        {1,
         11,
         "Z position max (nm)",
         [](const qelVolume& v) { return v.getBox()->max.z; },
         "6",
         60.0,
         "-5",
         "Z position min (nm) must not exceed Z position max (nm)",
         {}},
        {2,
         6,
         "X position (nm)",
         [](const qelVolume& v) { return v.getCylinder()->origin.x; },
         "-3",
         -30.0,
         nullptr,
         nullptr,
         {}},
        {2,
         7,
         "Y position (nm)",
         [](const qelVolume& v) { return v.getCylinder()->origin.y; },
         "4",
         40.0,
         nullptr,
         nullptr,
         {}},
        {2,
         8,
         "Z position (nm)",
         [](const qelVolume& v) { return v.getCylinder()->origin.z; },
         "5",
         50.0,
         nullptr,
         nullptr,
         {}},
        // A component may be 0 only while another is not: the other two are set to 0 first.
        {2,
         9,
         "X direction",
         [](const qelVolume& v) { return v.getCylinder()->direction.x; },
         "0.5",
         0.5,
         "0",
         "X direction, Y direction and Z direction must not all be 0",
         {{10, "0"}, {11, "0"}}},
        {2,
         10,
         "Y direction",
         [](const qelVolume& v) { return v.getCylinder()->direction.y; },
         "-0.25",
         -0.25,
         "0",
         "X direction, Y direction and Z direction must not all be 0",
         {{9, "0"}, {11, "0"}}},
        {2,
         11,
         "Z direction",
         [](const qelVolume& v) { return v.getCylinder()->direction.z; },
         "2",
         2.0,
         "0",
         "X direction, Y direction and Z direction must not all be 0",
         {{9, "0"}, {10, "0"}}},
        {2,
         12,
         "Length (nm)",
         [](const qelVolume& v) { return v.getCylinder()->length; },
         "3",
         30.0,
         "-3",
         "Length (nm) must be above 0",
         {}},
        {2,
         13,
         "Radius (nm)",
         [](const qelVolume& v) { return v.getCylinder()->radius; },
         "7",
         70.0,
         "0",
         "Radius (nm) must be above 0",
         {}},
    };
    Dialog dialog = open();
    qelListView& list = dialog->getRegionList();
    const qelVolume& volume = dialog->getRegion(0).getVolume();
    const int rowsOfShape[] = {10, 12, 14};
    int tested[3] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " of shape " + std::to_string(c.kind));
        settingstest::pickChoice(list, qelSpecimenDlg::kRowGeometry, c.kind);
        ASSERT_EQ(volume.getKind(), c.kind);
        ASSERT_EQ(list.getRowCount(), rowsOfShape[c.kind]);
        EXPECT_STREQ(list.getCellText(c.row, 0), c.label);
        ++tested[c.kind];
        for (const auto& [row, text] : c.first) settingstest::editCell(list, row, text);

        // Not a number, or a number too large to keep in angstrom.
        const double before = c.field(volume);
        const std::string shownBefore = cellText(list, c.row);
        const bool inNanometres = std::strstr(c.label, "(nm)") != nullptr;
        for (const char* text : {"x1", "1e308"}) {
            if (!inNanometres && std::string(text) == "1e308") continue;
            expectRefused(list, c.row, text, (std::string(c.label) + " must be a finite number").c_str());
            EXPECT_EQ(c.field(volume), before);
            EXPECT_EQ(cellText(list, c.row), shownBefore);
        }
        if (c.refused != nullptr) {
            expectRefused(list, c.row, c.refused, c.refusal);
            EXPECT_EQ(c.field(volume), before);
            EXPECT_EQ(cellText(list, c.row), shownBefore);
        }
        settingstest::editCell(list, c.row, c.typed);
        EXPECT_EQ(c.field(volume), c.stored);
        EXPECT_EQ(cellText(list, c.row), c.typed);
    }
    // Every geometry row of every shape is in the table.
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(tested[kind], rowsOfShape[kind] - 6) << kind;
}

// A box's minimum may equal its maximum, along every axis and typed into either row: a film of
// thickness 0, as a stored set holds it and a run takes it beside a region with a volume. Only a
// minimum above its maximum is refused, in the words of OK's refusal of the volume, and the box stays
// as it was.
TEST_F(SpecimenDialogTest, ABoxMinimumMayEqualItsMaximum) {
    const struct {
        const char* axis;
        int minimumRow;
        double stcPoint::*field;
    } axes[] = {{"X", 6, &stcPoint::x}, {"Y", 8, &stcPoint::y}, {"Z", 10, &stcPoint::z}};
    Dialog dialog = open();
    qelListView& list = dialog->getRegionList();
    settingstest::pickChoice(list, qelSpecimenDlg::kRowGeometry, qelVolumeConvex::kBox);
    const stcBox& box = *dialog->getRegion(0).getVolume().getBox();
    for (const auto& a : axes) {
        SCOPED_TRACE(a.axis);
        {
            guitest::DialogAnswerer answerer;
            settingstest::editCell(list, a.minimumRow + 1, "3");
            settingstest::editCell(list, a.minimumRow, "3");
            EXPECT_EQ(box.min.*a.field, 30.0);
            EXPECT_EQ(box.max.*a.field, 30.0);
            settingstest::editCell(list, a.minimumRow, "-2");
            settingstest::editCell(list, a.minimumRow + 1, "-2");
            EXPECT_EQ(box.min.*a.field, -20.0);
            EXPECT_EQ(box.max.*a.field, -20.0);
            for (const guitest::MessageBoxRecord& shown : answerer.boxes()) ADD_FAILURE() << shown.text;
        }
        const std::string refusal =
            std::string(a.axis) + " position min (nm) must not exceed " + a.axis + " position max (nm)";
        expectRefused(list, a.minimumRow, "-1.9", refusal.c_str());
        expectRefused(list, a.minimumRow + 1, "-2.1", refusal.c_str());
        EXPECT_EQ(box.min.*a.field, -20.0);
        EXPECT_EQ(box.max.*a.field, -20.0);
        EXPECT_EQ(cellText(list, a.minimumRow), "-2");
        EXPECT_EQ(cellText(list, a.minimumRow + 1), "-2");
    }
}

TEST_F(SpecimenDialogTest, UserDensityMustBePositive) {
    compose({kIron});
    Dialog dialog = open();
    qelListView& regionList = dialog->getRegionList();
    click(dialog, IDC_SPECIMEN_USER_DENSITY);
    EXPECT_TRUE(dialog->getRegion(0).getUseUserDensity());
    settingstest::editCell(regionList, qelSpecimenDlg::kRowUserDensity, "5.5");
    EXPECT_EQ(dialog->getRegion(0).getUserDensity_g_cm3(), 5.5);
    EXPECT_EQ(cellText(regionList, qelSpecimenDlg::kRowUserDensity), "5.5");
    // The run's own range, bound by bound.
    for (const char* text : {"0", "9.99e-288", "100.0001"})
        expectRefused(regionList, qelSpecimenDlg::kRowUserDensity, text,
                      "Mass Density (g/cm3) must be in [1e-287, 100]");
    EXPECT_EQ(dialog->getRegion(0).getUserDensity_g_cm3(), 5.5);
    // The floor, air at 1 Pa in a low-vacuum chamber, the top.
    for (const char* inside : {"1e-287", "1.2e-8", "100"}) {
        settingstest::editCell(regionList, qelSpecimenDlg::kRowUserDensity, inside);
        EXPECT_EQ(dialog->getRegion(0).getUserDensity_g_cm3(), std::strtod(inside, nullptr));
        EXPECT_EQ(std::strtod(cellText(regionList, qelSpecimenDlg::kRowUserDensity).c_str(), nullptr),
                  std::strtod(inside, nullptr));
    }
    settingstest::editCell(regionList, qelSpecimenDlg::kRowUserDensity, "5.5");
    EXPECT_EQ(cellText(regionList, qelSpecimenDlg::kRowUserDensity), "5.5");
}

TEST_F(SpecimenDialogTest, AddingElementsFromTheAvailableList) {
    Dialog dialog = open();
    qelListView& available = dialog->getAvailableList();
    qelListView& elements = dialog->getElementsList();
    EXPECT_EQ(available.getRowCount(), 96);
    EXPECT_STREQ(available.getCellText(28, 2), "Cu");
    EXPECT_NEAR(std::atof(available.getCellText(28, 3)), getAtomicWeight_g_mol(29), 1e-3);
    select(available, {kIron - 1, kNickel - 1});
    click(dialog, IDC_SPECIMEN_ADD_ELEMENTS);
    ASSERT_EQ(dialog->getRegion(0).getNumberOfAtoms(), 2);
    EXPECT_EQ(fraction(*dialog, 0), 0.5);
    EXPECT_EQ(fraction(*dialog, 1), 0.5);
    EXPECT_EQ(elements.getRowCount(), 3);
    EXPECT_STREQ(elements.getCellText(0, 0), "Iron");
    EXPECT_EQ(std::atof(elements.getCellText(1, 1)), 0.5);
    EXPECT_EQ(settingstest::cellColours(available, kIron - 1, 1).second, settings_colours::kMidGrey);
    EXPECT_EQ(settingstest::cellColours(available, 28, 1).second, settings_colours::kBlue);
    EXPECT_EQ(cellText(dialog->getRegionList(), 0), "2");

    // Typed on the empty row, by symbol or number; a name that is no element is dropped.
    settingstest::editCellDirectly(elements, 2, 0, "Cu");
    ASSERT_EQ(dialog->getRegion(0).getNumberOfAtoms(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(fraction(*dialog, i), 1.0 / 3.0);
    settingstest::editCellDirectly(elements, 3, 0, "Unobtainium");
    EXPECT_EQ(dialog->getRegion(0).getNumberOfAtoms(), 3);
    EXPECT_EQ(elements.getRowCount(), 4);
    EXPECT_STREQ(elements.getCellText(3, 0), "");
    // Nor is a fullwidth "Ag" typed, which a narrow editor turned into the look-alike symbol.
    settingstest::enterIntoCell(elements, 3, 0, L"\uff21\uff47");
    EXPECT_EQ(dialog->getRegion(0).getNumberOfAtoms(), 3);
    EXPECT_FALSE(dialog->getRegion(0).hasElement(47));
    EXPECT_STREQ(elements.getCellText(3, 0), "");

    // An element that another row holds does not replace this row's.
    settingstest::editCellDirectly(elements, 1, 0, "Fe");
    ASSERT_EQ(dialog->getRegion(0).getNumberOfAtoms(), 3);
    EXPECT_TRUE(dialog->getRegion(0).hasElement(kNickel));
    EXPECT_STREQ(elements.getCellText(1, 0), "Nickel");
}

TEST_F(SpecimenDialogTest, FractionButtons) {
    compose({kIron, kNickel, 29});
    Dialog dialog = open();
    qelListView& elements = dialog->getElementsList();
    const char* typed[] = {"0.5", "0.3", "0.2"};
    for (int row = 0; row < 3; ++row) settingstest::editCell(elements, row, typed[row]);
    EXPECT_EQ(fraction(*dialog, 1), 0.3);
    // A fraction outside [0, 1] is refused.
    expectRefused(elements, 1, "1.5", "Nickel must be in [0, 1]");
    EXPECT_EQ(fraction(*dialog, 1), 0.3);
    EXPECT_EQ(cellText(elements, 1), "0.3");

    // With or without the empty row in the selection.
    for (std::vector<int> rows : {std::vector<int>{1, 2}, std::vector<int>{1, 2, 3}}) {
        SCOPED_TRACE(rows.size());
        dialog->getRegion(0).getAtom(1).setMassFraction(0.3);
        dialog->getRegion(0).getAtom(2).setMassFraction(0.2);
        select(elements, rows);
        click(dialog, IDC_SPECIMEN_COMPUTE_SELECTION);
        EXPECT_DOUBLE_EQ(fraction(*dialog, 0), 0.5);
        EXPECT_DOUBLE_EQ(fraction(*dialog, 1), 0.25);
        EXPECT_DOUBLE_EQ(fraction(*dialog, 2), 0.25);
        EXPECT_EQ(std::atof(elements.getCellText(2, 1)), 0.25);
    }

    // Invert: the element rows not selected, never the empty row.
    select(elements, {0});
    click(dialog, IDC_SPECIMEN_INVERT_SELECTION);
    int* rows = nullptr;
    ASSERT_EQ(elements.getSelection(&rows), 2);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 2);
    delete[] rows;

    // Clear Selected Fractions clears them all.
    select(elements, {0});
    click(dialog, IDC_SPECIMEN_CLEAR_FRACTIONS);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fraction(*dialog, i), 0.0);
    EXPECT_EQ(cellText(elements, 0), "0.0");

    // <<< removes the selected elements; Clear the rest.
    select(elements, {0, 3});
    click(dialog, IDC_SPECIMEN_REMOVE_ELEMENTS);
    EXPECT_EQ(dialog->getRegion(0).getNumberOfAtoms(), 2);
    EXPECT_FALSE(dialog->getRegion(0).hasElement(kIron));
    click(dialog, IDC_SPECIMEN_CLEAR);
    EXPECT_EQ(dialog->getRegion(0).getNumberOfAtoms(), 0);
    EXPECT_EQ(elements.getRowCount(), 1);
}

TEST_F(SpecimenDialogTest, OkCopiesTheWorkingCopyAndCancelLeavesTheSpecimen) {
    {
        Dialog dialog = open();
        select(dialog->getAvailableList(), {28});
        click(dialog, IDC_SPECIMEN_ADD_ELEMENTS);
        click(dialog, IDC_SPECIMEN_ADD_REGION);
        settingstest::pressButton(dialog.window(), IDCANCEL);
        EXPECT_FALSE(dialog.isOpen());
    }
    EXPECT_EQ(specimen.getNumberOfRegions(), 1);
    EXPECT_EQ(specimen.getRegion(0).getNumberOfAtoms(), 0);
    {
        Dialog dialog = open();
        select(dialog->getAvailableList(), {28});
        click(dialog, IDC_SPECIMEN_ADD_ELEMENTS);
        click(dialog, IDC_SPECIMEN_ADD_REGION);
        click(dialog, IDC_SPECIMEN_NEXT_REGION);
        ASSERT_EQ(dialog->getCurrentRegion(), 1);
        settingstest::pickChoice(dialog->getRegionList(), qelSpecimenDlg::kRowGeometry, 0);
        settingstest::editCell(dialog->getRegionList(), 9, "7");
        settingstest::pressButton(dialog.window(), IDOK);
        EXPECT_FALSE(dialog.isOpen());
    }
    ASSERT_EQ(specimen.getNumberOfRegions(), 2);
    ASSERT_EQ(specimen.getRegion(0).getNumberOfAtoms(), 1);
    EXPECT_TRUE(specimen.getRegion(0).hasElement(29));
    EXPECT_EQ(specimen.getRegion(0).getAtom(0).getMassFraction(), 1.0);
    ASSERT_NE(specimen.getRegion(1).getVolume().getSphere(), nullptr);
    EXPECT_EQ(specimen.getRegion(1).getVolume().getSphere()->radius, 70.0);
}

// OK refuses what the specimen reader would refuse, naming the region as the dialog shows it and the
// element by name; the specimen is left as it was. "Compute Selection" with nothing left says so and
// changes nothing.
TEST_F(SpecimenDialogTest, OkRefusesACompositionTheReaderRefuses) {
    const struct {
        const char* name;
        std::vector<const char*> typed;  // the fractions of nickel and copper, typed in turn
        std::vector<int> computed;       // rows given the rest with Compute Selection; none for no click
        const char* computeWarning;      // what Compute Selection says; none when it shares something
        std::vector<double> fractions;   // nickel and copper after the edits
        const char* okWarning;
    } cases[] = {
        {"nickel typed 1, copper computed",
         {"1"},
         {1},
         "The elements not selected already hold a mass fraction of 1: nothing is left to share among the "
         "selected elements.",
         {1.0, 0.5},
         "Region 2: the mass fractions sum to 1.5, more than 1.01"},
        {"an element at 0",
         {"0", "1"},
         {},
         nullptr,
         {0.0, 1.0},
         "Region 2: the mass fraction of Nickel must be in (0, 1], not 0"},
        {"a sum of 1.4",
         {"1", "0.4"},
         {},
         nullptr,
         {1.0, 0.4},
         "Region 2: the mass fractions sum to 1.4, more than 1.01"},
        {"cleared fractions",
         {},
         {},
         nullptr,
         {0.0, 0.0},
         "Region 2: the mass fraction of Nickel must be in (0, 1], not 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        specimen.clearRegions();
        compose({kIron});
        specimen.addRegions(1);
        specimen.getRegion(1).addElement(kNickel, 0.5);
        specimen.getRegion(1).addElement(29, 0.5);
        specimen.getRegion(1).update();
        Dialog dialog = open();
        qelListView& elements = dialog->getElementsList();
        click(dialog, IDC_SPECIMEN_NEXT_REGION);
        for (size_t row = 0; row < c.typed.size(); ++row)
            settingstest::editCell(elements, static_cast<int>(row), c.typed[row]);
        if (c.typed.empty()) click(dialog, IDC_SPECIMEN_CLEAR_FRACTIONS);
        if (!c.computed.empty()) {
            select(elements, c.computed);
            guitest::DialogAnswerer answerer;
            click(dialog, IDC_SPECIMEN_COMPUTE_SELECTION);
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Compute Selection");
            EXPECT_EQ(answerer.boxes()[0].text, c.computeWarning);
            EXPECT_EQ(cellText(elements, 1), "0.5");
        }
        ASSERT_EQ(dialog->getRegion(1).getNumberOfAtoms(), 2);
        EXPECT_EQ(dialog->getRegion(1).getAtom(0).getMassFraction(), c.fractions[0]);
        EXPECT_EQ(dialog->getRegion(1).getAtom(1).getMassFraction(), c.fractions[1]);

        // OK from region 1: the refused region is shown.
        click(dialog, IDC_SPECIMEN_PREVIOUS_REGION);
        {
            guitest::DialogAnswerer answerer;
            settingstest::pressButton(dialog.window(), IDOK);
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Mass Fraction Error");
            EXPECT_EQ(answerer.boxes()[0].text, c.okWarning);
        }
        EXPECT_TRUE(dialog.isOpen());
        EXPECT_EQ(dialog->getCurrentRegion(), 1);
        EXPECT_EQ(specimen.getRegion(1).getAtom(0).getMassFraction(), 0.5);
        EXPECT_EQ(specimen.getRegion(1).getAtom(1).getMassFraction(), 0.5);
        settingstest::pressButton(dialog.window(), IDCANCEL);
    }
}

// Every composition that OK takes is saved by Write Sample File and read back by Read Sample File,
// with the fractions the file holds.
TEST_F(SpecimenDialogTest, EveryCompositionOkTakesIsSavedAndReadBack) {
    const struct {
        const char* name;
        std::vector<int> elements;
        std::vector<const char*> typed;  // fractions typed in turn; none keeps the equal shares
        std::vector<int> computed;       // rows given the rest with Compute Selection
    } cases[] = {
        {"equal thirds", {kIron, kNickel, 29}, {}, {}},
        {"typed", {kIron, kNickel}, {"0.7", "0.3"}, {}},
        {"a thin mixture", {kIron, kNickel}, {"0.25", "0.5"}, {}},
        {"a sum at the bound", {kIron, kNickel}, {"0.505", "0.505"}, {}},
        {"the rest computed", {kIron, kNickel, 29}, {"0.6", "0", "0"}, {1, 2}},
        {"a trace computed", {kIron, kNickel}, {"0.9999999999999999", "0"}, {1}},
        {"a trace typed", {kIron, kNickel}, {"1", "1e-300"}, {}},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        specimen.clearRegions();
        {
            Dialog dialog = open();
            std::vector<int> rows;
            for (int z : c.elements) rows.push_back(z - 1);
            select(dialog->getAvailableList(), rows);
            click(dialog, IDC_SPECIMEN_ADD_ELEMENTS);
            qelListView& elements = dialog->getElementsList();
            for (size_t row = 0; row < c.typed.size(); ++row)
                settingstest::editCell(elements, static_cast<int>(row), c.typed[row]);
            if (!c.computed.empty()) {
                select(elements, c.computed);
                click(dialog, IDC_SPECIMEN_COMPUTE_SELECTION);
            }
            guitest::DialogAnswerer answerer;
            settingstest::pressButton(dialog.window(), IDOK);
            EXPECT_TRUE(answerer.boxes().empty());
            ASSERT_FALSE(dialog.isOpen());
        }
        const Region& accepted = specimen.getRegion(0);
        ASSERT_EQ(accepted.getNumberOfAtoms(), static_cast<int>(c.elements.size()));

        Specimen back;
        ASSERT_NO_FATAL_FAILURE(saveAndReadBack(folder / "saved.sam", back));
        ASSERT_EQ(back.getRegion(0).getNumberOfAtoms(), accepted.getNumberOfAtoms());
        for (int i = 0; i < accepted.getNumberOfAtoms(); ++i) {
            EXPECT_EQ(back.getRegion(0).getAtom(i).getAtomicNumber(), accepted.getAtom(i).getAtomicNumber());
            EXPECT_EQ(back.getRegion(0).getAtom(i).getMassFraction(), accepted.getAtom(i).getMassFraction());
            EXPECT_GT(back.getRegion(0).getAtom(i).getMassFraction(), 0.0);
        }
    }
}

// "Clear" takes the region's elements and nothing else: a sphere or cylinder stays itself, with its own
// rows and values (the region's clear made it the default box under the old shape's labels).
TEST_F(SpecimenDialogTest, ClearKeepsTheRegionsVolumeAndItsRows) {
    const struct {
        int kind;
        std::vector<const char*> labels;  // of the geometry rows, from row 6
    } shapes[] = {
        {qelVolumeConvex::kSphere, {"X position (nm)", "Y position (nm)", "Z position (nm)", "Radius (nm)"}},
        {qelVolumeConvex::kBox,
         {"X position min (nm)", "X position max (nm)", "Y position min (nm)", "Y position max (nm)",
          "Z position min (nm)", "Z position max (nm)"}},
        {qelVolumeConvex::kCylinder,
         {"X position (nm)", "Y position (nm)", "Z position (nm)", "X direction", "Y direction",
          "Z direction", "Length (nm)", "Radius (nm)"}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.kind);
        specimen.clearRegions();
        compose({29});
        specimen.addRegions(1);
        Region& grain = specimen.getRegion(1);
        grain.addElement(kIron, 1.0);
        qelVolume& volume = grain.getVolume();
        volume.setVolumeType(shape.kind);
        if (stcSphere* sphere = volume.getSphere()) sphere->radius = 70.0;
        if (stcCylinder* cylinder = volume.getCylinder()) {
            cylinder->direction = {0.0, 0.0, 1.0};
            cylinder->length = 300.0;
            cylinder->radius = 40.0;
        }
        grain.setUseUserDensity(true);
        grain.setUserDensity_g_cm3(7.0);
        grain.update();
        // What OK hands back: the same specimen, the grain without its elements.
        Specimen expected;
        expected.copy(specimen);
        expected.getRegion(1).removeElement(0);
        expected.getRegion(1).update();
        Dialog dialog = open();
        click(dialog, IDC_SPECIMEN_NEXT_REGION);
        qelListView& rows = dialog->getRegionList();
        std::vector<std::string> before;
        for (int row = 0; row < rows.getRowCount(); ++row) before.push_back(cellText(rows, row));
        click(dialog, IDC_SPECIMEN_CLEAR);
        EXPECT_EQ(dialog->getRegion(1).getNumberOfAtoms(), 0);
        EXPECT_EQ(dialog->getRegion(1).getVolume().getKind(), shape.kind);
        ASSERT_EQ(rows.getRowCount(), static_cast<int>(6 + shape.labels.size()));
        EXPECT_EQ(cellText(rows, qelSpecimenDlg::kRowGeometry), before[qelSpecimenDlg::kRowGeometry]);
        for (size_t i = 0; i < shape.labels.size(); ++i) {
            const int row = static_cast<int>(6 + i);
            EXPECT_STREQ(rows.getCellText(row, 0), shape.labels[i]);
            EXPECT_EQ(cellText(rows, row), before[static_cast<size_t>(row)]) << shape.labels[i];
        }
        // The composition's own density goes with it, as when its last element is removed.
        EXPECT_FALSE(dialog->getRegion(1).getUseUserDensity());
        EXPECT_EQ(cellText(rows, 0), "0");
        // Region 0 keeps its copper: OK takes the cleared region, volume and all.
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        EXPECT_TRUE(answerer.boxes().empty());
        ASSERT_FALSE(dialog.isOpen());
        EXPECT_TRUE(SpecimenParameters::haveSameSettings(specimen, expected));
    }
}

// OK refuses a specimen in which no region has an element, as set-up and the specimen file do, and
// says so; the specimen is left as it was until an element is given again.
TEST_F(SpecimenDialogTest, OkRefusesASpecimenWithoutElements) {
    compose({29});
    specimen.addRegions(1);
    Specimen before;
    before.copy(specimen);
    Dialog dialog = open();
    click(dialog, IDC_SPECIMEN_CLEAR);
    {
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Specimen Error");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "No region of the specimen has elements: add at least one element to a region.");
    }
    ASSERT_TRUE(dialog.isOpen());
    EXPECT_TRUE(SpecimenParameters::haveSameSettings(specimen, before));
    // An element in the other region is enough.
    click(dialog, IDC_SPECIMEN_NEXT_REGION);
    select(dialog->getAvailableList(), {kNickel - 1});
    click(dialog, IDC_SPECIMEN_ADD_ELEMENTS);
    guitest::DialogAnswerer answerer;
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(specimen.getRegion(0).getNumberOfAtoms(), 0);
    EXPECT_TRUE(specimen.getRegion(1).hasElement(kNickel));
}

// On the run's specimen OK takes only elements that the run's absorption data take at its beam energy
// (set-up's rule): the box names the region, the element and the data, and the dialog shows the region
// with the element selected. A specimen of no run meets no absorption data.
TEST_F(SpecimenDialogTest, OnTheRunsSpecimenOkTakesOnlyElementsTheAbsorptionDataTake) {
    compose({29});
    specimen.addRegions(1);
    const std::string advice =
        "; choose another element, or other Mass Absorption Coefficients in Model Settings";
    const struct {
        MACSOURCE mac;
        double energy_keV;
        int element;
        std::string box;  // empty: taken
    } cases[] = {
        {kMacSourceChantler2005, 20.0, 93,
         "Region 2: Neptunium is beyond the elements 1 to 92 of the Mass Absorption Coefficients Chantler "
         "(2005)" +
             advice},
        {kMacSourceHenke, 20.0, 92, ""},
        {kMacSourceHeinrichData, 20.0, 86,
         "Region 2: Radon is beyond the elements 1 to 85 of the Mass Absorption Coefficients Heinrich Data "
         "(1966)" +
             advice},
        {kMacSourceHeinrichData, 20.0, 85, ""},
        {kMacSourceHeinrichParameters, 121.8, 94,
         "Region 2: Plutonium takes beams only up to 121.79 keV with the Mass Absorption Coefficients "
         "Heinrich Parameters (1987), not the beam energy of 121.8 keV: above its K edge they have no sound "
         "coefficients for it" +
             advice},
        {kMacSourceHeinrichParameters, 121.79, 94, ""},
        {kMacSourceHeinrichParameters, 20.0, 96, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        Specimen before;
        before.copy(specimen);
        const SpecimenRunLimits run{c.mac, c.energy_keV};
        Dialog dialog([&](qelDialog** cell) {
            createSpecimenDlg(fwtest::instance(), nullptr, cell, 0, 1, &specimen, run);
        });
        click(dialog, IDC_SPECIMEN_NEXT_REGION);
        select(dialog->getAvailableList(), {kNickel - 1, c.element - 1});
        click(dialog, IDC_SPECIMEN_ADD_ELEMENTS);
        click(dialog, IDC_SPECIMEN_PREVIOUS_REGION);
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        if (c.box.empty()) {
            EXPECT_TRUE(answerer.boxes().empty());
            EXPECT_FALSE(dialog.isOpen());
            EXPECT_TRUE(specimen.getRegion(1).hasElement(c.element));
            specimen.copy(before);
            continue;
        }
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Element Error");
        EXPECT_EQ(answerer.boxes()[0].text, c.box);
        ASSERT_TRUE(dialog.isOpen());
        EXPECT_EQ(dialog->getCurrentRegion(), 1);
        EXPECT_EQ(SendMessageA(dialog->getElementsList().getWindow(), LVM_GETNEXTITEM,
                               static_cast<WPARAM>(-1), LVNI_SELECTED),
                  1);  // after nickel
        EXPECT_TRUE(SpecimenParameters::haveSameSettings(specimen, before));
    }
    Dialog dialog = open();
    click(dialog, IDC_SPECIMEN_NEXT_REGION);
    select(dialog->getAvailableList(), {92});
    click(dialog, IDC_SPECIMEN_ADD_ELEMENTS);
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_TRUE(specimen.getRegion(1).hasElement(93));
}

// Every specimen that OK takes, regions cleared, shaped and given their own density as a user would,
// is saved by Write Sample File and read back by Read Sample File with the same settings.
TEST_F(SpecimenDialogTest, EverySpecimenOkTakesIsSavedAndReadBack) {
    using Steps = std::function<void(Dialog&)>;
    const struct {
        const char* name;
        Steps steps;
    } cases[] = {
        {"copper, and a sphere cleared",
         [](Dialog& d) {
             click(d, IDC_SPECIMEN_NEXT_REGION);
             click(d, IDC_SPECIMEN_CLEAR);
         }},
        {"region 0 cleared, the cylinder holds nickel and iron",
         [](Dialog& d) {
             click(d, IDC_SPECIMEN_CLEAR);
             click(d, IDC_SPECIMEN_NEXT_REGION);
             select(d->getAvailableList(), {kIron - 1, kNickel - 1});
             click(d, IDC_SPECIMEN_ADD_ELEMENTS);
             settingstest::pickChoice(d->getRegionList(), qelSpecimenDlg::kRowGeometry,
                                      qelVolumeConvex::kCylinder);
             // Along z, a direction that is unit as typed.
             settingstest::editCell(d->getRegionList(), 9, "0");
             settingstest::editCell(d->getRegionList(), 10, "0");
             settingstest::editCell(d->getRegionList(), 12, "30");
             settingstest::editCell(d->getRegionList(), 13, "5");
         }},
        {"a third region of gold with its own density",
         [](Dialog& d) {
             click(d, IDC_SPECIMEN_ADD_REGION);
             click(d, IDC_SPECIMEN_NEXT_REGION);
             click(d, IDC_SPECIMEN_NEXT_REGION);
             select(d->getAvailableList(), {78});
             click(d, IDC_SPECIMEN_ADD_ELEMENTS);
             click(d, IDC_SPECIMEN_USER_DENSITY);
             settingstest::editCell(d->getRegionList(), qelSpecimenDlg::kRowUserDensity, "18.5");
         }},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        specimen.clearRegions();
        compose({29});
        specimen.addRegions(1);
        Region& grain = specimen.getRegion(1);
        grain.getVolume().setVolumeType(qelVolumeConvex::kSphere);
        grain.getVolume().getSphere()->radius = 50.0;
        grain.addElement(kIron, 1.0);
        grain.update();
        {
            Dialog dialog = open();
            c.steps(dialog);
            guitest::DialogAnswerer answerer;
            settingstest::pressButton(dialog.window(), IDOK);
            EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
            ASSERT_FALSE(dialog.isOpen());
        }
        Specimen back;
        ASSERT_NO_FATAL_FAILURE(saveAndReadBack(folder / "saved.sam", back));
        EXPECT_TRUE(SpecimenParameters::haveSameSettings(back, specimen));
    }
}

// The cylinder code measures along a unit axis: OK hands the specimen the direction made unit, as
// Read Sample File gives it, and a reopened dialog shows it so; Write Sample File then Read Sample
// File gives back the cylinder that OK handed over.
TEST_F(SpecimenDialogTest, OkHandsOverTheCylinderDirectionAsTheReaderHoldsIt) {
    const double third = 1.0 / std::sqrt(3.0);
    const struct {
        const char* name;
        std::vector<const char*> typed;  // x, y and z in turn; none keeps the new cylinder's (1, 1, 1)
        stcPoint unit;
        std::vector<std::string> shown;  // the direction rows when the dialog is opened again
    } cases[] = {
        {"along z, length 2", {"0", "0", "2"}, {0.0, 0.0, 1.0}, {"0", "0", "1"}},
        {"a 3-4-5 direction", {"3", "0", "4"}, {0.6, 0.0, 0.8}, {"0.6", "0", "0.8"}},
        {"short and backward", {"0", "-1e-3", "0"}, {0.0, -1.0, 0.0}, {"0", "-1", "0"}},
        {"as the new cylinder has it", {}, {third, third, third}, {}},
        {"already unit", {"0", "1", "0"}, {0.0, 1.0, 0.0}, {"0", "1", "0"}},
        // Components whose squares would overflow or underflow.
        {"along z, length 1e300", {"0", "0", "1e300"}, {0.0, 0.0, 1.0}, {"0", "0", "1"}},
        {"along x, length 1e-300", {"1e-300", "0", "0"}, {1.0, 0.0, 0.0}, {"1", "0", "0"}},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        specimen.clearRegions();
        compose({kIron});
        {
            Dialog dialog = open();
            qelListView& list = dialog->getRegionList();
            settingstest::pickChoice(list, qelSpecimenDlg::kRowGeometry, qelVolumeConvex::kCylinder);
            for (size_t i = 0; i < c.typed.size(); ++i)
                settingstest::editCell(list, 9 + static_cast<int>(i), c.typed[i]);
            settingstest::editCell(list, 12, "3");
            settingstest::editCell(list, 13, "7");
            guitest::DialogAnswerer answerer;
            settingstest::pressButton(dialog.window(), IDOK);
            EXPECT_TRUE(answerer.boxes().empty());
            ASSERT_FALSE(dialog.isOpen());
        }
        const stcCylinder* accepted = specimen.getRegion(0).getVolume().getCylinder();
        ASSERT_NE(accepted, nullptr);
        EXPECT_EQ(accepted->direction.x, c.unit.x);
        EXPECT_EQ(accepted->direction.y, c.unit.y);
        EXPECT_EQ(accepted->direction.z, c.unit.z);
        EXPECT_EQ(accepted->length, 30.0);
        EXPECT_EQ(accepted->radius, 70.0);
        if (!c.shown.empty()) {
            Dialog dialog = open();
            for (int i = 0; i < 3; ++i) EXPECT_EQ(cellText(dialog->getRegionList(), 9 + i), c.shown[i]) << i;
            settingstest::pressButton(dialog.window(), IDCANCEL);
        }

        Specimen back;
        ASSERT_NO_FATAL_FAILURE(saveAndReadBack(folder / "cylinder.sam", back));
        EXPECT_TRUE(SpecimenParameters::haveSameSettings(back, specimen));
    }
}

// A shape picked and not sized keeps its default: a cylinder of length -1, a sphere of radius 0.
// OK refuses what Read Sample File would refuse, naming the row, shows that region and changes
// nothing; once sized, OK takes the region and Write then Read Sample File gives it back.
TEST_F(SpecimenDialogTest, OkRefusesAVolumeTheReaderRefuses) {
    const struct {
        const char* name;
        int kind;
        std::vector<std::pair<int, const char*>> typed;  // region rows and their texts
        const char* okWarning;                           // none: OK takes it
    } cases[] = {
        {"new cylinder", qelVolumeConvex::kCylinder, {}, "Region 2: Length (nm) must be above 0"},
        {"new sphere", qelVolumeConvex::kSphere, {}, "Region 2: Radius (nm) must be above 0"},
        {"sphere sized", qelVolumeConvex::kSphere, {{9, "4"}}, nullptr},
        {"cylinder of length typed", qelVolumeConvex::kCylinder, {{12, "2.5"}}, nullptr},
        {"cylinder sized", qelVolumeConvex::kCylinder, {{12, "2.5"}, {13, "0.5"}, {11, "-1"}}, nullptr},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        specimen.clearRegions();
        compose({kIron});
        specimen.addRegions(1);
        specimen.getRegion(1).addElement(kNickel, 1.0);
        specimen.getRegion(1).update();
        Specimen before;
        before.copy(specimen);
        Dialog dialog = open();
        click(dialog, IDC_SPECIMEN_NEXT_REGION);
        qelListView& list = dialog->getRegionList();
        settingstest::pickChoice(list, qelSpecimenDlg::kRowGeometry, c.kind);
        for (const auto& [row, text] : c.typed) settingstest::editCell(list, row, text);
        click(dialog, IDC_SPECIMEN_PREVIOUS_REGION);
        pressOkExpectingGeometryError(dialog, c.okWarning);
        if (c.okWarning != nullptr) {
            EXPECT_TRUE(dialog.isOpen());
            EXPECT_EQ(dialog->getCurrentRegion(), 1);
            EXPECT_TRUE(SpecimenParameters::haveSameSettings(specimen, before));
            settingstest::pressButton(dialog.window(), IDCANCEL);
            continue;
        }
        ASSERT_FALSE(dialog.isOpen());
        ASSERT_EQ(specimen.getRegion(1).getVolume().getKind(), c.kind);

        Specimen back;
        ASSERT_NO_FATAL_FAILURE(saveAndReadBack(folder / "shape.sam", back));
        EXPECT_TRUE(SpecimenParameters::haveSameSettings(back, specimen));
    }
}

// A specimen handed to the dialog with a box turned inside out (the edits keep a minimum at most its
// maximum, so only a specimen built so reaches OK) names both rows.
TEST_F(SpecimenDialogTest, OkRefusesABoxWhoseMinimumExceedsItsMaximum) {
    compose({kIron});
    specimen.addRegions(1);
    specimen.getRegion(1).getVolume().setVolumeType(qelVolumeConvex::kBox);
    specimen.getRegion(1).getVolume().getBox()->min.y = 20.0;
    Dialog dialog = open();
    {
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text,
                  "Region 2: Y position min (nm) must not exceed Y position max (nm)");
    }
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_EQ(dialog->getCurrentRegion(), 1);
    settingstest::pressButton(dialog.window(), IDCANCEL);
}

// A box whose minimum equals its maximum beside a region with extent is taken, as a stored set holds
// a film of thickness 0 and runs it. A specimen none of whose regions with elements has a volume has no
// extent at all, and every run refuses it: OK refuses it too, naming the first such region's rows as a
// typed value that makes it so is refused, and shows that region.
TEST_F(SpecimenDialogTest, OkTakesAFlatBoxBesideOthersButNoSpecimenWithoutExtent) {
    constexpr double kNotFlat = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double stcPoint::*axis;
        double ironFlatAt;      // region 1, of iron, flat along the axis there too (NaN: not flat)
        bool nickel;            // region 2 holds nickel
        const char* okWarning;  // none: OK takes it
    } cases[] = {
        {"nickel film of thickness 0", &stcPoint::z, kNotFlat, true, nullptr},
        {"nickel film flat along X", &stcPoint::x, kNotFlat, true, nullptr},
        {"nickel film flat along Y", &stcPoint::y, kNotFlat, true, nullptr},
        {"empty box of thickness 0", &stcPoint::z, kNotFlat, false, nullptr},
        {"iron and nickel of thickness 0", &stcPoint::z, 0.0, true,
         "Region 1: Z position min (nm) must be below Z position max (nm), or another region with elements "
         "must have a volume with extent along X, Y and Z"},
        {"iron and nickel of thickness 0 below the surface", &stcPoint::z, 500.0, true,
         "Region 1: Z position min (nm) must be below Z position max (nm), or another region with elements "
         "must have a volume with extent along X, Y and Z"},
        {"iron of thickness 0 beside an empty flat box", &stcPoint::z, 0.0, false,
         "Region 1: Z position min (nm) must be below Z position max (nm)"},
        {"iron flat along X beside a nickel film flat along X", &stcPoint::x, 0.0, true,
         "Region 1: X position min (nm) must be below X position max (nm), or another region with elements "
         "must have a volume with extent along X, Y and Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        specimen.clearRegions();
        specimen.getRegion(0).getVolume().setDefaultVolume(qelVolumeConvex::kBox);  // kept by the clear
        compose({kIron});
        specimen.addRegions(1);
        Region& film = specimen.getRegion(1);
        if (c.nickel) film.addElement(kNickel, 1.0);
        film.update();
        stcBox* box = film.getVolume().getBox();
        box->min.*c.axis = box->max.*c.axis = 0.0;
        if (!std::isnan(c.ironFlatAt)) {
            stcBox* iron = specimen.getRegion(0).getVolume().getBox();
            iron->min.*c.axis = iron->max.*c.axis = c.ironFlatAt;
        }
        Dialog dialog = open();
        click(dialog, IDC_SPECIMEN_NEXT_REGION);
        pressOkExpectingGeometryError(dialog, c.okWarning);
        if (c.okWarning == nullptr) {
            EXPECT_FALSE(dialog.isOpen());
            continue;
        }
        EXPECT_TRUE(dialog.isOpen());
        EXPECT_EQ(dialog->getCurrentRegion(), 0);
        settingstest::pressButton(dialog.window(), IDCANCEL);
    }
}

// A region that uses its own density with none given (0) is refused at OK, naming the region; the
// run would refuse it.
TEST_F(SpecimenDialogTest, OkRefusesAUserDensityThatTheRunRefuses) {
    compose({kIron});
    specimen.addRegions(1);
    specimen.getRegion(1).addElement(kNickel, 1.0);
    Dialog dialog = open();
    click(dialog, IDC_SPECIMEN_NEXT_REGION);
    ASSERT_EQ(dialog->getCurrentRegion(), 1);
    click(dialog, IDC_SPECIMEN_USER_DENSITY);
    ASSERT_TRUE(dialog->getRegion(1).getUseUserDensity());
    click(dialog, IDC_SPECIMEN_PREVIOUS_REGION);
    {
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "User Density Error");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "Region 2: the user density must be in [1e-287, 100] g/cm3, not 0");
    }
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_EQ(dialog->getCurrentRegion(), 1);
    EXPECT_FALSE(specimen.getRegion(1).getUseUserDensity());
    settingstest::editCell(dialog->getRegionList(), qelSpecimenDlg::kRowUserDensity, "8.9");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_TRUE(specimen.getRegion(1).getUseUserDensity());
    EXPECT_EQ(specimen.getRegion(1).getUserDensity_g_cm3(), 8.9);
}

}  // namespace
