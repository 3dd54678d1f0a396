#include "dialogs/SettingsDialogs.h"

namespace {

// The settings dialogs are not part of the program yet: nothing is confirmed.
bool notConfirmed(HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation&) {
    return false;
}

}  // namespace

SettingsDialogOpener openSpecimenSettings = notConfirmed;
SettingsDialogOpener openMicroscopeSettings = notConfirmed;
SettingsDialogOpener openModelSettings = notConfirmed;
SettingsDialogOpener openSimulationSettings = notConfirmed;
