// The Microscope Settings dialog on a microscope of the test, driven by messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelBrightnessDlg.h"
#include "dialogs/qelMicroscopeDlg.h"
#include "dialogs/qelNormalDlg.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"
#include "geometry/MicroscopeParameters.h"
#include "models/Element.h"

using settingstest::cellText;
using settingstest::doubleText;
using settingstest::floatText;

namespace {

// This is the test's own degrees-to-radians factor. Shown degree values are multiplied by it to
// predict stored values, and its rounding is what the tilt test below guards against.
constexpr double kRadiansPerDegree = 0.0174532925199;

// Each test gets a fresh microscope, and the dialog edits that microscope. Dialog-side values are
// read through the handle; the microscope itself changes only on OK.
class MicroscopeDialogTest : public ::testing::Test {
  protected:
    MicroscopeDialogTest() {
        microscope.incidentEnergy_keV = 20.0;
        microscope.beamCurrent_A = 1e-9;
        microscope.spotDiameter_A = 20.0;
        microscope.beamAngles.first = 10.0 * kRadiansPerDegree;
        microscope.detector.takeOffAngle_rad = 40.0 * kRadiansPerDegree;
        // update() derives the dependent values from the fields set above. It runs before the
        // Gaussian spot is set, so the spot set next is not the one update() gives.
        microscope.update();
        // A spot that the diameter would not give: only the Normal dialog may change it.
        microscope.setGaussianDistribution(3.0, 7.0);
    }

    using Dialog = settingstest::Modeless<qelMicroscopeDlg>;
    // The dialog opens on the fixture's microscope with no run limits passed; the later tests that
    // need limits call createMicroscopeDlg directly.
    Dialog open() { return settingstest::openModeless<qelMicroscopeDlg>(createMicroscopeDlg, microscope); }

