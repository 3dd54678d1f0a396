#pragma once
// The window messages of quillon_gui (WM_APP = 0x8000).
#include <windows.h>

// Image window to its owner view, posted.
inline constexpr UINT kImageWindowMoved = WM_APP + 1;
inline constexpr UINT kImageWindowSaveData = WM_APP + 2;
inline constexpr UINT kImageWindowSaveAllData = WM_APP + 3;

// Simulation worker to the main window, posted. +8 and +13 have status texts but no sender.
inline constexpr UINT kSimulationStarted = WM_APP + 5;
inline constexpr UINT kSimulationContinued = WM_APP + 6;
inline constexpr UINT kSimulationTimeSlice = WM_APP + 7;
inline constexpr UINT kSimulationSimulating = WM_APP + 8;
inline constexpr UINT kSimulationComputing = WM_APP + 9;
inline constexpr UINT kSimulationXrayResults = WM_APP + 10;
inline constexpr UINT kSimulationSpectra = WM_APP + 11;
inline constexpr UINT kSimulationVoxelRanges = WM_APP + 12;
inline constexpr UINT kSimulationWriteFiles = WM_APP + 13;
inline constexpr UINT kSimulationFinished = WM_APP + 14;

// A view asks the main window, its parent, to act: the WM_COMMAND of `command` from the view itself,
// handled before this returns. (A command that names a control inside a view is that control's, and
// the main window hands it to the view.)
inline void sendCommandToParent(HWND view, int command) {
    SendMessageA(GetParent(view), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view));
}

// A view to the main window, sent: the view is about to read or change the worker's simulation; the
// main window makes the worker when there is none (and tells the user when it cannot), so that the
// view then finds it in simulationThreadObject.
inline constexpr UINT kWorkerNeeded = WM_APP + 16;
// A view to the main window, sent: the view has changed the run's simulation settings (the map view's
// electron count); lParam points to the settings before the change, which live only during the call.
inline constexpr UINT kSimulationSettingsChanged = WM_APP + 17;

// Main window to the views: the specimen or the simulation file changed.
inline constexpr UINT kViewRefresh = WM_APP + 15;

// "Display Parameters" window to the main window, sent.
inline constexpr UINT kDisplayParametersHidden = WM_APP + 19;
inline constexpr UINT kDisplayParametersContrast = WM_APP + 20;
inline constexpr UINT kDisplayParametersDefinition = WM_APP + 21;
inline constexpr UINT kDisplayParametersPlotKind = WM_APP + 22;
inline constexpr UINT kDisplayParametersScale = WM_APP + 23;
inline constexpr UINT kDisplayParametersLog = WM_APP + 24;
inline constexpr UINT kDisplayParametersAxis = WM_APP + 25;
inline constexpr UINT kDisplayParametersPlane = WM_APP + 26;

// The main window's refresh thread to the main window, posted: time for the refresh step, which
// touches windows and so runs on the GUI thread.
inline constexpr UINT kRefreshRequest = WM_APP + 0x100;

// The main window to itself, posted at the end of its initialisation: once it is on the screen, the
// current view is shown again as a slide shows it.
inline constexpr UINT kShowViewAgain = WM_APP + 0x101;

// The main window to itself, posted after a message that may have changed what it shows or enables:
// the keyboard's focus is settled once the messages posted meanwhile (the views' refreshes) are
// handled, and before any key, which the queue gives out only after the posted messages.
inline constexpr UINT kKeyboardHome = WM_APP + 0x102;
