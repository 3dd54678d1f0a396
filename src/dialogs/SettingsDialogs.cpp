#include "dialogs/SettingsDialogs.h"

#include "dialogs/qelMicroscopeDlg.h"
#include "dialogs/qelModelDlg.h"
#include "dialogs/qelSimulationDlg.h"
#include "dialogs/qelSpecimenDlg.h"
#include "simulation/SolidSimulation.h"

namespace {

bool openSpecimen(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
                  SolidSimulation& simulation) {
    return createSpecimenDlg(instance, owner, cell, modal, tooltips, &simulation.specimen);
}

bool openMicroscope(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
                    SolidSimulation& simulation) {
    // The run's microscope: its beam energy is bounded by the absorption data and the channel width
    // the run uses.
    const MicroscopeRunLimits run{simulation.physicalModel.getXRayMassAbsorptionCoefficientModel(),
                                  simulation.simulationParameters.getEnergyChannelWidth_eV()};
    return createMicroscopeDlg(instance, owner, cell, modal, tooltips, &simulation.microscope, run);
}

bool openModel(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
               SolidSimulation& simulation) {
    // The run's model meets the beam energy of the microscope it runs with.
    return createModelDlg(instance, owner, cell, modal, tooltips, &simulation.physicalModel,
                          simulation.microscope.incidentEnergy_keV);
}

bool openSimulation(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
                    SolidSimulation& simulation) {
    // The run's settings: the channel width divides the spectrum of the microscope's beam energy.
    return createSimulationDlg(instance, owner, cell, modal, tooltips, &simulation.simulationParameters,
                               simulation.microscope.incidentEnergy_keV);
}

}  // namespace

SettingsDialogOpener openSpecimenSettings = openSpecimen;
SettingsDialogOpener openMicroscopeSettings = openMicroscope;
SettingsDialogOpener openModelSettings = openModel;
SettingsDialogOpener openSimulationSettings = openSimulation;