    Microscope microscope;
};

// The detector's tilt is computed in radians from the take-off angle: it shows as the
// degrees it is (50, not 50.0000000000274): the degree factor's rounding error stays out of its digits.
TEST_F(MicroscopeDialogTest, DetectorTiltShowsWithoutTheDegreeFactorsRoundingError) {
    // With the beam tilt zeroed, each expected text is 90 minus the take-off angle in degrees,
    // e.g. 40 → 50 and 12.25 → 77.75. The exact short forms fail if the radian round trip's error
    // reaches the digits.
    for (const auto& [takeOff_deg, shown] : {std::pair{40.0, "50"}, {35.5, "54.5"}, {12.25, "77.75"}}) {
        microscope.beamAngles.first = 0.0;
        microscope.detector.takeOffAngle_rad = takeOff_deg * kRadiansPerDegree;
        microscope.update();
        Dialog dialog = open();
        ASSERT_TRUE(dialog.isOpen());
        // Row 25 holds the detector tilt, and column 1 holds the values.
        EXPECT_STREQ(dialog->getList().getCellText(25, 1), shown) << takeOff_deg;
    }
}

TEST_F(MicroscopeDialogTest, OpensWithTheRowsOfTheMicroscope) {
    Dialog dialog = open();
    ASSERT_TRUE(dialog.isOpen());
    qelListView& list = dialog->getList();
    EXPECT_EQ(guitest::windowText(dialog.window()), "Microscope Settings");
    // The dialog has 36 rows, with section headings such as row 0 and row 15 among them.
    ASSERT_EQ(list.getRowCount(), 36);
    EXPECT_STREQ(list.getCellText(0, 0), "Electron Beam");
    EXPECT_STREQ(list.getCellText(15, 0), "Crystal Atom");
    EXPECT_STREQ(list.getCellText(35, 0), "HAAD Field High Angle (rad)");
    // Row 3 shows the 20 Å spot as 2, so the diameter row is in nanometres, the same ×0.1 used for
    // row 3 further down.
    settingstest::expectCells(
        list,
        {{1, "20.0000000"}, {2, "1e-09"}, {3, "2"}, {7, "10.0000000"}, {15, "Silicon"}, {24, "40.0000000"}});

    using namespace settings_colours;
    // The heading row, the editable row 1 and the read-only row 9 each have their own colour pair.
    // Row 9's label column, column 0, has yet another pair.
    EXPECT_EQ(settingstest::cellColours(list, 0, 1), std::make_pair(kGreen, kBlack));
    EXPECT_EQ(settingstest::cellColours(list, 1, 1), std::make_pair(kBlack, kWhite));
    EXPECT_EQ(settingstest::cellColours(list, 9, 1), std::make_pair(kBlack, kLightGrey));
    EXPECT_EQ(settingstest::cellColours(list, 9, 0), std::make_pair(kWhite, kBlue));
    // The info-tip style bit is set on the list view.
    EXPECT_NE(SendMessageA(list.getWindow(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_INFOTIP, 0);

    // A click on an editable row arms its edit; one on a read-only row arms none, and starts no editor.
    settingstest::notifyClick(list, 1, 1);
    // takeArmedEdit reports and clears the armed state, so the next click starts from nothing.
    EXPECT_TRUE(settingstest::takeArmedEdit(list));
    settingstest::notifyClick(list, 9, 1);
    // The read-only click still posts a message that gets handled, yet it arms nothing and no edit
    // control exists afterwards.
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_FALSE(settingstest::takeArmedEdit(list));
    EXPECT_EQ(SendMessageA(list.getWindow(), LVM_GETEDITCONTROL, 0, 0), 0);
}

TEST_F(MicroscopeDialogTest, EditsAreRangeTested) {
    // stored reads the checked value back from the dialog. cellAfter and boxText are optional, so
    // one table covers both accepted and refused edits.
    struct Case {
        const char* name;
        int row;
        const char* text;
        bool accepted;
        double (*stored)(const Microscope&);
        double expected;
        const char* cellAfter;  // null: the stored value in the row's format
        const char* caption;    // null: no box
        const char* boxText;
    };
    // These lambdas capture nothing, so they convert to the plain function pointer that
    // Case::stored needs.
    const auto energy = [](const Microscope& m) { return m.incidentEnergy_keV; };
    const auto tilt = [](const Microscope& m) { return m.beamAngles.first; };
    const auto takeOff = [](const Microscope& m) { return m.detector.takeOffAngle_rad; };
    const auto positionX = [](const Microscope& m) { return m.beamPosition.x; };
    const auto brightLow = [](const Microscope& m) { return m.detector.brightFieldRange_rad[0]; };
    // All cases run in order on one dialog, so later ones see earlier accepted values.
    // PositionInNanometres stores 12.5 nm as 125 Å, and that 125 is what the refused position
    // edits must leave in place.
    const Case cases[] = {
        {"NegativeEnergy", 1, "-1", false, energy, 20.0, "20", "Beam Energy Error",
         "Beam Energy must be in [0.001, 1000]"},
        {"Energy", 1, "15", true, energy, 15.0, "15.0000000", nullptr, nullptr},
        {"Tilt200", 7, "200", false, tilt, 10.0 * kRadiansPerDegree, "10.0000000", "Beam Tilt Error",
         "Beam Tilt must be in [-180, 180]"},
        {"TakeOff95", 24, "95", false, takeOff, 40.0 * kRadiansPerDegree, "40.0000000",
         "Take Off Angle Error", "Take Off Angle must be in [0.001, 90]"},
        {"PositionInNanometres", 5, "12.5", true, positionX, 125.0, "12.5000000", nullptr, nullptr},
        {"PositionNan", 5, "nan", false, positionX, 125.0, "12.5000000", "Beam Position X Error",
         "Beam Position X \"nan\" is not a number; it must be a number in [-1e+09, 1e+09] nm"},
        {"PositionInfinite", 5, "inf", false, positionX, 125.0, "12.5000000", "Beam Position X Error",
         nullptr},
        {"BrightFieldAngle7", 30, "7", false, brightLow, microscope.detector.brightFieldRange_rad[0], nullptr,
         "Bright Field Low Angle Error", "Bright Field Low Angle must be in [0, 6.283185307179586]"},
    };
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh answerer for each case catches only that case's message boxes.
        guitest::DialogAnswerer answerer;
        settingstest::RowWhileWarned seen;
        // This records what the row shows while the warning box is up, so the test can check that
        // the write-back happens before the box appears.
        settingstest::watchRowWhileWarned(answerer, list, c.row, seen);
        settingstest::editCell(list, c.row, c.text);
        // The value is read from the dialog, not from the fixture's microscope, which must not
        // change before OK.
        EXPECT_DOUBLE_EQ(c.stored(*dialog), c.expected);
        // When cellAfter is null, the row must show the expected stored value in its normal
        // format.
        const std::string after = c.cellAfter != nullptr ? c.cellAfter : doubleText(c.expected);
        EXPECT_EQ(cellText(list, c.row), after);
        if (c.caption == nullptr) {
            EXPECT_TRUE(answerer.boxes().empty());
        } else {
            // The row shows the value written back, with its label, while the warning is up.
            seen.expectShown(after);
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, c.caption);
            // The infinite position has no fixed text to compare, so only its caption is checked.
            if (c.boxText != nullptr) {
                EXPECT_EQ(answerer.boxes()[0].text, c.boxText);
            }
        }
    }
    // Nothing reaches the microscope before OK.
    EXPECT_EQ(microscope.incidentEnergy_keV, 20.0);
    EXPECT_EQ(microscope.beamPosition.x, 0.0);
}

TEST_F(MicroscopeDialogTest, CurrentAndDiameterAreStoredWithoutRefreshingTheOtherRows) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    // A marker is planted in read-only row 9 to reveal whether the other rows get rewritten.
    list.setCellText(9, 1, "marker");
    settingstest::editCell(list, 2, "2e-9");
    EXPECT_EQ(dialog->beamCurrent_A, 2e-9);
    settingstest::editCell(list, 3, "5");
    // The typed 5 nm is stored as 50 Å, yet row 9 keeps the marker.
    EXPECT_EQ(dialog->spotDiameter_A, 50.0);
    EXPECT_EQ(cellText(list, 9), "marker");

