// The Physical Model Settings dialog on a model of the test, driven by messages.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelModelDlg.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"

using settingstest::cellText;

namespace {

// Returns, by reference, the screening choice inside the collision model of the model's atom
// models, so a test can change the value the dialog will read before it opens.
ModelChoice& collisionScreening(PhysicalModel& model) {
    return model.getAtomModels().getCollisionModel().getScreeningModel().getModelChoice();
}

// The fixture saves the process-wide absorption choice first, then puts both the model and the
// process on Henke, so every test starts from Henke. The destructor puts the saved choice back,
// because pressing OK changes the process-wide value and that change would otherwise carry into
// later tests.
class ModelDialogTest : public ::testing::Test {
  protected:
    ModelDialogTest() : processMac(getMacModel()) {
        model.setXRayMassAbsorptionCoefficientModel(kMacSourceHenke);
        setMacModel(kMacSourceHenke);
    }
    ~ModelDialogTest() override { setMacModel(processMac); }

    using Dialog = settingstest::Modeless<qelModelDlg>;
    // Opens the dialog modelessly on the fixture's model with no run, so no specimen check applies
    // on OK.
    Dialog open() { return settingstest::openModeless<qelModelDlg>(createModelDlg, model); }

    // Declared before the model, so it is initialised first, from the process value as it was
    // before the constructor body set Henke.
    const MACSOURCE processMac;
    PhysicalModel model;
};

// Row 10 is expected blank while its neighbours carry names. The colour check reads the first of
// the pair returned for row 13, column 0.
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
    // With the maximum at 1, the stored value 1 is a choice that has no name, and rows 3 and 7
    // both render it as "Unknown (1)".
    collisionScreening(model).setModel(1);
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(cellText(list, 3), "Unknown (1)");
    EXPECT_EQ(cellText(list, 7), "Unknown (1)");
    // Picking entry 0 on row 7 renames row 3 as well, which shows that both rows edit one stored
    // choice; after the pick the focus is on OK.
    settingstest::pickChoice(list, 7, 0);
    EXPECT_EQ(cellText(list, 7), "Henoc & Maurice");
    EXPECT_EQ(cellText(list, 3), "Henoc & Maurice");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog.window(), IDOK));
}

// Entry 3 on kRowMac shows as "Chantler (2005)" on row 9, yet the process-wide choice stays Henke
// until OK. OK writes it to both the process and the model. The picks of 2, 2 and 4 on rows 6, 12
// and 14 reach the stored choices checked below, and the choices not edited, the cross section and
// the random number generator, keep their values.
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
    // Saved before OK, so the comparison after OK shows that OK leaves the generator alone.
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

// Cancel after picks on kRowMac and row 6 leaves the process choice, the model's absorption choice
// and the collision choice unchanged; the fixture model holds 1 for the collision choice.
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

// On the run's model OK takes only absorption data that cover every element of the run's specimen
// (set-up's rule), and names the first region and element that they lack.
TEST_F(ModelDialogTest, OnTheRunsModelOkTakesOnlyDataThatCoverTheSpecimensElements) {
    // Region 1 holds element 29, and region 2 holds elements 8 and 86.
    const ModelRunLimits run{20.0, {{29}, {8, 86}}};  // radon beside oxygen in region 2
    const struct {
        MACSOURCE mac;
        const char* box;  // empty: taken
    } cases[] = {
        {kMacSourceHenke, ""},
        {kMacSourceHeinrichData,
         "Region 2: Radon is beyond the elements 1 to 85 of the Mass Absorption Coefficients Heinrich Data "
         "(1966); choose other Mass Absorption Coefficients"},
        {kMacSourceHeinrichParameters, ""},
        {kMacSourceChantler2005, ""},
    };
    // Each case starts from Henke again, because an accepted case writes its choice into the
    // model, and the next case must see only the change from its own OK. The DialogAnswerer is
    // made before OK, so any error box is answered and recorded. A refused OK leaves the dialog
    // open and the model on Henke. For Heinrich Data, element 86 lies beyond its range of 1 to 85,
    // so region 2 is named.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mac);
        model.setXRayMassAbsorptionCoefficientModel(kMacSourceHenke);
        Dialog dialog(
            [&](qelDialog** cell) { createModelDlg(fwtest::instance(), nullptr, cell, 0, 1, &model, run); });
        settingstest::pickChoice(dialog->getList(), qelModelDlg::kRowMac, c.mac);
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        // An empty expected text marks a case that OK accepts.
        const bool taken = std::string(c.box).empty();
        EXPECT_EQ(dialog.isOpen(), !taken);
        EXPECT_EQ(model.getXRayMassAbsorptionCoefficientModel(), taken ? c.mac : kMacSourceHenke);
        if (taken) {
            EXPECT_TRUE(answerer.boxes().empty());
            continue;
        }
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Physical Model Settings Error");
        EXPECT_EQ(answerer.boxes()[0].text, c.box);
    }
    // A model of no run meets no specimen.
    Dialog dialog = open();
    // Without a run, Heinrich Data is accepted, although element 86 makes the case above refuse
    // it.
    settingstest::pickChoice(dialog->getList(), qelModelDlg::kRowMac, kMacSourceHeinrichData);
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(model.getXRayMassAbsorptionCoefficientModel(), kMacSourceHeinrichData);
}

TEST_F(ModelDialogTest, AnAbsorptionChoiceWithoutANameOpensAndCanBeReplaced) {
    // 7 has no name in the list. The row shows "Unknown (7)" and the shown selection is CB_ERR,
    // while the cell text and getMacChoice keep 7 until a named entry is picked.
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
