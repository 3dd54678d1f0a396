/*
 * Runs the Brightness dialog, which is itself a Brightness working copy shown through the list
 * rows of kRows; each row ties a label to one field with its format, range and unit. The
 * constructor copies the model to be edited and, when a run is given, narrows the beam-energy
 * range. Each finished cell edit goes through applyRow, which reads the cell, lets deriveBeam
 * recompute the dependent current or diameter, and rolls everything back when the beam or the run
 * refuses the result; showValues then redraws the radio buttons and every row. OK copies the
 * working copy back into the caller's model.
 */
#include "dialogs/qelBrightnessDlg.h"

#include <cstdio>
#include <string>

#include "PhysicalConstants.h"
#include "ValueRange.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"
#include "geometry/Microscope.h"

using namespace settings_colours;

qelDialog* brightnessDialogObject = nullptr;

namespace {

using Row = SettingsRow<Brightness>;
using OpenedBrightness = OpenedSettings<Brightness, MicroscopeRunLimits>;

// The floor for a current derived from a diameter: when the derivation gives no positive current,
// the current becomes this value and the diameter is recomputed from it.
constexpr double kSmallestCurrent_A = 1e-20;
// The pair of factors between the centimetres in which the beam diameter is stored and the
// ångströms its row shows.
constexpr RowUnit kAngstroms{kAngstromsPerCentimetre, kCentimetresPerAngstrom};

// clang-format off
const Row kRows[qelBrightnessDlg::kRowCount] = {
    Row::header("Fixed Parameters"),
    Row::real("Beta max (Amp/(cm2 sr))", "Brightness maximum value at Emax", RowFormat::kSevenDecimals, closedRange(1.0, 1e15), [](auto& b) -> auto& { return b.maximumBrightness; }).named("Beta Max"),
    Row::real("Beta max energy (KeV)", "Emax energy at Beta max", RowFormat::kSevenDecimals, closedRange(0.1, 1000.0), [](auto& b) -> auto& { return b.referenceEnergy_keV; }).named("Energy at Beta Max"),
    Row::real("Alpha angle (rad)", "Incident minimum angle", RowFormat::kSevenDecimals, closedRange(1e-20, 0.1), [](auto& b) -> auto& { return b.alpha_rad; }).named("Angle of Convergence"),
    Row::real("Chromatic Cc (mm)", "Chromatic aberration constant", RowFormat::kSevenDecimals, closedRange(1e-6, 1000.0), [](auto& b) -> auto& { return b.Cc_mm; }).named("Chromatic Constant"),
    Row::real("Spherical Cs (mm)", "Spherical aberration constant", RowFormat::kSevenDecimals, closedRange(1e-6, 1000.0), [](auto& b) -> auto& { return b.Cs_mm; }).named("Spherical Constant"),
    Row::real("Energy deltaE (eV)", "Diffraction aberration Delta E", RowFormat::kSevenDecimals, closedRange(1e-6, 1000.0), [](auto& b) -> auto& { return b.deltaE_eV; }).named("Diffraction Delta E"),
    // Narrowed to the run's absorption data when the dialog is opened on the run's beam.
    Row::real("Beam energy (KeV)", "Beam energy", RowFormat::kSevenDecimals, Microscope::kIncidentEnergyRange_keV, [](auto& b) -> auto& { return b.beamEnergy_keV; }).named("Beam energy").withRules(kEngineRangeText | kRangeInUnit),
    Row::header("Bound Values"),
    Row::real("Beam current (Amp)", "Beam current", RowFormat::kFifteenDigits, Microscope::kBeamCurrentRange_A, [](auto& b) -> auto& { return b.beamCurrent_A; }).named("Beam current").withRules(kEngineRangeText),
    // Mostly derived: shown with the digits of the fixed parameters, not the rounding of a formula.
    Row::real("Beam diameter (A)", "Beam diameter", RowFormat::kSevenDecimals, Microscope::kSpotDiameterRange_A, [](auto& b) -> auto& { return b.beamDiameter_cm; }).shownIn(kAngstroms).named("Beam Diameter").withRules(kEngineRangeText | kRestoredAsShown),
};
// clang-format on

std::string shortNumber(double value) {
    char text[32];
    // "%.6g" keeps at most six significant digits for the messages, so 1.23456789e-9 reads
    // "1.23457e-09".
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Why the beam that an edit derived cannot be a microscope's (its current and diameter must be what
// the microscope takes); empty when it can.
std::string beamOutOfRange(double current_A, double diameter_cm) {
    // The current is tested first, so when both values are out of range only the current is
    // reported.
    if (!Microscope::kBeamCurrentRange_A.contains(current_A))
        return "gives a beam current of " + shortNumber(current_A) + " A; the beam current must be in " +
               Microscope::kBeamCurrentRange_A.text() + " A";
    // The diameter is stored in centimetres but the range is in ångströms: 1e-7 cm becomes 10 Å
    // before the test.
    const double diameter_A = diameter_cm * kAngstromsPerCentimetre;
    if (!Microscope::kSpotDiameterRange_A.contains(diameter_A))
        return "gives a beam diameter of " + shortNumber(diameter_A) + " A; the beam diameter must be in " +
               Microscope::kSpotDiameterRange_A.text() + " A";
    // An empty text means the beam is acceptable; applyRow tests for exactly that with empty().
    return std::string();
}

}  // namespace

// The current starts as the held quantity, and the energy row starts with its full range from the
// table.
qelBrightnessDlg::qelBrightnessDlg(HWND window, const stcDialogParm* record)
    : qelSettingsDlg(window, record, IDC_BRIGHTNESS_LIST, settingsRowTexts(kRows)),
      fixedQuantity_(IDC_FIXED_CURRENT),
      energyRange_keV_(kRows[kRowBeamEnergy].range) {
    // The beam is zeroed first, so a dialog opened with no model still starts from a zero beam;
    // edited_ then stays null and OK writes nothing.
    setBeam(0.0, 0.0, 0.0);
    const OpenedBrightness* opened = openedSettings<Brightness, MicroscopeRunLimits>(record);
    if (opened != nullptr && opened->edited != nullptr) {
        edited_ = opened->edited;
        // The fixed parameters and the beam come from the caller's model; nothing is written back
        // to it before OK.
        copy(*edited_);
        if (const MicroscopeRunLimits* run = opened->run) {
            // The run's limits are kept as a member copy and used later by applyRow.
            run_ = *run;
            // Only the beam-energy row uses the narrowed range; every other row keeps the range in
            // kRows.
            energyRange_keV_ = run_.narrowEnergyRange_keV(energyRange_keV_);
        }
    }
}

qelBrightnessDlg::~qelBrightnessDlg() = default;

// Fills the list from the working copy before the tooltips are switched on, then gives OK the
// focus instead of the list.
void qelBrightnessDlg::onInitDialog(HWND, UINT, WPARAM) {
    list_.open(true);
    showValues();
    activate(tooltipsEnabled_);
    SetFocus(getDlgItem(IDOK));
}

// The radio buttons mirror fixedQuantity_; then every row, headers included, is rewritten from the
// working copy.
void qelBrightnessDlg::showValues() {
    CheckDlgButton(window_, IDC_FIXED_CURRENT,
                   fixedQuantity_ == IDC_FIXED_CURRENT ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window_, IDC_FIXED_DIAMETER,
                   fixedQuantity_ == IDC_FIXED_DIAMETER ? BST_CHECKED : BST_UNCHECKED);
    for (int row = 0; row < kRowCount; ++row) showRowValue(list_.list(), row, kRows[row], *this);
}

// The negated test also catches a NaN current. For example, a diameter too small for the
// aberration discs gives a current of zero or less; the current becomes 1e-20 A and the diameter
// the one that belongs to that current.
void qelBrightnessDlg::deriveCurrentFromDiameter() {
    beamCurrent_A = computeBeamCurrent(beamEnergy_keV, beamDiameter_cm);
    if (!(beamCurrent_A > 0.0)) {
        beamCurrent_A = kSmallestCurrent_A;
        beamDiameter_cm = computeBeamDiameter(beamEnergy_keV, kSmallestCurrent_A);
    }
}

// True for a row outside the table or one that cannot be edited (the headers), so the caller still
// redraws. False when the cell fails its parse or range test, or when the derived beam is refused.
bool qelBrightnessDlg::applyRow(int row) {
    if (row < 0 || row >= kRowCount || !kRows[row].isEditable()) return true;
    // The whole Brightness part is saved before the cell is read, so a refusal also undoes the
    // values that deriveBeam computed.
    const Brightness before = *this;
    // Only the beam energy is tested against the range the run narrowed.
    const ValueRange& range = row == kRowBeamEnergy ? energyRange_keV_ : kRows[row].range;
    // A cell that fails to parse or falls outside its range ends the edit here, before anything is
    // derived.
    if (!readRowValue(list_.list(), row, kRows[row], *this, range)) return false;
    deriveBeam(row);
    // The beam goes back to the microscope: a value that leaves it a current or diameter the
    // microscope refuses is refused here, in the words of the row that was edited; so is an energy
    // that gives the run's spectrum a channel count that set-up refuses.
    std::string outOfRange = beamOutOfRange(beamCurrent_A, beamDiameter_cm);
    // The channel count is tested only once the beam itself passes, so the user sees one problem
    // at a time.
    if (outOfRange.empty()) outOfRange = run_.findChannelCountProblem(beamEnergy_keV);
    if (outOfRange.empty()) return true;
    // Assigning through the Brightness reference restores only the model fields; fixedQuantity_,
    // the energy range and run_ stay as they are.
    static_cast<Brightness&>(*this) = before;
    // The edited cell is rewritten so it shows the restored value and not the refused text.
    showRowValue(list_.list(), row, kRows[row], *this);
    // The message names the edited row even when the problem lies in a derived current or
    // diameter.
    showRequirementError(list_->getWindow(), kRows[row].warningName(), outOfRange.c_str());
    return false;
}

// An edit of the current derives the diameter, and an edit of the diameter derives the current.
// Any other row is a fixed parameter: the aberrations and the Gaussian diameter are refreshed
// before the beam is derived below.
void qelBrightnessDlg::deriveBeam(int row) {
    if (row == kRowCurrent) {
        beamDiameter_cm = computeBeamDiameter(beamEnergy_keV, beamCurrent_A);
    } else if (row == kRowDiameter) {
        deriveCurrentFromDiameter();
    } else {
        // A fixed parameter: the beam follows it, keeping the quantity the buttons hold.
        computeAberrations(beamEnergy_keV);
        computeGaussianDiameter(beamCurrent_A);
        if (fixedQuantity_ == IDC_FIXED_CURRENT) {
            beamDiameter_cm = computeBeamDiameter(beamEnergy_keV, beamCurrent_A);
        } else {
            deriveCurrentFromDiameter();
        }
    }
}

// Only the end of an in-place edit is handled; a null pszText means the edit was cancelled. The
// list is redrawn only after an accepted edit, which also shows the derived row; result passes
// through unchanged.
INT_PTR qelBrightnessDlg::onListNotify(const NMHDR* header, INT_PTR result) {
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_ENDLABELEDITA:
            if (info->item.pszText != nullptr && applyRow(info->item.iItem)) showValues();
            break;
        default:
            break;
    }
    return result;
}

