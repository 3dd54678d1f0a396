/*
 * Implements the Physical Model Settings dialog as a list whose rows each bind one model choice to
 * an accessor lambda, either on the dialog's own PhysicalModel base or on its absorption choice.
 * The constructor copies the opened model into that working copy. When a drop-down closes, the
 * picked index is written through the row's accessor and the row is redrawn. On a run's model,
 * checkOnOK refuses absorption data that fall short of the run's beam energy or elements. onOK
 * then writes the absorption choice, and every edited choice, back to the opened model.
 */
#include "dialogs/qelModelDlg.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ValueRange.h"
#include "dialogs/AbsorptionDataRefusal.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"
#include "geometry/Microscope.h"
#include "models/ModelNameTables.h"

using namespace settings_colours;

namespace {

using OpenedModel = OpenedSettings<PhysicalModel, ModelRunLimits>;

// What the rows edit: the dialog's working copy of the models and its absorption choice.
struct EditedModels {
    // These are references, not copies, so a row's setter changes the dialog's own model and
    // macChoice_ in place.
    PhysicalModel& model;
    int& macChoice;
};
using Row = SettingsRow<EditedModels>;

const char* const kAtomEnergyLossNames[] = {"Bethe", nullptr};

// The screening rows (kRowScreening, kRowCollisionScreening) both edit the collision model's screening.
// clang-format off
const Row kRows[qelModelDlg::kRowCount] = {
    Row::header("Atom Model"),
    Row::choice("Energy Loss", "Atomic model for energy loss", kAtomEnergyLossNames, [](auto& e) -> auto& { return e.model.getAtomModels().getEnergyLossModel().getModelChoice(); }),
    Row::choice("Mean Ionization Potential", "Atomic model for mean ionization potential", atomMeanIonizationPotentialModelNames, [](auto& e) -> auto& { return e.model.getAtomModels().getMeanIonizationPotentialModel().getModelChoice(); }),
    Row::choice("Screening", "Atomic model for screening", atomScreeningModelNames, [](auto& e) -> auto& { return e.model.getAtomModels().getCollisionModel().getScreeningModel().getModelChoice(); }),
    Row::choice("Cross Section", "Atomic model for cross sections", atomCrossSectionModelNames, [](auto& e) -> auto& { return e.model.getAtomModels().getCrossSectionModel().getModelChoice(); }),
    Row::choice("Cross Section Screening", "Atomic model for screening cross sections", atomScreeningModelNames, [](auto& e) -> auto& { return e.model.getAtomModels().getCrossSectionModel().getScreeningModel().getModelChoice(); }),
    Row::choice("Collision", "Atomic model for collision with electron", atomCollisionModelNames, [](auto& e) -> auto& { return e.model.getAtomModels().getCollisionModel().getModelChoice(); }),
    Row::choice("Collision Screening", "Atomic model for screening collision", atomScreeningModelNames, [](auto& e) -> auto& { return e.model.getAtomModels().getCollisionModel().getScreeningModel().getModelChoice(); }),
    Row::choice("Electron Range", "Atomic model for electron range", atomElectronRangeModelNames, [](auto& e) -> auto& { return e.model.getAtomModels().getElectronRangeModel().getModelChoice(); }),
    Row::choice("Mass Absorption Coefficients", "Atomic model for Mass Absorbtion Coefficients for XRay", massAbsorptionCoefficientModelNames, [](auto& e) -> auto& { return e.macChoice; }),
    Row::header("XRay Model"),
    Row::choice("Characteristic", "XRay Model for characteristic intensities", xrayCharacteristicModelNames, [](auto& e) -> auto& { return e.model.getXRayCSCharacteristicModel().getChoice(); }),
    Row::choice("Bremsstrahlung", "XRay Model for background intensity", xrayBremsstrahlungModelNames, [](auto& e) -> auto& { return e.model.getXRayCSBremsstrahlungModel().getChoice(); }),
    Row::header("Sample Model"),
    Row::choice("Energy Loss", "Sample model for energy loss", regionEnergyLossModelNames, [](auto& e) -> auto& { return e.model.getRegionModels().getEnergyLossModel().getModelChoice(); }),
};
// clang-format on

}  // namespace

void copyEditedModels(PhysicalModel& destination, const PhysicalModel& source) {
    destination.copyAtomModels(source);
    // Only the choice number is assigned here, after the whole atom block has been copied.
    destination.getRegionModels().getEnergyLossModel().getModelChoice() =
        source.getRegionModels().getEnergyLossModel().getModelChoice();
    destination.copyXrayModels(source);
    destination.getXRayCSBremsstrahlungModel().getChoice() =
        source.getXRayCSBremsstrahlungModel().getChoice();
    destination.getSampleEnergyLossModel() = source.getSampleEnergyLossModel();
}

