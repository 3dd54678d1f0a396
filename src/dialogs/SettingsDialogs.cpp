#include "dialogs/SettingsDialogs.h"

#include "dialogs/qelMicroscopeDlg.h"
#include "dialogs/qelModelDlg.h"
#include "dialogs/qelSimulationDlg.h"
#include "simulation/SolidSimulation.h"

namespace {

// The specimen settings are not part of the program yet: nothing is confirmed.
bool notConfirmed(HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
    return false;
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

SettingsDialogOpener openSpecimenSettings = notConfirmed;
SettingsDialogOpener openMicroscopeSettings = openMicroscope;
SettingsDialogOpener openModelSettings = openModel;
SettingsDialogOpener openSimulationSettings = openSimulation;
