/*
 * Runs the Microscope settings dialog, which is itself a Microscope working copy shown through the
 * list rows of kRows; each row ties a label to a field with its range and shown unit. checkRow
 * tests a finished edit and stores it; applyBeamAndDetector then rebuilds the beam and detector
 * from the stored values. The current and diameter rows are stored but applied only with the next
 * other edit or at OK. Activating those rows opens the Brightness dialog, and the Gaussian rows
 * open the normal-distribution dialog; both write their results back here. checkOnOK tests the
 * whole model and the run's limits, and onOK copies the model back to the caller, restoring the
 * spot it opened with when diameter and tilt are unchanged.
 */
#include "dialogs/qelMicroscopeDlg.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PhysicalConstants.h"
#include "ValueRange.h"
#include "dialogs/qelBrightnessDlg.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"
#include "geometry/MicroscopeParameters.h"
#include "models/Element.h"

using namespace settings_colours;

namespace {

using OpenedMicroscope = OpenedSettings<Microscope, MicroscopeRunLimits>;

using Row = SettingsRow<Microscope>;

// Factor pairs between the stored units (ångströms, radians) and the units the rows show
// (nanometres, degrees).
constexpr RowUnit kNanometres{kNanometresPerAngstrom, kAngstromsPerNanometre};
constexpr RowUnit kDegrees{kDegreesPerRadian, kRadiansPerDegree};

// The detector crystals the list offers, by their element names.
const char* const kCrystalNames[] = {getElementName(14).c_str(), getElementName(32).c_str(), nullptr};
// The list index is the crystal kind minus one, so kind 1 is the first name; the drop-down edit in
// onListNotify uses the same offset.
int crystalIndex(const Microscope& m) {
    return m.detector.crystalKind - 1;
}
// Index 0 selects element 14 and any other index selects 32; radius, thickness and distance are
// kept as they are.
void setCrystalByIndex(Microscope& m, double index) {
    XRayDetector& d = m.detector;
    d.setCrystal(index == 0.0 ? 14.0 : 32.0, d.crystalRadius_cm, d.crystalThickness_cm, d.crystalDistance_cm);
}

// The ranges are the engine's, in the units of the microscope file, shown in the row's unit.
// clang-format off
const Row kRows[qelMicroscopeDlg::kRowCount] = {
    Row::header("Electron Beam"),
    Row::real("Energy (keV)", "Incident energy of electrons", RowFormat::kSevenDecimals, Microscope::kIncidentEnergyRange_keV, [](auto& m) -> auto& { return m.incidentEnergy_keV; }).named("Beam Energy"),
    // The current and the diameter are applied with the next other edit or OK.
    Row::real("Current (A)", "Beam current", RowFormat::kFifteenDigits, Microscope::kBeamCurrentRange_A, [](auto& m) -> auto& { return m.beamCurrent_A; }).named("Beam current").withRules(kAppliedLater),
    Row::real("Diameter (nm)", "Diameter of the electron beam including 90% of the electrons", RowFormat::kFifteenDigits, shownRange(Microscope::kSpotDiameterRange_A, kNanometresPerAngstrom), [](auto& m) -> auto& { return m.spotDiameter_A; }).shownIn(kNanometres).named("Beam Diameter").withRules(kAppliedLater),
    Row::real("Acquisition Time (s)", "Acquisition time", RowFormat::kSevenDecimals, Microscope::kAcquisitionTimeRange_s, [](auto& m) -> auto& { return m.acquisitionTime_s; }).named("Acquisition Time"),
    Row::real("Position X (nm)", "Beam X position", RowFormat::kSevenDecimals, shownRange(Microscope::kBeamPositionRange_A, kNanometresPerAngstrom), [](auto& m) -> auto& { return m.beamPosition.x; }).shownIn(kNanometres).named("Beam Position X").withRules(kRestoredAsShown),
    Row::real("Position Y (nm)", "Beam Y position", RowFormat::kSevenDecimals, shownRange(Microscope::kBeamPositionRange_A, kNanometresPerAngstrom), [](auto& m) -> auto& { return m.beamPosition.y; }).shownIn(kNanometres).named("Beam Position Y").withRules(kRestoredAsShown),
    Row::real("Angle Tilt (deg)", "The Y axis is the tilt axis. The -Z axis is the electron beam Axis. A positive tilt will be projected on the -X axis", RowFormat::kSevenDecimals, Microscope::kBeamTiltRange_deg, [](auto& m) -> auto& { return m.beamAngles.first; }).shownIn(kDegrees).named("Beam Tilt").withRules(kRestoredAsShown),
    Row::derived("Angle Pitch (deg)", "Angle between the projection of the electron beam axis on specimen surface and X axis", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.beamAngles.second; }).shownIn(kDegrees),
    Row::derived("Direction X", "Beam direction X component", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.beamDirection.x; }),
    Row::derived("Direction Y", "Beam direction Y component", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.beamDirection.y; }),
    Row::derived("Direction Z", "Beam direction Z component", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.beamDirection.z; }),
    Row::derived("Gaussian Mean", "Beam gaussian distribution mean", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.gaussianMean_A; }),
    Row::derived("Gaussian Variance", "Beam gaussian distribution variance", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.gaussianSigma_A; }),
    Row::header("Detector"),
    // Another crystal element has no name in the drop-down: the cell stays empty.
    Row::choice("Crystal Atom", "Crystal atom", kCrystalNames, {crystalIndex, setCrystalByIndex}, RowFormat::kNameOrBlank),
    Row::derived("Crystal Density (g/cm3)", "Cristal density", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.detector.crystalDensity_g_cm3; }),
    Row::real("Crystal Thickness (cm)", "Crystal thichness", RowFormat::kSevenDecimals, XRayDetector::kCrystalThicknessRange_cm, [](auto& m) -> auto& { return m.detector.crystalThickness_cm; }).named("Crystal Thickness"),
    Row::real("Crystal Radius (cm)", "Crystal radius", RowFormat::kSevenDecimals, XRayDetector::kCrystalRadiusRange_cm, [](auto& m) -> auto& { return m.detector.crystalRadius_cm; }).named("Crystal Radius"),
    Row::real("Crystal Distance (cm)", "Distance between crystal and electron beam impact", RowFormat::kSevenDecimals, XRayDetector::kCrystalDistanceRange_cm, [](auto& m) -> auto& { return m.detector.crystalDistance_cm; }).named("Crystal Distance"),
    Row::real("Dead Layer (A)", "Dead layer in A", RowFormat::kSevenDecimals, XRayDetector::kDeadLayerRange_A, [](auto& m) -> auto& { return m.detector.deadLayer_A; }).named("Dead Layer"),
    Row::real("Diffusion Length (A)", "Diffusion length in A", RowFormat::kSevenDecimals, XRayDetector::kDiffusionLengthRange_A, [](auto& m) -> auto& { return m.detector.diffusionLength_A; }).named("Diffusion Length"),
    Row::real("Surface Quality Factor", "Surface quality factor", RowFormat::kSevenDecimals, XRayDetector::kSurfaceQualityRange, [](auto& m) -> auto& { return m.detector.surfaceQualityFactor; }),
    Row::real("Noise at EDS (eV)", "Noise at EDS detector in eV", RowFormat::kSevenDecimals, XRayDetector::kNoiseRange_eV, [](auto& m) -> auto& { return m.detector.noise_eV; }).named("Noise at EDS detector in eV"),
    Row::real("Take Off Angle (deg)", "Take Off Angle at Normal Incidence", RowFormat::kSevenDecimals, XRayDetector::kTakeOffAngleRange_deg, [](auto& m) -> auto& { return m.detector.takeOffAngle_rad; }).shownIn(kDegrees).named("Take Off Angle").withRules(kRestoredAsShown),
    Row::derived("Angle Tilt (deg)", "Angle between the detector axis and the specimen normal in [0, PI/2]", RowFormat::kElevenDigits, [](auto& m) -> auto& { return m.detector.angles.first; }).shownIn(kDegrees),
    Row::real("Angle Pitch (deg)", "Angle Phi, between the projection of the detector axis on the plane defined by the X-Y plane", RowFormat::kSevenDecimals, XRayDetector::kAzimuthRange_deg, [](auto& m) -> auto& { return m.detector.angles.second; }).shownIn(kDegrees).named("Detector Pitch").withRules(kRestoredAsShown),
    Row::derived("Direction X", "Detector direction X component", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.detector.direction.x; }),
    Row::derived("Direction Y", "Detector direction Y component", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.detector.direction.y; }),
    Row::derived("Direction Z", "Detector direction Z component", RowFormat::kSevenDecimals, [](auto& m) -> auto& { return m.detector.direction.z; }),
    Row::real("Bright Field Low Angle (rad)", "Bright Field Low Angle", RowFormat::kSevenDecimals, XRayDetector::kElectronDetectorAngleRange_rad, [](auto& m) -> auto& { return m.detector.brightFieldRange_rad[0]; }).named("Bright Field Low Angle"),
    Row::real("Bright Field High Angle (rad)", "Bright Field High Angle", RowFormat::kSevenDecimals, XRayDetector::kElectronDetectorAngleRange_rad, [](auto& m) -> auto& { return m.detector.brightFieldRange_rad[1]; }).named("Bright Field High Angle"),
    Row::real("Dark Field Low Angle (rad)", "Dark Field Low Angle", RowFormat::kSevenDecimals, XRayDetector::kElectronDetectorAngleRange_rad, [](auto& m) -> auto& { return m.detector.darkFieldRange_rad[0]; }).named("Dark Field Low Angle"),
    Row::real("Dark Field High Angle (rad)", "Dark Field High Angle", RowFormat::kSevenDecimals, XRayDetector::kElectronDetectorAngleRange_rad, [](auto& m) -> auto& { return m.detector.darkFieldRange_rad[1]; }).named("Dark Field High Angle"),
    Row::real("HAAD Field Low Angle (rad)", "High Angle Annular Dark Field Low Angle", RowFormat::kSevenDecimals, XRayDetector::kElectronDetectorAngleRange_rad, [](auto& m) -> auto& { return m.detector.haadfRange_rad[0]; }).named("High Angle Annular Dark Field Low Angle"),
    Row::real("HAAD Field High Angle (rad)", "High Angle Annular Dark Field High Angle", RowFormat::kSevenDecimals, XRayDetector::kElectronDetectorAngleRange_rad, [](auto& m) -> auto& { return m.detector.haadfRange_rad[1]; }).named("High Angle Annular Dark Field High Angle"),
};
// clang-format on

}  // namespace