// The working copy is the dialog's PhysicalModel base. With no opened model it keeps its own
// choices, and onOK then does nothing.
qelModelDlg::qelModelDlg(HWND window, const stcDialogParm* record)
    : qelSettingsDlg(window, record, IDC_MODEL_LIST, settingsRowTexts(kRows)) {
    const OpenedModel* opened = openedSettings<PhysicalModel, ModelRunLimits>(record);
    if (opened != nullptr && opened->edited != nullptr) {
        edited_ = opened->edited;
        // Without run limits run_ stays empty, and checkOnOK accepts any choice.
        if (opened->run != nullptr) run_ = *opened->run;
        copyEditedModels(*this, *edited_);
        // copyEditedModels leaves the absorption choice alone, so it is read into macChoice_ here;
        // that is the value the absorption row edits.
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
    // Focus starts on OK rather than on the list.
    SetFocus(getDlgItem(IDOK));
}

void qelModelDlg::showRow(int row) {
    // Guards against an item index outside the table, such as the -1 a notification can carry.
    if (row < 0 || row >= kRowCount) return;
    // The binder holds references, so building it on each call always reads the current working
    // copy.
    const EditedModels edited{*this, macChoice_};
    showRowValue(list_.list(), row, kRows[row], edited);
}

void qelModelDlg::showValues() {
    for (int row = 0; row < kRowCount; ++row) showRow(row);
}

INT_PTR qelModelDlg::onListNotify(const NMHDR* header, INT_PTR result) {
    qelListView& list = list_.list();
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA: {
            // Every value is a choice: the drop-down replaces the label editor.
            const int row = list.getEditingRow();
            if (row < 0 || row >= kRowCount) break;
            const EditedModels edited{*this, macChoice_};
            // The drop-down opens on the row's current choice number.
            list.beginComboEdit(static_cast<int>(kRows[row].field.number(edited)), kRows[row].choices, true);
            result = 1;
            break;
        }
        case LVN_ENDLABELEDITA: {
            // The drop-down's own row: a click elsewhere that closed it has moved the editing row.
            const int row = info->item.iItem;
            // The drop-down is closed before any test, so it closes even when nothing is stored. A
            // negative index means no entry was picked.
            const int index = list.endComboEdit();
            // A null pszText is the list view's sign of a cancelled edit. The kind test skips
            // header rows.
            if (index >= 0 && info->item.pszText != nullptr && row >= 0 && row < kRowCount &&
                kRows[row].kind == RowKind::kChoice) {
                EditedModels edited{*this, macChoice_};
                kRows[row].field.setNumber(edited, index);
            }
            showRow(row);
            // Both screening rows edit one field, so picking in one must refresh the other. For
            // example, a pick on row 3 changes the text of row 7, and the whole list is redrawn.
            if (row == kRowScreening || row == kRowCollisionScreening) showValues();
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
    // The absorption choice goes into the opened model first. setMacModel is then given the value
    // read back from that model rather than macChoice_ itself.
    edited_->setXRayMassAbsorptionCoefficientModel(macChoice_);
    setMacModel(edited_->getXRayMassAbsorptionCoefficientModel());
    // copyEditedModels does not touch the absorption choice, so this last step keeps the value set
    // just above.
    copyEditedModels(*edited_, *this);
}

bool qelModelDlg::checkOnOK() {
    // Only the run's own model meets a beam energy and a specimen: those it runs with.
    if (edited_ == nullptr || !run_) return true;
    const double energy_keV = run_->beamEnergy_keV;
    // The row's index number is used directly as the MACSOURCE value.
    const MACSOURCE mac = static_cast<MACSOURCE>(macChoice_);
    std::string problem;
    // A nonempty result is the reason the energy lies above the data. It is spliced into the
    // message, giving for example "The beam energy of 30 keV <reason>; choose other ...".
    const std::string above =
        Microscope::findEnergyAboveAbsorptionData(energy_keV, mac, run_->regionElements);
    if (!above.empty()) {
        problem = "The beam energy of " + shortestNumberText(energy_keV) + " keV " + above +
                  "; choose other Mass Absorption Coefficients or a lower beam energy";
    } else {
        // Set-up's rule: data that lack an element would have it absorb nothing.
        const MacElementProblem element = findElementBeyondMacData(mac, energy_keV, run_->regionElements);
        // Only reached when the energy test found nothing, so true here means both checks passed.
        if (!element.found()) return true;
        problem = describeAbsorptionDataRefusal(element, mac, energy_keV) +
                  "; choose other Mass Absorption Coefficients";
    }
    // The warning is task-modal, and the false return refuses the OK.
    MessageBoxA(window_, problem.c_str(), "Physical Model Settings Error", MB_TASKMODAL | MB_ICONWARNING);
    return false;
}

bool createModelDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                    PhysicalModel* model) {
    // With no run limits, the constructor leaves run_ empty and checkOnOK accepts any choice.
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_MODEL_SETTINGS,
                                modelDialogProcedure, OpenedModel{model, nullptr});
}

bool createModelDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                    PhysicalModel* model, const ModelRunLimits& run) {
    // The address of `run` is passed on; the constructor copies what it points to into run_.
    return createSettingsDialog(instance, parent, cell, modal, tooltips, IDD_MODEL_SETTINGS,
                                modelDialogProcedure, OpenedModel{model, &run});
}

INT_PTR CALLBACK modelDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every message goes to the shared qelDialogProcedure template, with qelModelDlg as the dialog
    // type.
    return qelDialogProcedure<qelModelDlg>(window, message, wParam, lParam);
}
