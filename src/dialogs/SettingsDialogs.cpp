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
    return createMicroscopeDlg(instance, owner, cell, modal, tooltips, &simulation.microscope);
}

bool openModel(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
               SolidSimulation& simulation) {
    return createModelDlg(instance, owner, cell, modal, tooltips, &simulation.physicalModel);
}

bool openSimulation(HINSTANCE instance, HWND owner, qelDialog** cell, int modal, int tooltips,
                    SolidSimulation& simulation) {
    return createSimulationDlg(instance, owner, cell, modal, tooltips, &simulation.simulationParameters);
}

}  // namespace

SettingsDialogOpener openSpecimenSettings = openSpecimen;
SettingsDialogOpener openMicroscopeSettings = openMicroscope;
SettingsDialogOpener openModelSettings = openModel;
SettingsDialogOpener openSimulationSettings = openSimulation;