    guitest::DialogAnswerer answerer;
    // 2e8 nm lies beyond the row's limit of 1e+07 nm. It is refused, and the row shows the earlier
    // 5 again.
    settingstest::editCell(list, 3, "2e8");
    EXPECT_EQ(dialog->spotDiameter_A, 50.0);
    EXPECT_EQ(cellText(list, 3), "5");
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "Beam Diameter must be in [0, 1e+07]");

    // The next other edit applies them.
    settingstest::editCell(list, 4, "50");
    // An edit to row 4 refreshes all rows, so the marker is gone.
    EXPECT_NE(cellText(list, 9), "marker");
}

TEST_F(MicroscopeDialogTest, GermaniumSurvivesOtherEditsAndOk) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    // Choice index 1 is germanium; the density row follows it with the mass density of atomic
    // number 32.
    settingstest::pickChoice(list, qelMicroscopeDlg::kRowCrystal, 1);
    EXPECT_EQ(cellText(list, 15), "Germanium");
    EXPECT_EQ(cellText(list, 16), floatText(getMassDensity_g_cm3(32)));
    // An energy edit refreshes the rows but does not reset the crystal choice.
    settingstest::editCell(list, 1, "15");
    EXPECT_EQ(cellText(list, 15), "Germanium");
    // Escape keeps the crystal.
    settingstest::pickChoice(list, qelMicroscopeDlg::kRowCrystal, -1);
    // A pick of -1 stands for Escape, which keeps the crystal shown.
    EXPECT_EQ(cellText(list, 15), "Germanium");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(microscope.detector.crystalKind, XRayDetector::kCrystalGermanium);
    EXPECT_EQ(microscope.detector.crystalAtomicNumber, 32.0);
    EXPECT_EQ(microscope.incidentEnergy_keV, 15.0);
}

TEST_F(MicroscopeDialogTest, AnotherCrystalElementShowsAnEmptyCellAndNoChoice) {
    // Atomic number 31 is not one of the choices. The cell stays empty and no choice is selected,
    // but the dialog keeps 31 rather than replacing it.
    microscope.detector.setCrystal(31.0, 1.0, 1.0, 1.0);
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    EXPECT_EQ(cellText(list, 15), "");
    EXPECT_EQ(settingstest::shownChoice(list, qelMicroscopeDlg::kRowCrystal), CB_ERR);
    EXPECT_EQ(dialog->detector.crystalAtomicNumber, 31.0);
}

TEST_F(MicroscopeDialogTest, OkWithoutEditsKeepsTheMicroscopeAndItsSpot) {
    microscope.beamPosition.x = 12.345678;
    microscope.acquisitionTime_s = 3.3;
    // This snapshot is taken before the dialog opens, to compare against after OK.
    const Microscope before = microscope;
    {
        Dialog dialog = open();
        settingstest::pressButton(dialog.window(), IDOK);
        EXPECT_FALSE(dialog.isOpen());
    }
    // Values may differ by up to max(5e-8, 1e-7 of the reference). Position 12.345678 gets about
    // 1.23e-6; anything below 0.5 gets the 5e-8 floor.
    const auto agrees = [](double a, double b) {
        return std::fabs(a - b) <= std::max(5e-8, std::fabs(b) * 1e-7);
    };
    EXPECT_PRED2(agrees, microscope.incidentEnergy_keV, before.incidentEnergy_keV);
    EXPECT_PRED2(agrees, microscope.beamCurrent_A, before.beamCurrent_A);
    EXPECT_PRED2(agrees, microscope.spotDiameter_A, before.spotDiameter_A);
    EXPECT_PRED2(agrees, microscope.acquisitionTime_s, before.acquisitionTime_s);
    EXPECT_PRED2(agrees, microscope.beamPosition.x, before.beamPosition.x);
    EXPECT_PRED2(agrees, microscope.beamAngles.first, before.beamAngles.first);
    EXPECT_PRED2(agrees, microscope.detector.takeOffAngle_rad, before.detector.takeOffAngle_rad);
    EXPECT_PRED2(agrees, microscope.detector.noise_eV, before.detector.noise_eV);
    // The 3/7 spot set in the fixture survives an OK without edits and is not replaced by the spot
    // the diameter derives.
    EXPECT_EQ(microscope.gaussianMean_A, 3.0);
    EXPECT_EQ(microscope.gaussianSigma_A, 7.0);
}