void qelBrightnessDlg::paintFrames(qelPaint& paint) {
    // Extends the frame two pixels beyond the two radio buttons on every side.
    const RECT widened = {-2, -2, 2, 2};
    paint.drawRaisedGroupFrame(IDC_FIXED_CURRENT, IDC_FIXED_DIAMETER, &widened);
}

// Any other command id leaves the held quantity alone. The choice matters only for the next edit
// of a fixed parameter; a direct edit of the current or the diameter ignores it.
void qelBrightnessDlg::onCommand(int id) {
    if (id == IDC_FIXED_CURRENT || id == IDC_FIXED_DIAMETER) fixedQuantity_ = id;
}

// With no model to edit, OK writes nothing.
void qelBrightnessDlg::onOK() {
    // The working copy holds every accepted value at full precision; the cells show some of them
    // rounded (an alpha of 1e-8 reads "0.0000000"), so they are not read back.
    if (edited_ != nullptr) edited_->copy(*this);
}

// Without a run, run_ keeps its default and the energy row keeps its full table range.
bool createBrightnessDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Brightness* brightness) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_BRIGHTNESS,
                                brightnessDialogProcedure, OpenedBrightness{brightness, nullptr});
}

// The run is handed over by address; the constructor copies it into run_.
bool createBrightnessDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Brightness* brightness, const MicroscopeRunLimits& run) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_BRIGHTNESS,
                                brightnessDialogProcedure, OpenedBrightness{brightness, &run});
}

// Every message for this dialog goes through the shared qelDialogProcedure template for
// qelBrightnessDlg.
INT_PTR CALLBACK brightnessDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<qelBrightnessDlg>(window, message, wParam, lParam);
}
