#pragma once
// The openers of the four settings dialogs that the main window and the status view offer. Each opens
// its dialog modally on a copy of its part of the simulation and returns true when the dialog was
// confirmed with OK (the edits are then in the simulation).
//
// They are reached through these pointers so that the run control can be tested without answering the
// dialogs; the program never changes them.
#include <windows.h>

class qelDialog;
class SolidSimulation;

using SettingsDialogOpener = bool (*)(HINSTANCE instance, HWND owner, qelDialog** cell, int modal,
                                      int tooltips, SolidSimulation& simulation);

extern SettingsDialogOpener openSpecimenSettings;
extern SettingsDialogOpener openMicroscopeSettings;
extern SettingsDialogOpener openModelSettings;
extern SettingsDialogOpener openSimulationSettings;