TEST_F(MicroscopeDialogTest, CancelLeavesTheMicroscope) {
    Dialog dialog = open();
    settingstest::editCell(dialog->getList(), 1, "12");
    settingstest::pressButton(dialog.window(), IDCANCEL);
    EXPECT_FALSE(dialog.isOpen());
    // Cancel drops the typed 12 keV.
    EXPECT_EQ(microscope.incidentEnergy_keV, 20.0);
}

// A double-click on the current row opens the Brightness dialog on the microscope's beam. Its OK
// replaces energy, current and diameter together and refreshes the rows.
TEST_F(MicroscopeDialogTest, BrightnessFromTheCurrentRowReplacesEnergyCurrentAndDiameter) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    bool sawBrightness = false;
    Brightness expected;
    // The callback runs from the message loop and does nothing until the Brightness dialog exists;
    // then it edits that dialog and closes it with OK.
    fwtest::runFromMessageLoop([&] {
        auto* brightness = static_cast<qelBrightnessDlg*>(brightnessDialogObject);
        if (brightness == nullptr) return;
        sawBrightness = true;
        // The beam arrives in centimetres.
        EXPECT_DOUBLE_EQ(brightness->beamDiameter_cm, 20.0 * 1e-8);
        settingstest::editCell(brightness->getList(), qelBrightnessDlg::kRowBeamEnergy, "10");
        // The dialog is copied after the edit, so the expected beam comes from the same model
        // state that OK hands back.
        expected = *brightness;
        settingstest::pressButton(brightness->getWindow(), IDOK);
    });
    list.setCellText(9, 1, "marker");
    settingstest::doubleClick(list, qelMicroscopeDlg::kRowCurrent);
    ASSERT_TRUE(sawBrightness);
    // The global pointer is cleared once the Brightness dialog closes.
    EXPECT_EQ(brightnessDialogObject, nullptr);

    double current = expected.beamCurrent_A;
    double diameter_cm = 0.0;
    // computeBeam fills current and diameter_cm for 10 keV, starting from the copied current.
    expected.computeBeam(10.0, current, diameter_cm);
    EXPECT_EQ(dialog->incidentEnergy_keV, 10.0);
    EXPECT_DOUBLE_EQ(dialog->beamCurrent_A, current);
    // The diameter is converted back from centimetres to ångström by ×1e8.
    EXPECT_DOUBLE_EQ(dialog->spotDiameter_A, diameter_cm * 1e8);
    EXPECT_EQ(cellText(list, 1), "10.0000000");
    // Row 3 shows the new spot in nanometres (×0.1), and row 9 loses the marker because the rows
    // were refreshed.
    EXPECT_EQ(cellText(list, 3), doubleText(dialog->spotDiameter_A * 0.1));
    EXPECT_NE(cellText(list, 9), "marker");
}

// A double-click on the Gaussian deviation row opens the Normal dialog. There only the standard
// deviation can be edited, and its result is kept and later handed to the microscope by OK.
TEST_F(MicroscopeDialogTest, NormalFromTheSpotRowsEditsTheSpotWithAFixedMean) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    const double diameter = dialog->spotDiameter_A;
    bool sawNormal = false;
    fwtest::runFromMessageLoop([&] {
        auto* normal = static_cast<qelNormalDlg*>(normalDialogObject);
        if (normal == nullptr) return;
        sawNormal = true;
        qelListView& rows = normal->getList();
        EXPECT_EQ(guitest::windowText(normal->getWindow()), "Normal Settings v1.1");
        // The Normal dialog's horizontal span is the dialog's spot diameter in ångström.
        EXPECT_EQ(normal->getHorizontalSpan(), diameter);
        EXPECT_EQ(settingstest::cellColours(rows, qelNormalDlg::kRowMean, 1).second,
                  settings_colours::kMidGrey);
        // The mean cannot be edited.
        settingstest::notifyClick(rows, qelNormalDlg::kRowMean, 1);
        EXPECT_TRUE(guitest::pumpPosted());
        EXPECT_FALSE(settingstest::takeArmedEdit(rows));
        // Even when the mean cell is forced into editing directly, no edit control is created.
        rows.setEditingCell(qelNormalDlg::kRowMean, 1);
        rows.editCell(qelNormalDlg::kRowMean);
        EXPECT_TRUE(guitest::pumpPosted());
        EXPECT_EQ(SendMessageA(rows.getWindow(), LVM_GETEDITCONTROL, 0, 0), 0);
        settingstest::editCell(rows, qelNormalDlg::kRowStandardDeviation, "4");
        settingstest::pressButton(normal->getWindow(), IDOK);
    });
    settingstest::doubleClick(list, qelMicroscopeDlg::kRowGaussianDeviation);
    ASSERT_TRUE(sawNormal);
    EXPECT_EQ(dialog->gaussianSigma_A, 4.0);
    EXPECT_EQ(cellText(list, qelMicroscopeDlg::kRowGaussianDeviation), "4.0000000");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_EQ(microscope.gaussianSigma_A, 4.0);
}