// The whole Microscope part is copied from the model and updated before the spot is recorded, so
// spotDiameterOfRecord_A_ is taken from the updated copy.
qelMicroscopeDlg::qelMicroscopeDlg(HWND window, const stcDialogParm* record)
    : qelSettingsDlg(window, record, IDC_MICROSCOPE_LIST, settingsRowTexts(kRows)) {
    const OpenedMicroscope* opened = openedSettings<Microscope, MicroscopeRunLimits>(record);
    if (opened != nullptr && opened->edited != nullptr) {
        edited_ = opened->edited;
        Microscope::operator=(*edited_);
        update();
        // While the spot size stays, OK gives the microscope the spot it had, which its file may have
        // set apart from the diameter.
        keepSpot(edited_->gaussianMean_A, edited_->gaussianSigma_A);
        // The run's microscope: its beam energy is bounded by the absorption data and the channel
        // width the run uses.
        if (const MicroscopeRunLimits* run = opened->run) {
            // A member copy of the run's limits; checkRow, openBrightness and checkOnOK use it.
            run_ = *run;
            // Only the energy row uses the narrowed range; checkRow selects it for kRowEnergy.
            energyRange_keV_ = run_.narrowEnergyRange_keV(energyRange_keV_);
        }
    }
}

qelMicroscopeDlg::~qelMicroscopeDlg() = default;

