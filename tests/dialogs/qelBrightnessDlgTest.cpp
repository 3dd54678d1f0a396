// The Brightness dialog on a probe model of the test, driven by messages.
#include <gtest/gtest.h>

#include <cmath>

#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelBrightnessDlg.h"
#include "dialogs/resource.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"

using settingstest::cellText;
using settingstest::doubleText;

namespace {

// Each test builds a fresh Brightness model and opens the dialog on it. Tests read the dialog's
// working values through the Dialog handle, and read the model itself after OK or Cancel to see
// what was handed back.
class BrightnessDialogTest : public ::testing::Test {
  protected:
    // The beam is 20 keV and 1e-9 A, with a diameter of 50e-8 cm; the diameter row shows it in
    // ångström as 50e-8 × 1e8 = 50.
    BrightnessDialogTest() { brightness.setBeam(20.0, 1e-9, 50e-8); }

    using Dialog = settingstest::Modeless<qelBrightnessDlg>;
    Dialog open() { return settingstest::openModeless<qelBrightnessDlg>(createBrightnessDlg, brightness, 0); }
    // BM_CLICK goes through the button's own handling, so the dialog gets the notification a real
    // click gives. Pumping pending messages lets it switch the fixed quantity before the test
    // reads it.
    void fixDiameter(const Dialog& dialog) {
        SendMessageA(GetDlgItem(dialog.window(), IDC_FIXED_DIAMETER), BM_CLICK, 0, 0);
        guitest::pumpPending();
    }

    Brightness brightness;
};

TEST_F(BrightnessDialogTest, OpensOnTheBeamWithFixedCurrent) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(guitest::windowText(dialog.window()), "Brightness");
    ASSERT_EQ(list.getRowCount(), qelBrightnessDlg::kRowCount);
    EXPECT_STREQ(list.getCellText(qelBrightnessDlg::kRowDiameter, 0), "Beam diameter (A)");
    EXPECT_EQ(cellText(list, qelBrightnessDlg::kRowBeamEnergy), "20.0000000");
    EXPECT_EQ(cellText(list, qelBrightnessDlg::kRowCurrent), "1e-09");
    EXPECT_EQ(cellText(list, qelBrightnessDlg::kRowDiameter), "50.0000000");
    EXPECT_EQ(IsDlgButtonChecked(dialog.window(), IDC_FIXED_CURRENT), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog.window(), IDC_FIXED_DIAMETER), BST_UNCHECKED);
    fixDiameter(dialog);
    EXPECT_EQ(dialog->getFixedQuantity(), IDC_FIXED_DIAMETER);
}

TEST_F(BrightnessDialogTest, FixedQuantityDecidesWhatANewEnergyRecomputes) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    // This copy serves only as a calculator, so expected values come from the model's own formulas
    // rather than from numbers written into the test.
    Brightness expected = brightness;

    // Fixed current (the default): the diameter follows.
    settingstest::editCell(list, qelBrightnessDlg::kRowBeamEnergy, "10");
    // With the current fixed at 1e-9 A, 10 keV recomputes the diameter; that diameter is kept for
    // the fixed-diameter steps below.
    const double diameter = expected.computeBeamDiameter(10.0, 1e-9);
    EXPECT_EQ(dialog->beamCurrent_A, 1e-9);
    EXPECT_DOUBLE_EQ(dialog->beamDiameter_cm, diameter);
    // Derived, it has the digits of the other rows.
    EXPECT_EQ(cellText(list, qelBrightnessDlg::kRowDiameter), settingstest::floatText(diameter * 1e8));

    // Fixed diameter: the current follows.
    fixDiameter(dialog);
    // With the diameter fixed, 25 keV keeps the diameter found at 10 keV and derives the current
    // from it.
    settingstest::editCell(list, qelBrightnessDlg::kRowBeamEnergy, "25");
    EXPECT_DOUBLE_EQ(dialog->beamDiameter_cm, diameter);
    EXPECT_DOUBLE_EQ(dialog->beamCurrent_A, expected.computeBeamCurrent(25.0, diameter));

    // A current recomputes the diameter whatever is fixed.
    settingstest::editCell(list, qelBrightnessDlg::kRowCurrent, "2e-9");
    // The typed current is stored exactly, and the diameter is derived from it at the 25 keV now
    // in force.
    EXPECT_EQ(dialog->beamCurrent_A, 2e-9);
    EXPECT_DOUBLE_EQ(dialog->beamDiameter_cm, expected.computeBeamDiameter(25.0, 2e-9));
}

TEST_F(BrightnessDialogTest, DiameterBelowTheAberrationsGivesTheSmallestCurrent) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    // No current gives a zero diameter, since it lies below what the aberrations allow. The dialog
    // stores the 1e-20 A floor and derives a positive diameter from that current instead.
    settingstest::editCell(list, qelBrightnessDlg::kRowDiameter, "0");
    Brightness expected = brightness;
    EXPECT_EQ(dialog->beamCurrent_A, 1e-20);
    EXPECT_DOUBLE_EQ(dialog->beamDiameter_cm, expected.computeBeamDiameter(20.0, 1e-20));
    EXPECT_GT(dialog->beamDiameter_cm, 0.0);

    // The same with the diameter fixed and a new aberration constant.
    fixDiameter(dialog);
    // The fixed diameter is now the one derived from the floor current. With a spherical constant
    // of 100 it still gets no larger current, so the current stays at the floor.
    settingstest::editCell(list, qelBrightnessDlg::kRowSpherical, "100");
    EXPECT_EQ(dialog->beamCurrent_A, 1e-20);
}

