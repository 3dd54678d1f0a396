#include "dialogs/qelModelDlg.h"

#include <cstdio>
#include <string>

#include "ValueRange.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"
#include "models/ModelNameTables.h"

using namespace settings_colours;

namespace {

const char* const kLabels[] = {"Atom Model",
                               "Energy Loss",
                               "Mean Ionization Potential",
                               "Screening",
                               "Cross Section",
                               "Cross Section Screening",
                               "Collision",
                               "Collision Screening",
                               "Electron Range",
                               "Mass Absorption Coefficients",
                               "XRay Model",
                               "Characteristic",
                               "Bremsstrahlung",
                               "Sample Model",
                               "Energy Loss",
                               nullptr};

const SettingsRowTip kTips[] = {
    {1, "Atomic model for energy loss"},
    {2, "Atomic model for mean ionization potential"},
    {3, "Atomic model for screening"},
    {4, "Atomic model for cross sections"},
    {5, "Atomic model for screening cross sections"},
    {6, "Atomic model for collision with electron"},
    {7, "Atomic model for screening collision"},
    {8, "Atomic model for electron range"},
    {9, "Atomic model for Mass Absorbtion Coefficients for XRay"},
    {11, "XRay Model for characteristic intensities"},
    {12, "XRay Model for background intensity"},
    {14, "Sample model for energy loss"},
    {-1, nullptr},
};

const char* const kAtomEnergyLossNames[] = {"Bethe", nullptr};
const char* const kMacNames[] = {"Henke", "Heinrich Data (1966)", "Heinrich Parameters (1987)",
                                 "Chantler (2005)", nullptr};

// The names a row offers, indexed by choice.
const char* const* rowNames(int row) {
    switch (row) {
        case 1:
            return kAtomEnergyLossNames;
        case 2:
            return atomMeanIonizationPotentialModelNames;
        case 3:
            return atomScreeningModelNames;
        case 4:
            return atomCrossSectionModelNames;
        case 5:
            return atomScreeningModelNames;
        case 6:
            return atomCollisionModelNames;
        case 7:
            return atomScreeningModelNames;
        case 8:
            return atomElectronRangeModelNames;
        case 9:
            return kMacNames;
        case 11:
            return xrayCharacteristicModelNames;
        case 12:
            return xrayBremsstrahlungModelNames;
        case 14:
            return regionEnergyLossModelNames;
        default:
            return nullptr;
    }
}

bool isHeader(int row) {
    return row == 0 || row == 10 || row == 13;
}

std::vector<SettingsRowKind> rowKinds() {
    std::vector<SettingsRowKind> kinds(qelModelDlg::kRowCount, kEditableRow);
    for (int row = 0; row < qelModelDlg::kRowCount; ++row)
        if (isHeader(row)) kinds[static_cast<size_t>(row)] = kHeaderRow;
    return kinds;
}

}  // namespace

void copyEditedModels(PhysicalModel& destination, const PhysicalModel& source) {
    destination.copyAtomModels(source);
    destination.getRegionModels().getEnergyLossModel().getModelChoice() =
        source.getRegionModels().getEnergyLossModel().getModelChoice();
    destination.copyXrayModels(source);
    destination.getXRayCSBremsstrahlungModel().getChoice() =
        source.getXRayCSBremsstrahlungModel().getChoice();
    destination.getSampleEnergyLossModel() = source.getSampleEnergyLossModel();
}

qelModelDlg::qelModelDlg(HWND window, const stcDialogParm* record)
    : qelSettingsDlg(window, record, IDC_MODEL_LIST, kLabels, rowKinds(), kTips) {
    if (record != nullptr && record->data != nullptr) {
        edited_ = static_cast<PhysicalModel*>(record->data);
        copyEditedModels(*this, *edited_);
        macChoice_ = edited_->getXRayMassAbsorptionCoefficientModel();
    } else {
        macChoice_ = getXRayMassAbsorptionCoefficientModel();
    }
}

qelModelDlg::~qelModelDlg() = default;

void qelModelDlg::onInitDialog(HWND, UINT, WPARAM) {
    list_.open(true);
    showValues();
    activate(tooltipsEnabled_);
    SetFocus(getDlgItem(IDOK));
}

