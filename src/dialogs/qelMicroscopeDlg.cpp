#include "dialogs/qelMicroscopeDlg.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ValueRange.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelBrightnessDlg.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"
#include "geometry/MicroscopeParameters.h"
#include "models/Element.h"

using namespace settings_colours;

namespace {

constexpr double kDegreesPerRadian = 57.295779513;
constexpr double kRadiansPerDegree = 0.0174532925199;
constexpr double kNanometresPerAngstrom = 0.1;
constexpr double kAngstromsPerNanometre = 10.0;
constexpr double kCentimetresPerAngstrom = 1e-8;
constexpr double kAngstromsPerCentimetre = 1e8;
constexpr double kTwoPi = 6.283185307179586;

// kDerivedDegrees: an angle the detector computes from others, shown in full ("%.15g") but only to the
// 11 significant digits of the degree factor, so that a tilt of 50 degrees reads "50" and not the factor's
// rounding error.
enum class Shown { kNothing, kFloat, kDouble, kDerivedDegrees, kCrystalName };

// How an edited row is tested: by the range reader (kReader, and kStoreOnly for the current and the
// diameter, which are stored but applied only with the next other edit or OK), as a position, as an
// angle in degrees or in radians.
enum class Test { kNone, kReader, kStoreOnly, kPosition, kDegrees, kRadians };

struct RowSpec {
    const char* label;
    SettingsRowKind kind;
    Shown shown;
    double shownPerStored;  // shown = stored x this
    double storedPerShown;  // stored = shown x this (0: not read back on OK)
    Test test;
    // The engine's range, in the units of the microscope file, and what one such unit is shown as.
    ValueRange range;
    double shownPerFileUnit;
    const char* name;
};

constexpr ValueRange kNoRange = closedRange(0.0, 0.0);

const RowSpec kRows[qelMicroscopeDlg::kRowCount] = {
    {"Electron Beam", kHeaderRow, Shown::kNothing, 0, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Energy (keV)", kEditableRow, Shown::kFloat, 1, 1, Test::kReader, Microscope::kIncidentEnergyRange_keV,
     1, "Beam Energy"},
    {"Current (A)", kEditableRow, Shown::kDouble, 1, 1, Test::kStoreOnly, Microscope::kBeamCurrentRange_A, 1,
     "Beam current"},
    {"Diameter (nm)", kEditableRow, Shown::kDouble, kNanometresPerAngstrom, kAngstromsPerNanometre,
     Test::kStoreOnly, Microscope::kSpotDiameterRange_A, kNanometresPerAngstrom, "Beam Diameter"},
    {"Acquisition Time (s)", kEditableRow, Shown::kFloat, 1, 1, Test::kReader,
     Microscope::kAcquisitionTimeRange_s, 1, "Acquisition Time"},
    {"Position X (nm)", kEditableRow, Shown::kFloat, kNanometresPerAngstrom, kAngstromsPerNanometre,
     Test::kPosition, Microscope::kBeamPositionRange_A, kNanometresPerAngstrom, "Beam Position X"},
    {"Position Y (nm)", kEditableRow, Shown::kFloat, kNanometresPerAngstrom, kAngstromsPerNanometre,
     Test::kPosition, Microscope::kBeamPositionRange_A, kNanometresPerAngstrom, "Beam Position Y"},
    {"Angle Tilt (deg)", kEditableRow, Shown::kFloat, kDegreesPerRadian, kRadiansPerDegree, Test::kDegrees,
     Microscope::kBeamTiltRange_deg, 1, "Beam Tilt"},
    {"Angle Pitch (deg)", kReadOnlyRow, Shown::kFloat, kDegreesPerRadian, 0, Test::kNone, kNoRange, 1,
     nullptr},
    {"Direction X", kReadOnlyRow, Shown::kFloat, 1, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Direction Y", kReadOnlyRow, Shown::kFloat, 1, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Direction Z", kReadOnlyRow, Shown::kFloat, 1, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Gaussian Mean", kReadOnlyRow, Shown::kFloat, 1, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Gaussian Variance", kReadOnlyRow, Shown::kFloat, 1, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Detector", kHeaderRow, Shown::kNothing, 0, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Crystal Atom", kEditableRow, Shown::kCrystalName, 0, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Crystal Density (g/cm3)", kReadOnlyRow, Shown::kFloat, 1, 1, Test::kNone, kNoRange, 1, nullptr},
    {"Crystal Thickness (cm)", kEditableRow, Shown::kFloat, 1, 1, Test::kReader,
     XRayDetector::kCrystalThicknessRange_cm, 1, "Crystal Thickness"},
    {"Crystal Radius (cm)", kEditableRow, Shown::kFloat, 1, 1, Test::kReader,
     XRayDetector::kCrystalRadiusRange_cm, 1, "Crystal Radius"},
    {"Crystal Distance (cm)", kEditableRow, Shown::kFloat, 1, 1, Test::kReader,
     XRayDetector::kCrystalDistanceRange_cm, 1, "Crystal Distance"},
    {"Dead Layer (A)", kEditableRow, Shown::kFloat, 1, 1, Test::kReader, XRayDetector::kDeadLayerRange_A, 1,
     "Dead Layer"},
    {"Diffusion Length (A)", kEditableRow, Shown::kFloat, 1, 1, Test::kReader,
     XRayDetector::kDiffusionLengthRange_A, 1, "Diffusion Length"},
    {"Surface Quality Factor", kEditableRow, Shown::kFloat, 1, 1, Test::kReader,
     XRayDetector::kSurfaceQualityRange, 1, "Surface Quality Factor"},
    {"Noise at EDS (eV)", kEditableRow, Shown::kFloat, 1, 1, Test::kReader, XRayDetector::kNoiseRange_eV, 1,
     "Noise at EDS detector in eV"},
    {"Take Off Angle (deg)", kEditableRow, Shown::kFloat, kDegreesPerRadian, kRadiansPerDegree,
     Test::kDegrees, XRayDetector::kTakeOffAngleRange_deg, 1, "Take Off Angle"},
    {"Angle Tilt (deg)", kReadOnlyRow, Shown::kDerivedDegrees, kDegreesPerRadian, 0, Test::kNone, kNoRange, 1,
     nullptr},
    {"Angle Pitch (deg)", kEditableRow, Shown::kFloat, kDegreesPerRadian, kRadiansPerDegree, Test::kDegrees,
     XRayDetector::kAzimuthRange_deg, 1, "Detector Pitch"},
    {"Direction X", kReadOnlyRow, Shown::kFloat, 1, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Direction Y", kReadOnlyRow, Shown::kFloat, 1, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Direction Z", kReadOnlyRow, Shown::kFloat, 1, 0, Test::kNone, kNoRange, 1, nullptr},
    {"Bright Field Low Angle (rad)", kEditableRow, Shown::kFloat, 1, 1, Test::kRadians,
     XRayDetector::kElectronDetectorAngleRange_rad, 1, "Bright Field Low Angle"},
    {"Bright Field High Angle (rad)", kEditableRow, Shown::kFloat, 1, 1, Test::kRadians,
     XRayDetector::kElectronDetectorAngleRange_rad, 1, "Bright Field High Angle"},
    {"Dark Field Low Angle (rad)", kEditableRow, Shown::kFloat, 1, 1, Test::kRadians,
     XRayDetector::kElectronDetectorAngleRange_rad, 1, "Dark Field Low Angle"},
    {"Dark Field High Angle (rad)", kEditableRow, Shown::kFloat, 1, 1, Test::kRadians,
     XRayDetector::kElectronDetectorAngleRange_rad, 1, "Dark Field High Angle"},
    {"HAAD Field Low Angle (rad)", kEditableRow, Shown::kFloat, 1, 1, Test::kRadians,
     XRayDetector::kElectronDetectorAngleRange_rad, 1, "High Angle Annular Dark Field Low Angle"},
    {"HAAD Field High Angle (rad)", kEditableRow, Shown::kFloat, 1, 1, Test::kRadians,
     XRayDetector::kElectronDetectorAngleRange_rad, 1, "High Angle Annular Dark Field High Angle"},
};

// A range in file units as the row shows it.
ValueRange shownRange(const RowSpec& spec) {
    ValueRange range = spec.range;
    range.minimum *= spec.shownPerFileUnit;
    range.maximum *= spec.shownPerFileUnit;
    return range;
}

const SettingsRowTip kTips[] = {
    {1, "Incident energy of electrons"},
    {2, "Beam current"},
    {3, "Diameter of the electron beam including 90% of the electrons"},
    {4, "Acquisition time"},
    {5, "Beam X position"},
    {6, "Beam Y position"},
    {7,
     "The Y axis is the tilt axis. The -Z axis is the electron beam Axis. A positive tilt will be "
     "projected on the -X axis"},
    {8, "Angle between the projection of the electron beam axis on specimen surface and X axis"},
    {9, "Beam direction X component"},
    {10, "Beam direction Y component"},
    {11, "Beam direction Z component"},
    {12, "Beam gaussian distribution mean"},
    {13, "Beam gaussian distribution variance"},
    {15, "Crystal atom"},
    {16, "Cristal density"},
    {17, "Crystal thichness"},
    {18, "Crystal radius"},
    {19, "Distance between crystal and electron beam impact"},
    {20, "Dead layer in A"},
    {21, "Diffusion length in A"},
    {22, "Surface quality factor"},
    {23, "Noise at EDS detector in eV"},
    {24, "Take Off Angle at Normal Incidence"},
    {25, "Angle between the detector axis and the specimen normal in [0, PI/2]"},
    {26, "Angle Phi, between the projection of the detector axis on the plane defined by the X-Y plane"},
    {27, "Detector direction X component"},
    {28, "Detector direction Y component"},
    {29, "Detector direction Z component"},
    {30, "Bright Field Low Angle"},
    {31, "Bright Field High Angle"},
    {32, "Dark Field Low Angle"},
    {33, "Dark Field High Angle"},
    {34, "High Angle Annular Dark Field Low Angle"},
    {35, "High Angle Annular Dark Field High Angle"},
    {-1, nullptr},
};

const char* const* rowLabels() {
    static const char* labels[qelMicroscopeDlg::kRowCount + 1] = {};
    for (int row = 0; row < qelMicroscopeDlg::kRowCount; ++row) labels[row] = kRows[row].label;
    return labels;
}

std::vector<SettingsRowKind> rowKinds() {
    std::vector<SettingsRowKind> kinds;
    for (const RowSpec& spec : kRows) kinds.push_back(spec.kind);
    return kinds;
}

// The stored value behind a row, or none (headers and the crystal name).
double* rowValue(Microscope& m, int row) {
    XRayDetector& d = m.detector;
    switch (row) {
        case 1:
            return &m.incidentEnergy_keV;
        case 2:
            return &m.beamCurrent_A;
        case 3:
            return &m.spotDiameter_A;
        case 4:
            return &m.acquisitionTime_s;
        case 5:
            return &m.beamPosition.x;
        case 6:
            return &m.beamPosition.y;
        case 7:
            return &m.beamAngles.first;
        case 8:
            return &m.beamAngles.second;
        case 9:
            return &m.beamDirection.x;
        case 10:
            return &m.beamDirection.y;
        case 11:
            return &m.beamDirection.z;
        case 12:
            return &m.gaussianMean_A;
        case 13:
            return &m.gaussianSigma_A;
        case 16:
            return &d.crystalDensity_g_cm3;
        case 17:
            return &d.crystalThickness_cm;
        case 18:
            return &d.crystalRadius_cm;
        case 19:
            return &d.crystalDistance_cm;
        case 20:
            return &d.deadLayer_A;
        case 21:
            return &d.diffusionLength_A;
        case 22:
            return &d.surfaceQualityFactor;
        case 23:
            return &d.noise_eV;
        case 24:
            return &d.takeOffAngle_rad;
        case 25:
            return &d.angles.first;
        case 26:
            return &d.angles.second;
        case 27:
            return &d.direction.x;
        case 28:
            return &d.direction.y;
        case 29:
            return &d.direction.z;
        case 30:
            return &d.brightFieldRange_rad[0];
        case 31:
            return &d.brightFieldRange_rad[1];
        case 32:
            return &d.darkFieldRange_rad[0];
        case 33:
            return &d.darkFieldRange_rad[1];
        case 34:
            return &d.haadfRange_rad[0];
        case 35:
            return &d.haadfRange_rad[1];
        default:
            return nullptr;
    }
}

}  // namespace

qelMicroscopeDlg::qelMicroscopeDlg(HWND window, const stcDialogParm* record)
    : qelSettingsDlg(window, record, IDC_MICROSCOPE_LIST, rowLabels(), rowKinds(), kTips) {
    if (record != nullptr && record->data != nullptr) {
        edited_ = static_cast<Microscope*>(record->data);
        Microscope::operator=(*edited_);
        update();
        // While the spot size stays, OK gives the microscope the spot it had, which its file may have
        // set apart from the diameter.
        keepSpot(edited_->gaussianMean_A, edited_->gaussianSigma_A);
        // The run's microscope: its beam energy is bounded by the absorption data the run uses.
        const SolidThreadResult* worker = simulationThreadObject;
        if (worker != nullptr && edited_ == &worker->simulation.microscope) {
            const double top = Microscope::getMaximumIncidentEnergy_keV(
                worker->simulation.physicalModel.getXRayMassAbsorptionCoefficientModel());
            if (top > 0.0) maximumEnergy_keV_ = std::min(maximumEnergy_keV_, top);
            channelWidth_eV_ = worker->simulation.simulationParameters.getEnergyChannelWidth_eV();
        }
    }
    std::snprintf(crystalNames_[0], sizeof crystalNames_[0], "%s", getElementName(14).c_str());
    std::snprintf(crystalNames_[1], sizeof crystalNames_[1], "%s", getElementName(32).c_str());
    crystalNameList_[0] = crystalNames_[0];
    crystalNameList_[1] = crystalNames_[1];
    crystalNameList_[2] = nullptr;
}

qelMicroscopeDlg::~qelMicroscopeDlg() = default;

void qelMicroscopeDlg::onInitDialog(HWND, UINT, WPARAM) {
    list_.open(true);
    showValues();
    activate(tooltipsEnabled_);
    SetFocus(getDlgItem(IDOK));
}

void qelMicroscopeDlg::showValues() {
    qelListView& list = list_.list();
    for (int row = 0; row < kRowCount; ++row) {
        const RowSpec& spec = kRows[row];
        const double* value = rowValue(*this, row);
        switch (spec.shown) {
            case Shown::kFloat:
                list.setCellFloat(row, 1, static_cast<float>(*value * spec.shownPerStored));
                break;
            case Shown::kDouble:
                list.setCellDouble(row, 1, *value * spec.shownPerStored);
                break;
            case Shown::kDerivedDegrees: {
                char digits[32];
                std::snprintf(digits, sizeof digits, "%.11g", *value * spec.shownPerStored);
                list.setCellDouble(row, 1, std::strtod(digits, nullptr));
                break;
            }
            case Shown::kCrystalName: {
                const int kind = detector.crystalKind;
                // Another crystal element has no name in the drop-down: the cell stays empty.
                list.setCellText(row, 1, kind == 1 || kind == 2 ? crystalNameList_[kind - 1] : "");
                break;
            }
            case Shown::kNothing:
                break;
        }
    }
}

bool qelMicroscopeDlg::checkRow(int row) {
    if (row < 0 || row >= kRowCount) return true;
    const RowSpec& spec = kRows[row];
    if (spec.test == Test::kNone) return true;
    qelListView& list = list_.list();
    double* value = rowValue(*this, row);
    // The run's own range: what a cell takes, set-up takes too.
    ValueRange range = shownRange(spec);
    if (row == kRowEnergy) range.maximum = std::min(range.maximum, maximumEnergy_keV_);
    double shown = 0.0;
    const bool number = parseFiniteDouble(list.getCellText(row, 1), shown);
    bool accepted = number && range.contains(shown);
    if (accepted && row == kRowTilt) accepted = Microscope::isAcceptableTilt_rad(shown * spec.storedPerShown);
    if (!accepted) {
        const double previous = *value * spec.shownPerStored;
        if (spec.test == Test::kPosition || spec.test == Test::kDegrees) {
            list.setCellFloat(row, 1, static_cast<float>(previous));
        } else {
            list.setCellDouble(row, 1, previous);
        }
        std::string requirement = range.requirement();
        if (!number && spec.test == Test::kPosition) requirement = "must be a finite number";
        if (number && row == kRowTilt && range.contains(shown))
            requirement +=
                ", not within " + shortestNumberText(Microscope::kClosestTiltToTheSurface_deg) + " of +-90";
        showRequirementError(list.getWindow(), spec.name, requirement.c_str());
        return false;
    }
    *value = shown * spec.storedPerShown;
    // The current and the diameter are applied with the next other edit or OK.
    return spec.test != Test::kStoreOnly;
}

void qelMicroscopeDlg::applyBeamAndDetector() {
    const double crystal = detector.crystalAtomicNumber;
    set(spotDiameter_A, beamCurrent_A, incidentEnergy_keV, beamPosition, beamAngles, detector.angles,
        detector.takeOffAngle_rad);
    detector.setCrystal(crystal, detector.crystalRadius_cm, detector.crystalThickness_cm,
                        detector.crystalDistance_cm);
}

void qelMicroscopeDlg::readValues() {
    qelListView& list = list_.list();
    for (int row = 0; row < kRowCount; ++row) {
        const RowSpec& spec = kRows[row];
        if (spec.storedPerShown == 0 || spec.shown == Shown::kNothing || spec.shown == Shown::kCrystalName)
            continue;
        *rowValue(*this, row) = list.getCellDouble(row, 1) * spec.storedPerShown;
    }
}

void qelMicroscopeDlg::openBrightness() {
    Brightness local;
    local.copy(brightness);
    local.setBeam(incidentEnergy_keV, beamCurrent_A, spotDiameter_A * kCentimetresPerAngstrom);
    if (!createBrightnessDlg(instance_, window_, &brightnessDialogObject, 1, 0, &local)) return;
    brightness = local;
    double energy = 0.0;
    double current = 0.0;
    double diameter_cm = 0.0;
    local.getBeam(energy, current, diameter_cm);
    incidentEnergy_keV = energy;
    beamCurrent_A = current;
    brightness.computeBeam(incidentEnergy_keV, current, diameter_cm);
    beamCurrent_A = current;
    spotDiameter_A = diameter_cm * kAngstromsPerCentimetre;
    showValues();
}

void qelMicroscopeDlg::keepSpot(double mean_A, double standardDeviation_A) {
    spotRecord_.mean = mean_A;
    spotRecord_.standardDeviation = standardDeviation_A;
    spotRecord_.maximum = kNormalPeakFactor / standardDeviation_A;
    spotDiameterOfRecord_A_ = spotDiameter_A;
    spotCosTiltOfRecord_ = beamAngles.cosFirst;
}

void qelMicroscopeDlg::openNormal() {
    qelStatNormal spot;
    spot.mean = gaussianMean_A;
    spot.standardDeviation = gaussianSigma_A;
    spot.maximum = kNormalPeakFactor / gaussianSigma_A;
    if (createNormalDlg(instance_, window_, &normalDialogObject, 1, &spot, spotDiameter_A, 0.0, 1) != 1)
        return;
    setGaussianDistribution(spot.mean, spot.standardDeviation);
    keepSpot(spot.mean, spot.standardDeviation);
    showValues();
}

INT_PTR qelMicroscopeDlg::onListNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = list_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    const int row = list.getEditingRow();
    switch (header->code) {
        case LVN_BEGINLABELEDITA:
            if (row == kRowCrystal) {
                list.beginComboEdit(detector.crystalKind - 1, crystalNameList_, true);
                result = 1;
            }
            break;
        case LVN_ENDLABELEDITA:
            // The drop-down's own row: a click elsewhere that closed it has moved the editing row.
            if (info->item.iItem == kRowCrystal) {
                const int index = list.endComboEdit();
                if (index >= 0 && info->item.pszText != nullptr)
                    detector.setCrystal(index == 0 ? 14.0 : 32.0, detector.crystalRadius_cm,
                                        detector.crystalThickness_cm, detector.crystalDistance_cm);
                showValues();
            } else if (info->item.pszText != nullptr && checkRow(info->item.iItem)) {
                applyBeamAndDetector();
                showValues();
            }
            break;
        case LVN_ITEMACTIVATE:
        case LVN_COLUMNCLICK:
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
    if (edited_ == nullptr) return;
    readValues();
    applyBeamAndDetector();
    // A changed diameter or tilt has given the working copy the spot that belongs to it; the file
    // then holds a matching pair.
    // The cells hold seven digits: what they give back within that is no change.
    const auto same = [](double a, double b) {
        return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
    };
    if (same(spotDiameter_A, spotDiameterOfRecord_A_) && same(beamAngles.cosFirst, spotCosTiltOfRecord_))
        setGaussianDistribution(spotRecord_.mean, spotRecord_.standardDeviation);
    *edited_ = static_cast<const Microscope&>(*this);
}

bool qelMicroscopeDlg::checkOnOK() {
    std::string problem = MicroscopeParameters::findUnacceptableValue(*this);
    if (problem.empty() && !(incidentEnergy_keV <= maximumEnergy_keV_))
        problem = "Beam Energy must be at most " + shortestNumberText(maximumEnergy_keV_) +
                  " keV with the physical model's absorption data";
    if (problem.empty() && channelWidth_eV_ > 0.0 &&
        !(std::ceil(incidentEnergy_keV * 1000.0 / channelWidth_eV_) <= SolidSimulation::kMaximumChannels))
        problem = "Beam Energy * 1000 / the channel width of " + shortestNumberText(channelWidth_eV_) +
                  " eV, the spectrum's channel count, must be at most " +
                  shortestNumberText(SolidSimulation::kMaximumChannels);
    if (problem.empty()) return true;
    MessageBoxA(window_, problem.c_str(), "Microscope Settings Error", MB_TASKMODAL | MB_ICONWARNING);
    return false;
}

bool createMicroscopeDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Microscope* microscope) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_MICROSCOPE_SETTINGS,
                                microscopeDialogProcedure, microscope);
}

INT_PTR CALLBACK microscopeDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<qelMicroscopeDlg>(window, message, wParam, lParam);
}
