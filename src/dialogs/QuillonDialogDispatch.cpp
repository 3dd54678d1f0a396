// The main window's dispatch, the top of its four files
// (dispatch -> run control -> file commands -> window): its creation, its views' life, and the dispatch
// of its messages and menu commands. It calls down into QuillonDialogRun.cpp, QuillonDialogFiles.cpp
// and QuillonDialog.cpp; none of them calls up into it.
#include "DebugLog.h"
#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/ScanViewData.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/qelResultSimulDlg.h"
#include "dialogs/qelResultTomoDlg.h"
#include "dialogs/resource.h"

namespace {

// After these what the window shows or enables may have changed (a view slid, a control greyed or
// hidden, a run or scan begun, stopped or ended), or the window has the keyboard back.
bool mayMoveTheKeyboard(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_TIMER:
        case kRefreshRequest:
        case kShowViewAgain:
        case kSimulationSettingsChanged:
            return true;
        case WM_ACTIVATE:
            return LOWORD(wParam) != WA_INACTIVE;
        case kSimulationTimeSlice:
            return false;
        default:
            return message >= kSimulationStarted && message <= kSimulationFinished;
    }
}

// The parent of `control` when the control belongs to a view (a window of the main window's that is
// not one of its own controls), else none. Return on a view's focused button reaches the main window
// from its dialog manager, which sends the button's command to the dialog it works for: the command
// goes to the button's own window, as its click does, since the views' ids are their own (the status
// view's Continue is the main window's "<").
HWND viewOfControl(HWND mainWindow, HWND control) {
    if (control == nullptr || !IsChild(mainWindow, control)) return nullptr;
    HWND parent = GetParent(control);
    return parent != mainWindow ? parent : nullptr;
}

stcToolTipEntry mainWindowTooltips[] = {
    {IDC_PREVIOUS_VIEW, nullptr, 0, "Cycle program view to previous view"},
    {IDC_NEXT_VIEW, nullptr, 0, "Cycle program view to next view"},
    {0, nullptr, 0, nullptr},
};

}  // namespace

QuillonDialog::QuillonDialog(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record), qelThread(0) {
    // The file-dialog record starts in the current folder with the default extension "txt".
    initializeWindow();
}

QuillonDialog::~QuillonDialog() {
    // The threads first: they report to this window and to the views.
    cancelBatchPause();
    stop();
    deleteSimulationThread();
    destroyViews();
    batchFiles_.clear();
    qelStatusBar::destroy();
}

void QuillonDialog::destroyViews() {
    // No scan goes on without the views that show it.
    endLoops();
    for (ScanEntry& entry : scans_) entry = ScanEntry();
    if (displayParametersObject != nullptr) {
        HWND window = displayParametersObject->getWindow();
        ShowWindow(window, SW_HIDE);
        DestroyWindow(window);  // the framework deletes the object and clears the pointer
    }
    for (qelDialog** cell :
         {&tomographyViewObject, &snrViewObject, &mapViewObject, &spectrumViewObject, &statusViewObject}) {
        if (*cell != nullptr) DestroyWindow((*cell)->getWindow());
    }
}

