#include "dialogs/qelBrightnessDlg.h"

#include "ValueRange.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"
#include "geometry/Microscope.h"

using namespace settings_colours;

qelDialog* brightnessDialogObject = nullptr;

namespace {

const char* const kLabels[] = {"Fixed Parameters",   "Beta max (Amp/(cm2 sr))", "Beta max energy (KeV)",
                               "Alpha angle (rad)",  "Chromatic Cc (mm)",       "Spherical Cs (mm)",
                               "Energy deltaE (eV)", "Beam energy (KeV)",       "Bound Values",
                               "Beam current (Amp)", "Beam diameter (A)",       nullptr};

const SettingsRowTip kTips[] = {
    {1, "Brightness maximum value at Emax"},
    {2, "Emax energy at Beta max"},
    {3, "Incident minimum angle"},
    {4, "Chromatic aberration constant"},
    {5, "Spherical aberration constant"},
    {6, "Diffraction aberration Delta E"},
    {7, "Beam energy"},
    {9, "Beam current"},
    {10, "Beam diameter"},
    {-1, nullptr},
};

constexpr double kCentimetresPerAngstrom = 1e-8;
constexpr double kAngstromsPerCentimetre = 1e8;
constexpr double kSmallestCurrent_A = 1e-20;

struct FixedRow {
    const char* name;
    double minimum;
    double maximum;
};
// Rows 1 to 7.
const FixedRow kFixedRows[] = {
    {"Beta Max", 1.0, 1e15},
    {"Energy at Beta Max", 0.1, 1000.0},
    {"Angle of Convergence", 1e-20, 0.1},
    {"Chromatic Constant", 1e-6, 1000.0},
    {"Spherical Constant", 1e-6, 1000.0},
    {"Diffraction Delta E", 1e-6, 1000.0},
    {"Beam energy", 0.001, 1000.0},
};

std::vector<SettingsRowKind> rowKinds() {
    std::vector<SettingsRowKind> kinds(qelBrightnessDlg::kRowCount, kEditableRow);
    kinds[qelBrightnessDlg::kRowFixedHeader] = kHeaderRow;
    kinds[qelBrightnessDlg::kRowBoundHeader] = kHeaderRow;
    return kinds;
}

double* fixedRowValue(Brightness& brightness, int row) {
    switch (row) {
        case qelBrightnessDlg::kRowBetaMax:
            return &brightness.maximumBrightness;
        case qelBrightnessDlg::kRowBetaMaxEnergy:
            return &brightness.referenceEnergy_keV;
        case qelBrightnessDlg::kRowAlpha:
            return &brightness.alpha_rad;
        case qelBrightnessDlg::kRowChromatic:
            return &brightness.Cc_mm;
        case qelBrightnessDlg::kRowSpherical:
            return &brightness.Cs_mm;
        case qelBrightnessDlg::kRowDeltaE:
            return &brightness.deltaE_eV;
        case qelBrightnessDlg::kRowBeamEnergy:
            return &brightness.beamEnergy_keV;
        default:
            return nullptr;
    }
}

}  // namespace

qelBrightnessDlg::qelBrightnessDlg(HWND window, const stcDialogParm* record)
    : qelSettingsDlg(window, record, IDC_BRIGHTNESS_LIST, kLabels, rowKinds(), kTips),
      fixedQuantity_(IDC_FIXED_CURRENT) {
    setBeam(0.0, 0.0, 0.0);
    if (record != nullptr && record->data != nullptr) {
        edited_ = static_cast<Brightness*>(record->data);
        copy(*edited_);
    }
}

qelBrightnessDlg::~qelBrightnessDlg() = default;

void qelBrightnessDlg::onInitDialog(HWND, UINT, WPARAM) {
    list_.open(true);
    showValues();
    activate(tooltipsEnabled_);
    SetFocus(getDlgItem(IDOK));
}

void qelBrightnessDlg::showValues() {
    CheckDlgButton(window_, IDC_FIXED_CURRENT,
                   fixedQuantity_ == IDC_FIXED_CURRENT ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window_, IDC_FIXED_DIAMETER,
                   fixedQuantity_ == IDC_FIXED_DIAMETER ? BST_CHECKED : BST_UNCHECKED);
    qelListView& list = list_.list();
    for (int row = kRowBetaMax; row <= kRowBeamEnergy; ++row)
        list.setCellFloat(row, 1, static_cast<float>(*fixedRowValue(*this, row)));
    list.setCellDouble(kRowCurrent, 1, beamCurrent_A);
    list.setCellDouble(kRowDiameter, 1, beamDiameter_cm * kAngstromsPerCentimetre);
}

void qelBrightnessDlg::deriveCurrentFromDiameter() {
    beamCurrent_A = computeBeamCurrent(beamEnergy_keV, beamDiameter_cm);
    if (!(beamCurrent_A > 0.0)) {
        beamCurrent_A = kSmallestCurrent_A;
        beamDiameter_cm = computeBeamDiameter(beamEnergy_keV, kSmallestCurrent_A);
    }
}

bool qelBrightnessDlg::applyRow(int row) {
    qelListView* list = &list_.list();
    if (double* value = fixedRowValue(*this, row)) {
        const FixedRow& limits = kFixedRows[row - kRowBetaMax];
        if (!readListViewDouble(list, row, limits.name, *value, limits.minimum, limits.maximum)) return false;
        computeAberrations(beamEnergy_keV);
        computeGaussianDiameter(beamCurrent_A);
        if (fixedQuantity_ == IDC_FIXED_CURRENT) {
            beamDiameter_cm = computeBeamDiameter(beamEnergy_keV, beamCurrent_A);
        } else {
            deriveCurrentFromDiameter();
        }
        return true;
    }
    if (row == kRowCurrent) {
        if (!readRangedCell(*list, row, "Beam current", beamCurrent_A, Microscope::kBeamCurrentRange_A))
            return false;
        beamDiameter_cm = computeBeamDiameter(beamEnergy_keV, beamCurrent_A);
        return true;
    }
    if (row == kRowDiameter) {
        double diameter_A = beamDiameter_cm * kAngstromsPerCentimetre;
        if (!readRangedCell(*list, row, "Beam Diameter", diameter_A, Microscope::kSpotDiameterRange_A))
            return false;
        beamDiameter_cm = diameter_A * kCentimetresPerAngstrom;
        deriveCurrentFromDiameter();
        return true;
    }
    return true;
}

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
    const RECT widened = {-2, -2, 2, 2};
    paint.drawRaisedGroupFrame(IDC_FIXED_CURRENT, IDC_FIXED_DIAMETER, &widened);
}

void qelBrightnessDlg::onCommand(int id) {
    if (id == IDC_FIXED_CURRENT || id == IDC_FIXED_DIAMETER) fixedQuantity_ = id;
}

void qelBrightnessDlg::onOK() {
    // The working copy holds every accepted value at full precision; the cells show some of them
    // rounded (an alpha of 1e-8 reads "0.0000000"), so they are not read back.
    if (edited_ != nullptr) edited_->copy(*this);
}

bool createBrightnessDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         Brightness* brightness) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_BRIGHTNESS,
                                brightnessDialogProcedure, brightness);
}

INT_PTR CALLBACK brightnessDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<qelBrightnessDlg>(window, message, wParam, lParam);
}