ModelChoice* qelModelDlg::rowChoice(int row) {
    AtomModels& atom = getAtomModels();
    switch (row) {
        case 1:
            return &atom.getEnergyLossModel().getModelChoice();
        case 2:
            return &atom.getMeanIonizationPotentialModel().getModelChoice();
        // Rows 3 and 7 both edit the collision model's screening.
        case 3:
            return &atom.getCollisionModel().getScreeningModel().getModelChoice();
        case 4:
            return &atom.getCrossSectionModel().getModelChoice();
        case 5:
            return &atom.getCrossSectionModel().getScreeningModel().getModelChoice();
        case 6:
            return &atom.getCollisionModel().getModelChoice();
        case 7:
            return &atom.getCollisionModel().getScreeningModel().getModelChoice();
        case 8:
            return &atom.getElectronRangeModel().getModelChoice();
        case 11:
            return &getXRayCSCharacteristicModel().getChoice();
        case 12:
            return &getXRayCSBremsstrahlungModel().getChoice();
        case 14:
            return &getRegionModels().getEnergyLossModel().getModelChoice();
        default:
            return nullptr;
    }
}

int qelModelDlg::currentChoice(int row) {
    if (row == kRowMac) return macChoice_;
    const ModelChoice* choice = rowChoice(row);
    return choice != nullptr ? choice->getModel() : -1;
}

void qelModelDlg::showRow(int row) {
    const char* const* names = rowNames(row);
    if (names == nullptr) return;
    const int choice = currentChoice(row);
    // A choice that no name describes (a file can hold one) is shown by its number.
    char unknown[32];
    const char* name = findModelName(names, choice);
    if (name == nullptr) {
        std::snprintf(unknown, sizeof unknown, "Unknown (%d)", choice);
        name = unknown;
    }
    list_->setCellText(row, 1, name);
}

void qelModelDlg::showValues() {
    for (int row = 1; row < kRowCount; ++row) showRow(row);
}

INT_PTR qelModelDlg::onListNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = list_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA: {
            // Every value is a choice: the drop-down replaces the label editor.
            const int row = list.getEditingRow();
            const char* const* names = rowNames(row);
            const int choice = currentChoice(row);
            list.beginComboEdit(findModelName(names, choice) != nullptr ? choice : -1, names, true);
            result = 1;
            break;
        }
        case LVN_ENDLABELEDITA: {
            // The drop-down's own row: a click elsewhere that closed it has moved the editing row.
            const int row = info->item.iItem;
            const int index = list.endComboEdit();
            if (index >= 0 && info->item.pszText != nullptr) {
                if (row == kRowMac) {
                    macChoice_ = index;
                } else if (ModelChoice* choice = rowChoice(row)) {
                    choice->setModel(index);
                }
            }
            showRow(row);
            if (row == 3 || row == 7) showValues();
            SetFocus(getDlgItem(IDOK));
            break;
        }
        default:
            break;
    }
    return result;
}

void qelModelDlg::onOK() {
    if (edited_ == nullptr) return;
    edited_->setXRayMassAbsorptionCoefficientModel(macChoice_);
    setMacModel(edited_->getXRayMassAbsorptionCoefficientModel());
    copyEditedModels(*edited_, *this);
}

bool qelModelDlg::checkOnOK() {
    // Only the run's own model meets a beam energy: the microscope it runs with.
    const SolidThreadResult* worker = simulationThreadObject;
    if (worker == nullptr || edited_ != &worker->simulation.physicalModel) return true;
    const MACSOURCE mac = static_cast<MACSOURCE>(macChoice_);
    const double energy_keV = worker->simulation.microscope.incidentEnergy_keV;
    const double top_keV = Microscope::getMaximumIncidentEnergy_keV(mac);
    if (!(top_keV > 0.0) || energy_keV <= top_keV) return true;
    const std::string problem = "The beam energy of " + shortestNumberText(energy_keV) + " keV is above " +
                                shortestNumberText(top_keV) + " keV, the top of " + getMacTableName(mac) +
                                "; choose other Mass Absorption Coefficients or a lower beam energy";
    MessageBoxA(window_, problem.c_str(), "Physical Model Settings Error", MB_TASKMODAL | MB_ICONWARNING);
    return false;
}

bool createModelDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                    PhysicalModel* model) {
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_MODEL_SETTINGS,
                                modelDialogProcedure, model);
}

INT_PTR CALLBACK modelDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return qelDialogProcedure<qelModelDlg>(window, message, wParam, lParam);
}
