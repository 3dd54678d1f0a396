#include "dialogs/SettingsDialogs.h"

#include "dialogs/qelMicroscopeDlg.h"
#include "dialogs/qelModelDlg.h"
#include "dialogs/qelSimulationDlg.h"
#include "dialogs/qelSpecimenDlg.h"
#include "results/SpecimenParameters.h"
#include "simulation/SolidSimulation.h"

namespace {

bool openSpecimen(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
                  SolidSimulation& simulation) {
    // The dialog's OK copies a whole specimen, which makes its regions anew without the tallies of the
    // run: the run's specimen takes the copy only when it changes a setting, so that an OK that
    // changes nothing leaves a stopped run whole.
    Specimen edited;
    edited.copy(simulation.specimen);
    // The run's specimen: its elements meet the absorption data of the run's model at the microscope's
    // beam energy.
    const SpecimenRunLimits run{simulation.physicalModel.getXRayMassAbsorptionCoefficientModel(),
                                simulation.microscope.incidentEnergy_keV};
    if (!createSpecimenDlg(instance, owner, cell, modal, tooltips, &edited, run)) return false;
    if (!SpecimenParameters::haveSameSettings(edited, simulation.specimen)) simulation.specimen.copy(edited);
    return true;
}

bool openMicroscope(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
                    SolidSimulation& simulation) {
    // The run's microscope: its beam energy is bounded by the absorption data for the specimen's
    // elements and the channel width the run uses.
    const MicroscopeRunLimits run{simulation.physicalModel.getXRayMassAbsorptionCoefficientModel(),
                                  simulation.simulationParameters.getEnergyChannelWidth_eV(),
                                  simulation.specimen.getAtomicNumbersByRegion()};
    return createMicroscopeDlg(instance, owner, cell, modal, tooltips, &simulation.microscope, run);
}

bool openModel(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
               SolidSimulation& simulation) {
    // The run's model meets the beam energy of the microscope it runs with, on its specimen.
    const ModelRunLimits run{simulation.microscope.incidentEnergy_keV,
                             simulation.specimen.getAtomicNumbersByRegion()};
    return createModelDlg(instance, owner, cell, modal, tooltips, &simulation.physicalModel, run);
}

bool openSimulation(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
                    SolidSimulation& simulation) {
    // The run's settings: the channel width divides the spectrum of the microscope's beam energy, and
    // the base name names the result files of the run's regions and results selection.
    const SimulationRunLimits run{simulation.microscope.incidentEnergy_keV, simulation.resultFileLayout()};
    return createSimulationDlg(instance, owner, cell, modal, tooltips, &simulation.simulationParameters, run);
}

}  // namespace

SettingsDialogOpener openSpecimenSettings = openSpecimen;
SettingsDialogOpener openMicroscopeSettings = openMicroscope;
SettingsDialogOpener openModelSettings = openModel;
SettingsDialogOpener openSimulationSettings = openSimulation;
