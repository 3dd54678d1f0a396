// The Physical Model Settings dialog on a model of the test, driven by messages.
#include <gtest/gtest.h>

#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelModelDlg.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"

using settingstest::cellText;

namespace {

ModelChoice& collisionScreening(PhysicalModel& model) {
    return model.getAtomModels().getCollisionModel().getScreeningModel().getModelChoice();
}

class ModelDialogTest : public ::testing::Test {
  protected:
    ModelDialogTest() : processMac(getMacModel()) {
        model.setXRayMassAbsorptionCoefficientModel(kMacSourceHenke);
        setMacModel(kMacSourceHenke);
    }
    ~ModelDialogTest() override { setMacModel(processMac); }

    using Dialog = settingstest::Modeless<qelModelDlg>;
    Dialog open() { return settingstest::openModeless<qelModelDlg>(createModelDlg, model); }

    const MACSOURCE processMac;
    PhysicalModel model;
};

TEST_F(ModelDialogTest, ShowsEveryChoiceByName) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(guitest::windowText(dialog.window()), "Physical Model Settings");
    ASSERT_EQ(list.getRowCount(), qelModelDlg::kRowCount);
    settingstest::expectCells(list, {{1, "Bethe"},
                                     {6, "Browning"},
                                     {9, "Henke"},
                                     {11, "Bote (2009)"},
                                     {12, "Kirkpatrick & Wiedman"},
                                     {14, "Bethe & Joy & Luo"},
                                     {10, ""}});
    EXPECT_EQ(settingstest::cellColours(list, 13, 0).first, settings_colours::kGreen);
}

TEST_F(ModelDialogTest, RowsThreeAndSevenEditTheSameChoice) {
    // A choice beyond the names, as a file could hold it.
    collisionScreening(model).setMaximum(1);
    collisionScreening(model).setModel(1);
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(cellText(list, 3), "Unknown (1)");
    EXPECT_EQ(cellText(list, 7), "Unknown (1)");
    settingstest::pickChoice(list, 7, 0);
    EXPECT_EQ(cellText(list, 7), "Henoc & Maurice");
    EXPECT_EQ(cellText(list, 3), "Henoc & Maurice");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog.window(), IDOK));
}

TEST_F(ModelDialogTest, OkCopiesTheChoicesAndSetsTheProcessWideAbsorptionModel) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    settingstest::pickChoice(list, qelModelDlg::kRowMac, 3);
    settingstest::pickChoice(list, 6, 2);
    settingstest::pickChoice(list, 12, 2);
    settingstest::pickChoice(list, 14, 4);
    EXPECT_EQ(cellText(list, 9), "Chantler (2005)");
    EXPECT_EQ(cellText(list, 6), "Veltan");
    // Escape keeps the choice.
    settingstest::pickChoice(list, 4, -1);
    EXPECT_EQ(cellText(list, 4), "Mott & Browning");
    EXPECT_EQ(getMacModel(), kMacSourceHenke);
    const RANDOM_NUMBER_Model generator = model.getRandomNumberGeneratorModel();

    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(getMacModel(), kMacSourceChantler2005);
    EXPECT_EQ(model.getXRayMassAbsorptionCoefficientModel(), kMacSourceChantler2005);
    EXPECT_EQ(model.getAtomModels().getCollisionModel().getModel(), 2);
    EXPECT_EQ(model.getXRayCSBremsstrahlungModel().getModel(), 2);
    EXPECT_EQ(model.getRegionModels().getEnergyLossModel().getModel(), 4);
    EXPECT_EQ(model.getAtomModels().getCrossSectionModel().getModel(), 0);
    EXPECT_EQ(model.getRandomNumberGeneratorModel(), generator);
}

TEST_F(ModelDialogTest, CancelAfterChangesLeavesModelAndProcessChoice) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    settingstest::pickChoice(list, qelModelDlg::kRowMac, 3);
    settingstest::pickChoice(list, 6, 0);
    settingstest::pressButton(dialog.window(), IDCANCEL);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(getMacModel(), kMacSourceHenke);
    EXPECT_EQ(model.getXRayMassAbsorptionCoefficientModel(), kMacSourceHenke);
    EXPECT_EQ(model.getAtomModels().getCollisionModel().getModel(), 1);
}

TEST_F(ModelDialogTest, AnAbsorptionChoiceWithoutANameOpensAndCanBeReplaced) {
    model.setXRayMassAbsorptionCoefficientModel(7);
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(cellText(list, qelModelDlg::kRowMac), "Unknown (7)");
    EXPECT_EQ(settingstest::shownChoice(list, qelModelDlg::kRowMac), CB_ERR);
    EXPECT_EQ(cellText(list, qelModelDlg::kRowMac), "Unknown (7)");
    EXPECT_EQ(dialog->getMacChoice(), 7);
    settingstest::pickChoice(list, qelModelDlg::kRowMac, 1);
    EXPECT_EQ(cellText(list, qelModelDlg::kRowMac), "Heinrich Data (1966)");
    EXPECT_EQ(dialog->getMacChoice(), 1);
}

}  // namespace