void QuillonDialog::onInitDialog(HWND, UINT, WPARAM) {
    activate(viewTooltips_);

    createResultDisplayDlg(instance_, window_, &displayParametersObject, 0, viewTooltips_);
    if (displayParametersObject != nullptr) ShowWindow(displayParametersObject->getWindow(), SW_HIDE);

    // The views go where the hidden placement control is, each keeping its own size.
    RECT placement = {};
    GetWindowRect(getDlgItem(IDC_VIEW_PLACEMENT), &placement);
    POINT clientOrigin = {0, 0};
    ClientToScreen(window_, &clientOrigin);
    const POINT at = {placement.left - clientOrigin.x, placement.top - clientOrigin.y};

    SolidSimulation* simulation =
        simulationThreadObject != nullptr ? &simulationThreadObject->simulation : nullptr;
    ScanViewData scanData;
    scanData.simulation = simulation;
    scanData.stores = &scanStores_;
    using ViewCreator = bool (*)(HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation*);
    using ScanViewCreator = bool (*)(HINSTANCE, HWND, qelDialog**, int, int, ScanViewData*);
    struct ViewToCreate {
        qelDialog** cell;
        ViewCreator create;
        ScanViewCreator createScanView;
    };
    const ViewToCreate views[] = {{&statusViewObject, createResultSimulDlg, nullptr},
                                  {&spectrumViewObject, createResultPhiRoDlg, nullptr},
                                  {&mapViewObject, nullptr, createResultMapDlg},
                                  {&snrViewObject, nullptr, createResultSNRDlg},
                                  {&tomographyViewObject, nullptr, createResultTomoDlg}};
    for (const ViewToCreate& entry : views) {
        if (entry.create != nullptr)
            entry.create(instance_, window_, entry.cell, 0, viewTooltips_, simulation);
        else
            entry.createScanView(instance_, window_, entry.cell, 0, viewTooltips_, &scanData);
        if (*entry.cell == nullptr) continue;
        HWND viewWindow = (*entry.cell)->getWindow();
        if (entry.cell != &statusViewObject) ShowWindow(viewWindow, SW_HIDE);
        SetWindowPos(viewWindow, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    if (qelResultSimulDlg* status = statusView()) {
        status->setRunControl(&runControl_);
        status->setScanProgressSource([this](ScanProgress& progress) { return getScanProgress(progress); });
    }
    // Each scan is a store of this window's, shown by its view.
    if (qelResultMapDlg* map = mapView()) setScan(kMapScan, &scanStores_.map, map);
    if (qelResultSNRDlg* snr = snrView()) setScan(kSnrScan, &scanStores_.snr, snr);
    if (qelResultTomoDlg* tomography = tomographyView())
        setScan(kTomographyScan, &scanStores_.tomography, tomography);

    updateViewTitle();
    CheckDlgButton(window_, IDC_STATUS_BAR_CHECK, BST_CHECKED);
    // A view shown while its parent was not yet on the screen was drawn cut (under Wine the right
    // edge and the last rows of the status view stayed empty until a slide): once the window is up,
    // it is shown again the way a slide shows it.
    PostMessageA(window_, kShowViewAgain, 0, 0);
}

INT_PTR QuillonDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Enter: nothing, and the window stays.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) return 0;

    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) {
        // The window is gone and this object with it: nothing of it may be touched.
        if (message == WM_DESTROY) PostQuitMessage(0);
        return base.result;
    }

    switch (message) {
        case WM_COMMAND:
            if (HWND view = viewOfControl(window, reinterpret_cast<HWND>(lParam))) {
                SendMessageW(view, WM_COMMAND, wParam, lParam);
                break;
            }
            onCommand(LOWORD(wParam), wParam, lParam);
            break;
        case WM_CLOSE:
            // No entry of a batch may start after this.
            cancelBatchPause();
            deleteSimulationThread();
            break;
        case WM_TIMER:
            if (wParam == kBatchPauseTimer) endBatchPause();
            break;
        case WM_SYSCOMMAND:
            passSystemCommandToImageWindows(wParam);
            break;
        case kRefreshRequest:
            refresh();
            break;
        case kShowViewAgain:
            showViewAgain();
            break;
        case kKeyboardHome:
            settleKeyboardFocus();
            break;
        case kWorkerNeeded:
            createSimulationThread();
            break;
        case kSimulationSettingsChanged:
            if (simulationThreadObject != nullptr && lParam != 0)
                applySimulationSettings(*reinterpret_cast<const SimulationParameters*>(lParam));
            break;
        default:
            if (message >= kSimulationStarted && message <= kSimulationFinished) {
                onSimulationMessage(message);
            } else if (message >= kDisplayParametersHidden && message <= kDisplayParametersPlane) {
                onDisplayParametersMessage(message);
            }
            break;
    }
    // Every change passes here: the keyboard is given a home once it is done, activation's own
    // restoring of the focus included.
    if (mayMoveTheKeyboard(message, wParam)) requestKeyboardHome();
    return base.result;
}