TEST_F(BrightnessDialogTest, RefusedValuesComeBack) {
    // Each entry holds a name, the row, the typed text, the text the row must show again, and the
    // refusal message. The energy entry shows how a non-number is reported, with its range and
    // unit.
    const settingstest::RefusedEdit edits[] = {
        {"Diameter", qelBrightnessDlg::kRowDiameter, "200000000", "50.0000000",
         "Beam Diameter must be in [0, 1e+08]"},
        {"AlphaZero", qelBrightnessDlg::kRowAlpha, "0", "0.01",
         "Angle of Convergence must be in [1e-20, 0.1]"},
        {"CurrentZero", qelBrightnessDlg::kRowCurrent, "0", "1e-09", "Beam current must be in (0, 0.001]"},
        {"EnergyText", qelBrightnessDlg::kRowBeamEnergy, "abc", "20",
         "Beam energy \"abc\" is not a number; it must be a number in [0.001, 1000] KeV"},
    };
    Dialog dialog = open();
    // All refusals run in order on one dialog, so each one also checks that the earlier ones left
    // nothing behind.
    for (const settingstest::RefusedEdit& edit : edits) settingstest::expectRefused(dialog->getList(), edit);
    EXPECT_EQ(dialog->alpha_rad, 0.01);
    EXPECT_EQ(dialog->beamDiameter_cm, 50e-8);
}

// An edit in range whose derived current or diameter the microscope would refuse is refused at once,
// in the words of the row that was edited; the probe stays as it was.
TEST_F(BrightnessDialogTest, EditsThatDeriveABeamOutOfRangeAreRefused) {
    struct Case {
        bool fixedDiameter;
        const char* caption;
        settingstest::RefusedEdit edit;
    };
    // Each value lies inside its own row's range but derives a current or diameter outside the
    // allowed range; the caption names the edited row.
    const Case cases[] = {
        // 6,000,000 A would carry 888 A.
        {false,
         "Beam Diameter Error",
         {"HugeDiameter", qelBrightnessDlg::kRowDiameter, "6000000", "50.0000000",
          "Beam Diameter gives a beam current of 888.264 A; the beam current must be in (0, 0.001] A"}},
        // A brighter gun through the same fixed diameter.
        {true,
         "Beta Max Error",
         {"BrighterGun", qelBrightnessDlg::kRowBetaMax, "1e15", "1000000000.0000000",
          "Beta Max gives a beam current of 0.0585162 A; the beam current must be in (0, 0.001] A"}},
        // A tiny aperture for the same fixed current.
        {false,
         "Angle of Convergence Error",
         {"TinyAperture", qelBrightnessDlg::kRowAlpha, "1e-12", "0.0100000",
          "Angle of Convergence gives a beam diameter of 8.24356e+10 A; the beam diameter must be in [0, "
          "1e+08] A"}},
    };
    for (const Case& c : cases) {
        Dialog dialog = open();
        if (c.fixedDiameter) fixDiameter(dialog);
        // expectRefused returns the caption of the box that was shown.
        EXPECT_EQ(settingstest::expectRefused(dialog->getList(), c.edit), c.caption);
        // None of the four stored values moves, including the one that would have been derived.
        EXPECT_EQ(dialog->beamCurrent_A, 1e-9);
        EXPECT_EQ(dialog->beamDiameter_cm, 50e-8);
        EXPECT_EQ(dialog->maximumBrightness, 1e9);
        EXPECT_EQ(dialog->alpha_rad, 0.01);
        // OK hands back the probe as it was.
        settingstest::pressButton(dialog.window(), IDOK);
        // After OK the model holds the opening beam, so a refused edit never reaches it.
        EXPECT_EQ(brightness.beamCurrent_A, 1e-9);
        EXPECT_EQ(brightness.beamDiameter_cm, 50e-8);
    }
}

TEST_F(BrightnessDialogTest, OkKeepsAnAlphaThatShowsAsZero) {
    Dialog dialog = open();
    settingstest::editCell(dialog->getList(), qelBrightnessDlg::kRowAlpha, "1e-8");
    // 1e-8 rad shows as zero with seven decimals. OK must hand back the stored 1e-8 rather than
    // the shown zero, together with the diameter that angle gave.
    EXPECT_EQ(cellText(dialog->getList(), qelBrightnessDlg::kRowAlpha), "0.0000000");
    const double diameter = dialog->beamDiameter_cm;
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(brightness.alpha_rad, 1e-8);
    EXPECT_EQ(brightness.beamDiameter_cm, diameter);
    EXPECT_TRUE(std::isfinite(brightness.beamDiameter_cm));
}

TEST_F(BrightnessDialogTest, CancelLeavesTheModel) {
    Dialog dialog = open();
    settingstest::editCell(dialog->getList(), qelBrightnessDlg::kRowAlpha, "0.02");
    settingstest::pressButton(dialog.window(), IDCANCEL);
    // The alpha edit stayed inside the dialog, and Cancel hands nothing back.
    EXPECT_EQ(brightness.alpha_rad, 0.01);
}

}  // namespace