// Fills the list before the tooltips are switched on, then gives OK the focus instead of the list.
void qelMicroscopeDlg::onInitDialog(HWND, UINT, WPARAM) {
    list_.open(true);
    showValues();
    activate(tooltipsEnabled_);
    SetFocus(getDlgItem(IDOK));
}

// Rewrites every row, headers and derived rows included, from the working copy.
void qelMicroscopeDlg::showValues() {
    for (int row = 0; row < kRowCount; ++row) showRowValue(list_.list(), row, kRows[row], *this);
}

// True only when an edited real row has been stored and should be applied now. A header, derived
// or choice row returns true without reading anything. A refused value and an applied-later row
// both return false.
bool qelMicroscopeDlg::checkRow(int row) {
    if (row < 0 || row >= kRowCount || kRows[row].kind != RowKind::kReal) return true;
    const Row& description = kRows[row];
    qelListView& list = list_.list();
    // The run's own range: what a cell takes, set-up takes too.
    const ValueRange& range = row == kRowEnergy ? energyRange_keV_ : description.range;
    // The value lives in column 1; column 0 holds the label.
    const std::string typed = list.getCellText(row, 1);
    double shown = 0.0;
    std::string requirement;
    // The first failing test decides the message: parse, then range, then the tilt's distance from
    // ±90, then the energy's channel count. For example, "abc" gets the real-number requirement
    // and an out-of-range number gets the range requirement.
    if (!parseFiniteDouble(typed.c_str(), shown)) {
        requirement = realNumberRequirement(typed.c_str(), range.text(), description.unitName());
    } else if (!range.contains(shown)) {
        requirement = range.requirement();
    } else if (row == kRowTilt && !Microscope::isAcceptableTilt_rad(description.unit.toStored(shown))) {
        requirement = range.requirement() + ", not within " +
                      shortestNumberText(Microscope::kClosestTiltToTheSurface_deg) + " of +-90";
    } else if (row == kRowEnergy) {
        requirement = run_.findChannelCountProblem(shown);
    }
    if (!requirement.empty()) {
        // The value in the working copy, in the row's shown unit, replaces the refused text.
        const double previous = description.shownValue(*this);
        // Rows marked kRestoredAsShown get the text in the row's own format; the others get the
        // number written by setCellDouble.
        if (description.has(kRestoredAsShown)) {
            list.setCellText(row, 1, formatRowValue(description.format, previous).c_str());
        } else {
            list.setCellDouble(row, 1, previous);
        }
        showRequirementError(list.getWindow(), description.warningName(), requirement.c_str());
        return false;
    }
    // Converts the shown value to the stored unit and writes it into the working copy.
    description.storeShown(*this, shown);
    // An applied-later row (current, diameter) returns false, so the caller neither applies nor
    // redraws; the value stays stored and its cell keeps the typed text.
    return !description.has(kAppliedLater);
}