void QuillonDialog::onCommand(int id, WPARAM wParam, LPARAM lParam) {
    switch (id) {
        case IDOK:
        case IDCANCEL:
            // What the framework did not take as closing belongs to no one.
            break;
        case ID_FILE_READ_SIMULATION:
            readSimulationFile();
            break;
        case ID_FILE_WRITE_SIMULATION:
            writeSimulationFile();
            break;
        case ID_FILE_READ_SPECIMEN:
            readSpecimenParameters();
            break;
        case ID_FILE_WRITE_SPECIMEN:
            writeSpecimenParameters();
            break;
        case ID_FILE_READ_MICROSCOPE:
            readMicroscopeParameters();
            break;
        case ID_FILE_WRITE_MICROSCOPE:
            writeMicroscopeParameters();
            break;
        case ID_FILE_READ_MODEL:
            readModelsParameters();
            break;
        case ID_FILE_WRITE_MODEL:
            writeModelsParameters();
            break;
        case ID_FILE_READ_SIMULATION_PARAMETERS:
            readSimulationParametersOptions();
            break;
        case ID_FILE_WRITE_SIMULATION_PARAMETERS:
            writeSimulationParametersOptions();
            break;
        case ID_FILE_BATCH_SPECTRUM:
            batchFilesSpectrumSimulation();
            break;
        case ID_SETTINGS_SILENT:
            toggleSilent();
            break;
        case ID_SETTINGS_SPECIMEN:
            getUserSpecimen();
            break;
        case ID_SETTINGS_MICROSCOPE:
            getUserMicroscope();
            break;
        case ID_SETTINGS_MODEL:
            getUserModel();
            break;
        case ID_SETTINGS_SIMULATION:
            getUserSimulation();
            break;
        case ID_VIEW_DISPLAY_PARAMETERS:
            viewDisplayDialog(true, false);
            break;
        case ID_HELP:
            break;
        case IDC_PREVIOUS_VIEW:
            slideView(-1);
            break;
        case IDC_NEXT_VIEW:
            slideView(+1);
            break;
        case IDC_STATUS_BAR_CHECK:
            toggleStatusBar();
            break;
        case IDC_DISPLAY_PARAMETERS_CHECK: {
            const bool checked = IsDlgButtonChecked(window_, IDC_DISPLAY_PARAMETERS_CHECK) == BST_CHECKED;
            viewDisplayDialog(checked, !checked);
            break;
        }
        // Sent by the views (see sendCommandToParent).
        case IDC_RUN_SPECTRUM_SIMULATION:
            runSpectrumSimulation();
            break;
        case IDC_MAP_RUN:
            runMapSimulation();
            break;
        case IDC_RUN_SNR_SIMULATION:
            runSNRSimulation();
            break;
        case IDC_RUN_TOMOGRAPHY_SIMULATION:
            runTomographySimulation();
            break;
        case ID_RUN_STOP:
            stopSimulationThread();
            break;
        case ID_RUN_CONTINUE:
            continueSimulationThread();
            break;
        case ID_DISPLAY_PARAMETERS_FOLLOW_VIEW:
            viewDisplayDialog(false, false);
            break;
        default:
            onStatusViewCommand(wParam, lParam);
            break;
    }
}

void QuillonDialog::onStatusViewCommand(WPARAM wParam, LPARAM) {
    if (auto* view = statusView()) view->onCommand(LOWORD(wParam));
}

QuillonDialogParameters::QuillonDialogParameters(qelDialog** cell, int modal, int tooltips, void* record_data)
    : stcDialogParm(cell, modal, mainWindowTooltips, tooltips) {
    data = record_data;
}

bool QuillonDialogParameters::createQuillonDialog(HINSTANCE instance, HWND parent) {
    const int created = createDialog(instance, IDD_MAIN_WINDOW, parent, quillonDialogProcedure, modal, this);
    if (created == 0) {
        LOG_ERROR("QuillonDialogParameters::createQuillonDialog") << "Cannot create the dialog: " << created;
        return false;
    }
    return true;
}

INT_PTR CALLBACK quillonDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG && getDialogObject(window) == nullptr) {
        LOG_INFO("quillonDialogProcedure") << "Creating QuillonDialog";
    }
    return qelDialogProcedure<QuillonDialog>(window, message, wParam, lParam);
}

bool createMainDialog(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                      void* data) {
    QuillonDialogParameters record(cell, modal, tooltips, data);
    return record.createQuillonDialog(instance, parent);
}
