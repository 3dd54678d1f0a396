#pragma once
// Identifiers of the resources of quillon_gui (Quillon/quillon.rc), shared by the resource script and
// the dialogs. Plain macros, because the resource compiler reads this file too.

// Icon, menu and dialogs.
#define IDI_QUILLON 102
#define IDR_MAIN_MENU 107
#define IDD_MAIN_WINDOW 124
#define IDD_STATUS_VIEW 122
#define IDD_SPECTRUM_VIEW 133
#define IDD_MAP_VIEW 130
#define IDD_SNR_VIEW 131
#define IDD_TOMOGRAPHY_VIEW 137
#define IDD_DISPLAY_PARAMETERS 132

// Controls of the main window.
#define IDC_PREVIOUS_VIEW 1131
#define IDC_VIEW_TITLE 1133
#define IDC_NEXT_VIEW 1135
#define IDC_VIEW_PLACEMENT 1138
#define IDC_STATUS_BAR_CHECK 1139
#define IDC_DISPLAY_PARAMETERS_CHECK 1221
// The status bar under the main window, created at run time.
#define IDC_MAIN_STATUS_BAR 1300

// Controls of the status view.
#define IDC_STATUS_SPECIMEN 1119
#define IDC_STATUS_MICROSCOPE 1120
#define IDC_STATUS_MODEL 1125
#define IDC_STATUS_SIMULATION 1158
#define IDC_STATUS_PROGRESS 1129
#define IDC_STATUS_STOP 1130
#define IDC_STATUS_CONTINUE 1131
#define IDC_STATUS_STATISTICS 1132

// Controls of the spectrum view.
#define IDC_RUN_SPECTRUM_SIMULATION 1219

// Controls of the "Display Parameters" window.
#define IDC_DP_CONTRAST_TEXT 1195
#define IDC_DP_DEFINITION_TEXT 1196
#define IDC_DP_CONTRAST 1197
#define IDC_DP_DEFINITION 1198
#define IDC_DP_BAR 1199
#define IDC_DP_POINT 1200
#define IDC_DP_MIX 1201
#define IDC_DP_SCALE 1202
#define IDC_DP_LOG 1203
#define IDC_DP_AXIS_X 1204
#define IDC_DP_AXIS_Y 1205
#define IDC_DP_AXIS_Z 1206
#define IDC_DP_PLANE_XY 1207
#define IDC_DP_PLANE_XZ 1208
#define IDC_DP_PLANE_YZ 1209

// Menu 107: File.
#define ID_FILE_READ_SIMULATION 40135
#define ID_FILE_WRITE_SIMULATION 40134
#define ID_FILE_READ_SPECIMEN 40063
#define ID_FILE_WRITE_SPECIMEN 40065
#define ID_FILE_READ_MICROSCOPE 40068
#define ID_FILE_WRITE_MICROSCOPE 40069
#define ID_FILE_READ_MODEL 40075
#define ID_FILE_WRITE_MODEL 40077
#define ID_FILE_READ_SIMULATION_PARAMETERS 40071
#define ID_FILE_WRITE_SIMULATION_PARAMETERS 40073
#define ID_FILE_BATCH_SPECTRUM 40137
// Settings.
#define ID_SETTINGS_SILENT 40098
#define ID_SETTINGS_SPECIMEN 40017
#define ID_SETTINGS_MICROSCOPE 40019
#define ID_SETTINGS_MODEL 40025
#define ID_SETTINGS_SIMULATION 40026
// View and Help.
#define ID_VIEW_DISPLAY_PARAMETERS 40130
#define ID_HELP 40013