// set() rebuilds beam and detector from the stored fields. The crystal's atomic number is read
// first and passed to setCrystal afterwards with the current radius, thickness and distance, so
// the detector ends with the crystal it had before set().
void qelMicroscopeDlg::applyBeamAndDetector() {
    const double crystal = detector.crystalAtomicNumber;
    set(spotDiameter_A, beamCurrent_A, incidentEnergy_keV, beamPosition, beamAngles, detector.angles,
        detector.takeOffAngle_rad);
    detector.setCrystal(crystal, detector.crystalRadius_cm, detector.crystalThickness_cm,
                        detector.crystalDistance_cm);
}

// Reads every row's cell back into the working copy; only onOK calls it.
void qelMicroscopeDlg::readValues() {
    readBackRowValues(list_.list(), kRows, *this);
}

// Works on a local Brightness, so a cancelled dialog leaves both the brightness model and the beam
// untouched. The diameter is handed over in centimetres, so 10 Å becomes 1e-7 cm. The dialog opens
// modal without tooltips, and run_ limits the energy it takes.
void qelMicroscopeDlg::openBrightness() {
    Brightness local;
    local.copy(brightness);
    local.setBeam(incidentEnergy_keV, beamCurrent_A, spotDiameter_A * kCentimetresPerAngstrom);
    // The beam goes back to the microscope: only an energy the run takes is taken.
    if (!createBrightnessDlg(instance_, window_, &brightnessDialogObject, 1, 0, &local, run_)) return;
    // After OK the model is replaced and the new beam energy is taken over before the beam is
    // recomputed.
    brightness = local;
    double energy = 0.0;
    double current = 0.0;
    double diameter_cm = 0.0;
    local.getBeam(energy, current, diameter_cm);
    incidentEnergy_keV = energy;
    beamCurrent_A = current;
    // computeBeam receives current and diameter_cm as arguments, and both are read again after it
    // returns.
    brightness.computeBeam(incidentEnergy_keV, current, diameter_cm);
    beamCurrent_A = current;
    // Back to ångströms: 1e-7 cm gives 10 Å.
    spotDiameter_A = diameter_cm * kAngstromsPerCentimetre;
    showValues();
}

