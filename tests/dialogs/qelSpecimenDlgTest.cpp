// The Specimen Settings dialog on a specimen of the test, driven by messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelSpecimenDlg.h"
#include "dialogs/resource.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"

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
    static double fraction(qelSpecimenDlg& dialog, int index) {
        return dialog.getRegion(dialog.getCurrentRegion()).getAtom(index).getMassFraction();
    }
    // Region 0 with the elements (equal fractions at first).
    void compose(std::vector<int> elements) {
        for (int z : elements) specimen.getRegion(0).addElement(z, 1.0 / elements.size());
        specimen.getRegion(0).update();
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
    guitest::pumpFor(700);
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

TEST_F(SpecimenDialogTest, GeometryEdits) {
    Dialog dialog = open();
    qelListView& regionList = dialog->getRegionList();
    qelListView& specimenList = dialog->getSpecimenList();
    ASSERT_EQ(dialog->getRegion(0).getVolume().getKind(), qelVolumeConvex::kBox);
    // Box again: the default box.
    settingstest::pickChoice(regionList, qelSpecimenDlg::kRowGeometry, 1);
    EXPECT_EQ(cellText(regionList, 11), "0.1");
    EXPECT_EQ(regionList.getRowCount(), 12);

    // A minimum above its maximum is refused.
    expectRefused(regionList, 6, "5", "X position min (nm) must be below the maximum");
    EXPECT_EQ(cellText(regionList, 6), "0");
    EXPECT_EQ(dialog->getRegion(0).getVolume().getBox()->min.x, 0.0);

    // A sphere: its radius sets the extent.
    settingstest::pickChoice(regionList, qelSpecimenDlg::kRowGeometry, 0);
    ASSERT_EQ(regionList.getRowCount(), 10);
    EXPECT_STREQ(regionList.getCellText(9, 0), "Radius (nm)");
    settingstest::editCell(regionList, 9, "20");
    EXPECT_EQ(dialog->getRegion(0).getVolume().getSphere()->radius, 200.0);
    EXPECT_EQ(cellText(specimenList, 2), "-20");
    EXPECT_EQ(cellText(specimenList, 7), "20");
    const std::pair<const char*, const char*> refusals[] = {{"-1", "Radius (nm) must be above 0"},
                                                            {"0", "Radius (nm) must be above 0"},
                                                            {"x1", "Radius (nm) must be a finite number"},
                                                            {"1e999", "Radius (nm) must be a finite number"}};
    for (const auto& [text, warning] : refusals) {
        expectRefused(regionList, 9, text, warning);
        EXPECT_EQ(cellText(regionList, 9), "20");
        EXPECT_EQ(dialog->getRegion(0).getVolume().getSphere()->radius, 200.0);
    }

    // A cylinder: a direction of no length is refused.
    settingstest::pickChoice(regionList, qelSpecimenDlg::kRowGeometry, 2);
    ASSERT_EQ(regionList.getRowCount(), 14);
    settingstest::editCell(regionList, 9, "0");
    settingstest::editCell(regionList, 10, "0");
    expectRefused(regionList, 11, "0", "Z direction must leave the direction some length");
    EXPECT_EQ(cellText(regionList, 11), "1");
    const stcCylinder* cylinder = dialog->getRegion(0).getVolume().getCylinder();
    EXPECT_EQ(cylinder->direction.z, 1.0);
    expectRefused(regionList, 12, "-3", "Length (nm) must be above 0");
    EXPECT_EQ(cylinder->length, -1.0);
    settingstest::editCell(regionList, 12, "3");
    EXPECT_EQ(cylinder->length, 30.0);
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