// OK gives the microscope the spot of the diameter and tilt it ends with: a changed diameter brings
// its own spot (the file then holds a matching pair), and a spot set in Normal afterwards wins.
TEST_F(MicroscopeDialogTest, OkKeepsTheSpotThatBelongsToTheEditedDiameter) {
    // This derives the sigma that update() gives for a diameter: it copies the current microscope,
    // sets the diameter, runs update and reads the sigma.
    const auto derivedSigma = [&](double diameter_A) {
        Microscope derived;
        derived = microscope;
        derived.spotDiameter_A = diameter_A;
        derived.update();
        return derived.gaussianSigma_A;
    };
    {
        Dialog dialog = open();
        // The typed 10 nm becomes a 100 Å diameter. OK then brings the spot derived for it, with
        // mean 0, in place of the fixture's 3/7.
        settingstest::editCell(dialog->getList(), qelMicroscopeDlg::kRowDiameter, "10");
        settingstest::pressButton(dialog.window(), IDOK);
        EXPECT_FALSE(dialog.isOpen());
    }
    EXPECT_EQ(microscope.spotDiameter_A, 100.0);
    EXPECT_DOUBLE_EQ(microscope.gaussianSigma_A, derivedSigma(100.0));
    EXPECT_EQ(microscope.gaussianMean_A, 0.0);

    // The spot it now has stays with OK, as long as the diameter does.
    microscope.setGaussianDistribution(0.0, 9.0);
    {
        Dialog dialog = open();
        // The diameter changes to 4 nm, and the Normal dialog then sets sigma 5. Since Normal
        // comes after the diameter edit, OK keeps its 5 rather than a derived sigma.
        settingstest::editCell(dialog->getList(), qelMicroscopeDlg::kRowDiameter, "4");
        fwtest::runFromMessageLoop([&] {
            auto* normal = static_cast<qelNormalDlg*>(normalDialogObject);
            if (normal == nullptr) return;
            settingstest::editCell(normal->getList(), qelNormalDlg::kRowStandardDeviation, "5");
            settingstest::pressButton(normal->getWindow(), IDOK);
        });
        settingstest::doubleClick(dialog->getList(), qelMicroscopeDlg::kRowGaussianDeviation);
        settingstest::pressButton(dialog.window(), IDOK);
    }
    EXPECT_EQ(microscope.spotDiameter_A, 40.0);
    EXPECT_EQ(microscope.gaussianSigma_A, 5.0);
}

// Each ranged cell takes what a run takes: a bound is accepted by the dialog and by the run's check
// of the microscope, and just beyond it both refuse.
TEST_F(MicroscopeDialogTest, EachRangeIsTheRunsRange) {
    using Field = double& (*)(Microscope&);
    // The four bounds are in the units the row shows, e.g. nanometres or degrees; storedPerShown
    // turns a shown value into the stored one, ×10 for nm → Å and the degree factor for angles.
    struct Case {
        const char* name;
        int row;
        double lowOut, lowIn, highIn, highOut;  // as shown
        Field field;
        double storedPerShown;
    };
    // Each bound is accepted and a value just beyond it is refused by both the dialog and
    // MicroscopeParameters::findUnacceptableValue, so the two ranges must agree.
    const Case cases[] = {
        {"Energy", 1, 0.000999, 0.001, 1000.0, 1000.001,
         [](Microscope& m) -> double& { return m.incidentEnergy_keV; }, 1.0},
        {"Current", 2, 0.0, 1e-12, 1e-3, 1.000001e-3,
         [](Microscope& m) -> double& { return m.beamCurrent_A; }, 1.0},
        {"AcquisitionTime", 4, 9.99e-7, 1e-6, 1e6, 1.000001e6,
         [](Microscope& m) -> double& { return m.acquisitionTime_s; }, 1.0},
        {"PositionX", 5, -1.000001e9, -1e9, 1e9, 1.000001e9,
         [](Microscope& m) -> double& { return m.beamPosition.x; }, 10.0},
        {"Tilt", 7, -180.001, -180.0, 180.0, 180.001,
         [](Microscope& m) -> double& { return m.beamAngles.first; }, kRadiansPerDegree},
        {"CrystalThickness", 17, -1e-6, 0.0, 10.0, 10.00001,
         [](Microscope& m) -> double& { return m.detector.crystalThickness_cm; }, 1.0},
        {"CrystalRadius", 18, 0.0, 1e-6, 100.0, 100.0001,
         [](Microscope& m) -> double& { return m.detector.crystalRadius_cm; }, 1.0},
        {"Noise", 23, -1e-6, 0.0, 1e4, 10000.01, [](Microscope& m) -> double& { return m.detector.noise_eV; },
         1.0},
        {"TakeOff", 24, 0.000999, 0.001, 90.0, 90.0001,
         [](Microscope& m) -> double& { return m.detector.takeOffAngle_rad; }, kRadiansPerDegree},
    };
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    // With 17 significant digits, the typed text parses back to the exact bound.
    const auto text = [](double value) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        return std::string(buffer);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const double outside : {c.lowOut, c.highOut}) {
            SCOPED_TRACE(outside);
            guitest::DialogAnswerer answerer;
            settingstest::editCell(list, c.row, text(outside).c_str());
            EXPECT_EQ(answerer.boxes().size(), 1u);
            // This copy of the fixture microscope has only the one field changed, so the run check
            // judges that value alone.
            Microscope run(microscope);
            c.field(run) = outside * c.storedPerShown;
            EXPECT_NE(MicroscopeParameters::findUnacceptableValue(run), "");
        }
        for (const double inside : {c.lowIn, c.highIn}) {
            SCOPED_TRACE(inside);
            guitest::DialogAnswerer answerer;
            // Accepted values stay in the dialog, so later cases edit a dialog that already holds
            // earlier bounds.
            settingstest::editCell(list, c.row, text(inside).c_str());
            EXPECT_TRUE(answerer.boxes().empty());
            EXPECT_DOUBLE_EQ(c.field(*dialog), inside * c.storedPerShown);
            Microscope run(microscope);
            c.field(run) = inside * c.storedPerShown;
            EXPECT_EQ(MicroscopeParameters::findUnacceptableValue(run), "");
        }
    }
}