// Records the spot together with the diameter and the tilt cosine it belongs to; onOK restores
// this spot only while both still match. The peak height is kNormalPeakFactor divided by the
// deviation.
void qelMicroscopeDlg::keepSpot(double mean_A, double standardDeviation_A) {
    spotRecord_.mean = mean_A;
    spotRecord_.standardDeviation = standardDeviation_A;
    spotRecord_.maximum = kNormalPeakFactor / standardDeviation_A;
    spotDiameterOfRecord_A_ = spotDiameter_A;
    spotCosTiltOfRecord_ = beamAngles.cosFirst;
}

// Offers the current Gaussian spot for editing, with the spot diameter and the deviation limits of
// the microscope.
void qelMicroscopeDlg::openNormal() {
    qelStatNormal spot;
    spot.mean = gaussianMean_A;
    spot.standardDeviation = gaussianSigma_A;
    spot.maximum = kNormalPeakFactor / gaussianSigma_A;
    // The deviation goes back to the microscope: only what it takes is taken.
    const NormalDeviationLimits limits{Microscope::kSpotStandardDeviationRange_A, "A"};
    // Any result other than 1 leaves the spot unchanged.
    if (createNormalDlg(instance_, window_, &normalDialogObject, 1, &spot, spotDiameter_A, 0.0, 1, &limits) !=
        1)
        return;
    setGaussianDistribution(spot.mean, spot.standardDeviation);
    // The accepted spot becomes the record, so OK keeps it as long as diameter and tilt stay.
    keepSpot(spot.mean, spot.standardDeviation);
    showValues();
}

INT_PTR qelMicroscopeDlg::onListNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = list_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    // The row comes from the list's editing state, not from the notification; the activation and
    // column-click cases rely on it.
    const int row = list.getEditingRow();
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
            if (row == kRowCrystal) {
                // The crystal row is edited through a drop-down preset to the current crystal.
                // Returning 1 from LVN_BEGINLABELEDIT stops the standard text edit.
                list.beginComboEdit(detector.crystalKind - 1, kRows[kRowCrystal].choices, true);
                result = 1;
            }
            break;
        case LVN_ENDLABELEDITA:
            // The drop-down's own row: a click elsewhere that closed it has moved the editing row.
            if (info->item.iItem == kRowCrystal) {
                // A negative index means nothing was chosen; that and a cancelled edit (null
                // pszText) change nothing, but the list is still redrawn.
                const int index = list.endComboEdit();
                if (index >= 0 && info->item.pszText != nullptr)
                    kRows[kRowCrystal].field.setNumber(*this, index);
                showValues();
            } else if (info->item.pszText != nullptr && checkRow(info->item.iItem)) {
                applyBeamAndDetector();
                showValues();
            }
            break;
        case LVN_ITEMACTIVATE:
        case LVN_COLUMNCLICK:
            // The in-place edit is cancelled before a sub-dialog opens, so it cannot end later
            // with stale text. Any other row does nothing here.
            if (row == kRowCurrent || row == kRowDiameter) {
                list_.cancelEdit();
                openBrightness();
            } else if (row == kRowGaussianMean || row == kRowGaussianDeviation) {
                list_.cancelEdit();
                openNormal();
            }
            break;
        default:
            break;
    }
    return result;
}

void qelMicroscopeDlg::onOK() {
    // With no model to edit, OK writes nothing.
    if (edited_ == nullptr) return;
    // Reading every cell and applying them makes the applied-later current and diameter take
    // effect here.
    readValues();
    applyBeamAndDetector();
    // A changed diameter or tilt has given the working copy the spot that belongs to it; the file
    // then holds a matching pair.
    // The cells hold seven digits: what they give back within that is no change.
    const auto same = [](double a, double b) {
        // A relative tolerance of one part in a million: 100 and 100.00005 differ by 5e-5, within
        // 1e-4, so they count as the same.
        return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
    };
    // Both diameter and tilt must match their recorded values; otherwise the spot that set()
    // derived stays.
    if (same(spotDiameter_A, spotDiameterOfRecord_A_) && same(beamAngles.cosFirst, spotCosTiltOfRecord_))
        setGaussianDistribution(spotRecord_.mean, spotRecord_.standardDeviation);
    *edited_ = static_cast<const Microscope&>(*this);
}

// True when the working copy passes every test; otherwise only the first problem is shown, in this
// order: parameter values, energy above the absorption data, channel count, and false is returned.
bool qelMicroscopeDlg::checkOnOK() {
    std::string problem = MicroscopeParameters::findUnacceptableValue(*this);
    // Both run queries are made even after a problem has been found; only the first problem found
    // is kept.
    const std::string aboveAbsorptionData = run_.findEnergyAboveAbsorptionData(incidentEnergy_keV);
    if (problem.empty() && !aboveAbsorptionData.empty())
        problem =
            "The beam energy of " + shortestNumberText(incidentEnergy_keV) + " keV " + aboveAbsorptionData;
    // An energy the dialog was opened on (a microscope file read on its own) has passed no row.
    const std::string channels = run_.findChannelCountProblem(incidentEnergy_keV);
    if (problem.empty() && !channels.empty())
        problem = std::string(kRows[kRowEnergy].warningName()) + " " + channels;
    if (problem.empty()) return true;
    // The task-modal box blocks the thread's other top-level windows until the user closes it.
    MessageBoxA(window_, problem.c_str(), "Microscope Settings Error", MB_TASKMODAL | MB_ICONWARNING);
    return false;
}

// Without a run, run_ keeps its default and the energy row keeps its full table range.
bool createMicroscopeDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Microscope* microscope) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_MICROSCOPE_SETTINGS,
                                microscopeDialogProcedure, OpenedMicroscope{microscope, nullptr});
}

// The run is handed over by address; the constructor copies it into run_.
bool createMicroscopeDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Microscope* microscope, const MicroscopeRunLimits& run) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_MICROSCOPE_SETTINGS,
                                microscopeDialogProcedure, OpenedMicroscope{microscope, &run});
}

// Every message for this dialog goes through the shared qelDialogProcedure template for
// qelMicroscopeDlg.
INT_PTR CALLBACK microscopeDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<qelMicroscopeDlg>(window, message, wParam, lParam);
}