// OK refuses a microscope that a run would refuse as a whole: angle pairs out of order.
TEST_F(MicroscopeDialogTest, OkRefusesAnglePairsOutOfOrder) {
    Dialog dialog = open();
    qelListView& list = dialog->getList();
    // Rows 30 and 31 hold the bright-field low and high angles. Each of 3 and 1 lies within its
    // own row's range, but as a pair they are out of order, which only OK checks.
    settingstest::editCell(list, 30, "3");
    settingstest::editCell(list, 31, "1");
    {
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(dialog.window(), IDOK);
        // OK shows one box and leaves the dialog open.
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Microscope Settings Error");
        EXPECT_TRUE(dialog.isOpen());
    }
    // Raising the high angle to 4 puts the pair in order, and OK closes.
    settingstest::editCell(list, 31, "4");
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(microscope.detector.brightFieldRange_rad[1], 4.0);
}

// The Brightness and Normal dialogs that the microscope opens hand back only what its OK takes: a value
// the sub-dialog takes, the microscope's OK takes; a number it refuses, in its own row's words and
// unit, the microscope's OK would refuse too.
TEST_F(MicroscopeDialogTest, SubDialogsTakeWhatTheMicroscopesOkTakes) {
    // Each case holds the text typed into the sub-dialog, the absorption data source and channel
    // width given as run limits, the expected refusal text, and optional specimen elements by
    // region.
    struct Case {
        const char* name;
        bool normal;  // else the Brightness dialog's beam energy
        std::string text;
        MACSOURCE mac;
        double channelWidth_eV;
        std::string refusal;                          // empty: taken
        std::vector<std::vector<double>> elements{};  // of the run's specimen, by region
    };
    const auto text = [](double value) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        return std::string(buffer);
    };
    const std::string deviationRange = "Standard Deviation must be in (0, 1e+08] A";
    // The expected text is built from the source's maximum energy, so it follows whatever
    // Microscope::getMaximumIncidentEnergy_keV returns.
    const auto energyRange = [](MACSOURCE mac) {
        return "Beam energy must be in [0.001, " +
               shortestNumberText(Microscope::getMaximumIncidentEnergy_keV(mac)) + "] KeV";
    };
    const double heinrichTop = Microscope::getMaximumIncidentEnergy_keV(kMacSourceHeinrichParameters);
    const double henkeTop = Microscope::getMaximumIncidentEnergy_keV(kMacSourceHenke);
    // Top and above-top pairs bracket each source's limit. TooManyChannels gives 27000 eV / 0.4 eV
    // = 67500 channels, above 65536; ChannelsInRange gives 26000 / 0.4 = 65000, which is within
    // it.
    const Case cases[] = {
        {"SmallestDeviation", true, "1e-30", kMacSourceChantler2005, 0.0, ""},
        {"WidestDeviation", true, "1e8", kMacSourceChantler2005, 0.0, ""},
        {"DeviationAboveTheFile", true, "1.0000001e8", kMacSourceChantler2005, 0.0, deviationRange},
        {"HugeDeviation", true, "1e20", kMacSourceChantler2005, 0.0, deviationRange},
        {"NegativeDeviation", true, "-1", kMacSourceChantler2005, 0.0, deviationRange},
        {"DeviationText", true, "abc", kMacSourceChantler2005, 0.0,
         "Standard Deviation \"abc\" is not a number; it must be a number in (0, 1e+08] A"},
        {"ChantlerTop", false, "966.26674", kMacSourceChantler2005, 0.0, ""},
        {"AboveChantler", false, "966.3", kMacSourceChantler2005, 0.0,
         "Beam energy must be in [0.001, 966.26674] KeV"},
        {"AboveChantlerAtTheRowsTop", false, "1000", kMacSourceChantler2005, 0.0,
         energyRange(kMacSourceChantler2005)},
        {"HeinrichTop", false, text(heinrichTop), kMacSourceHeinrichParameters, 0.0, ""},
        {"AboveHeinrich", false, text(heinrichTop * (1.0 + 1e-9)), kMacSourceHeinrichParameters, 0.0,
         energyRange(kMacSourceHeinrichParameters)},
        {"HenkeTop", false, text(henkeTop), kMacSourceHenke, 0.0, ""},
        {"AboveHenke", false, text(henkeTop + 0.5), kMacSourceHenke, 0.0, energyRange(kMacSourceHenke)},
        {"ChannelsInRange", false, "26", kMacSourceChantler2005, 0.4, ""},
        {"TooManyChannels", false, "27", kMacSourceChantler2005, 0.4,
         "Beam energy gives 67500 channels of the run's 0.4 eV; the channel count must be in [1, 65536]"},
        // Heinrich's 1987 parameterisation ends at the K edge of neptunium, for a specimen that holds it.
        {"NeptuniumEdge", false, "118.66", kMacSourceHeinrichParameters, 0.0, "", {{29.0, 93.0}}},
        {"AboveNeptunium",
         false,
         "118.67",
         kMacSourceHeinrichParameters,
         0.0,
         "Beam energy must be in [0.001, 118.66] KeV",
         {{29.0, 93.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These limits go to createMicroscopeDlg and bound what both the sub-dialogs and OK
        // accept.
        const MicroscopeRunLimits run{c.mac, c.channelWidth_eV, c.elements};
        const auto openOnRun = [&](Microscope& m) {
            return Dialog([&](qelDialog** cell) {
                createMicroscopeDlg(fwtest::instance(), nullptr, cell, 0, 1, &m, run);
            });
        };
        // Each case edits its own copy of the fixture microscope, so OK in one case cannot change
        // the next.
        Microscope edited(microscope);
        Dialog dialog = openOnRun(edited);
        const double sigmaBefore = dialog->gaussianSigma_A;
        std::vector<std::string> boxes;
        bool seen = false;
        fwtest::runFromMessageLoop([&] {
            qelDialog* sub = c.normal ? normalDialogObject : brightnessDialogObject;
            if (sub == nullptr) return;
            seen = true;
            qelListView& list = c.normal ? static_cast<qelNormalDlg*>(sub)->getList()
                                         : static_cast<qelBrightnessDlg*>(sub)->getList();
            // The answerer lives only inside the callback, so its box texts are copied out to
            // check after the sub-dialog closes.
            guitest::DialogAnswerer answerer;
            const int row = c.normal ? static_cast<int>(qelNormalDlg::kRowStandardDeviation)
                                     : static_cast<int>(qelBrightnessDlg::kRowBeamEnergy);
            settingstest::editCell(list, row, c.text.c_str());
            for (const guitest::MessageBoxRecord& box : answerer.boxes()) boxes.push_back(box.text);
            // OK is pressed whether or not the edit was refused, so a refusal must leave the
            // earlier value in place.
            settingstest::pressButton(sub->getWindow(), IDOK);
        });
        settingstest::doubleClick(dialog->getList(), c.normal ? qelMicroscopeDlg::kRowGaussianDeviation
                                                              : qelMicroscopeDlg::kRowCurrent);
        ASSERT_TRUE(seen);
        // For "abc", strtod gives 0, but that value is used only in the accepted branch and in the
        // branches after the "abc" skip.
        const double value = std::strtod(c.text.c_str(), nullptr);
        if (c.refusal.empty()) {
            EXPECT_TRUE(boxes.empty());
            // A taken value reaches the microscope dialog, whose OK then shows no box and writes
            // it to the edited microscope.
            EXPECT_EQ(c.normal ? dialog->gaussianSigma_A : dialog->incidentEnergy_keV, value);
            guitest::DialogAnswerer answerer;
            settingstest::pressButton(dialog.window(), IDOK);
            EXPECT_TRUE(answerer.boxes().empty());
            EXPECT_FALSE(dialog.isOpen());
            EXPECT_EQ(c.normal ? edited.gaussianSigma_A : edited.incidentEnergy_keV, value);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.refusal);
        // On a refusal, neither the spot nor the energy changes.
        EXPECT_EQ(dialog->gaussianSigma_A, sigmaBefore);
        EXPECT_EQ(dialog->incidentEnergy_keV, 20.0);
        if (c.text == "abc") continue;
        // The microscope's rule refuses that number too: the file's for a spot, OK's for the energy.
        Microscope direct(microscope);
        if (c.normal) {
            direct.gaussianSigma_A = value;
            EXPECT_NE(MicroscopeParameters::findUnacceptableValue(direct), "");
            continue;
        }
        direct.incidentEnergy_keV = value;
        // The energy is checked by opening a fresh microscope dialog on that energy under the same
        // limits: its OK must show one box and stay open.
        Dialog refusing = openOnRun(direct);
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(refusing.window(), IDOK);
        EXPECT_EQ(answerer.boxes().size(), 1u);
        EXPECT_TRUE(refusing.isOpen());
    }
}

// The energy row takes only an energy whose spectrum has a channel count that set-up takes with the
// run's channel width, and refuses in the Brightness dialog's words; OK gives them too for an energy
// the dialog was opened on, which passed no row.
TEST_F(MicroscopeDialogTest, TheEnergyRowTakesOnlyTheRunsChannelCounts) {
    struct Case {
        const char* text;
        double channelWidth_eV;
        std::string refusal;  // after "Beam Energy "; empty: taken
    };
    // 600 keV at 0.01 eV is 6e7 channels, and 0.5 keV at 1000 eV is half a channel, so both fall
    // outside [1, 65536]. 1 keV at 1000 eV is exactly one channel, and a zero width applies no
    // channel check.
    const Case cases[] = {
        {"26", 0.4, ""},
        {"27", 0.4, "gives 67500 channels of the run's 0.4 eV; the channel count must be in [1, 65536]"},
        {"600", 0.01, "gives 6e+07 channels of the run's 0.01 eV; the channel count must be in [1, 65536]"},
        // Not one whole channel.
        {"0.5", 1000.0, "gives 0.5 channels of the run's 1000 eV; the channel count must be in [1, 65536]"},
        {"1", 1000.0, ""},
        // Without a channel width, only the absorption data bound the energy.
        {"600", 0.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " keV in " + std::to_string(c.channelWidth_eV) + " eV");
        // These cases use the Chantler source with no specimen elements, so only the channel width
        // varies.
        const MicroscopeRunLimits run{kMacSourceChantler2005, c.channelWidth_eV, {}};
        const auto openOnRun = [&](Microscope& m) {
            return Dialog([&](qelDialog** cell) {
                createMicroscopeDlg(fwtest::instance(), nullptr, cell, 0, 1, &m, run);
            });
        };
        Microscope edited(microscope);
        Dialog dialog = openOnRun(edited);
        ASSERT_TRUE(dialog.isOpen());
        qelListView& list = dialog->getList();
        const double value = std::strtod(c.text, nullptr);
        {
            guitest::DialogAnswerer answerer;
            settingstest::editCell(list, qelMicroscopeDlg::kRowEnergy, c.text);
            if (c.refusal.empty()) {
                EXPECT_TRUE(answerer.boxes().empty());
                EXPECT_EQ(dialog->incidentEnergy_keV, value);
                settingstest::pressButton(dialog.window(), IDOK);
                EXPECT_TRUE(answerer.boxes().empty());
                EXPECT_FALSE(dialog.isOpen());
                EXPECT_EQ(edited.incidentEnergy_keV, value);
                continue;
            }
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Beam Energy Error");
            // The row's refusal uses the same words as the Brightness dialog, prefixed with the
            // row label.
            EXPECT_EQ(answerer.boxes()[0].text, "Beam Energy " + c.refusal);
            EXPECT_EQ(dialog->incidentEnergy_keV, 20.0);
            // The row is parsed back rather than compared as text, so any shown form of 20 passes.
            EXPECT_EQ(std::strtod(list.getCellText(qelMicroscopeDlg::kRowEnergy, 1), nullptr), 20.0);
        }
        // This microscope starts at the refused energy without going through the row. OK must
        // still refuse it, with the dialog's caption and the same text.
        Microscope opened(microscope);
        opened.incidentEnergy_keV = value;
        Dialog refusing = openOnRun(opened);
        guitest::DialogAnswerer answerer;
        settingstest::pressButton(refusing.window(), IDOK);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Microscope Settings Error");
        EXPECT_EQ(answerer.boxes()[0].text, "Beam Energy " + c.refusal);
        EXPECT_TRUE(refusing.isOpen());
    }
}

}  // namespace
