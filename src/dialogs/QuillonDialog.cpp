#include "dialogs/QuillonDialog.h"

#include <commctrl.h>

#include <algorithm>

#include "DebugLog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/qelResultSimulDlg.h"
#include "dialogs/qelResultTomoDlg.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"

namespace {

constexpr int kStatusBarEdges[] = {67, 101};  // percent of the width: the message, then the time
constexpr int kMessagePart = 0;
constexpr int kTimePart = 1;
constexpr double kStatusTextInterval_s = 0.99;
constexpr DWORD kRefreshPause_ms = 100;
constexpr DWORD kSlideDuration_ms = 120;

constexpr const char* kViewTitles[QuillonDialog::kViewCount] = {
    "Simulation Status", "Spectrum Simulation", "Map Simulation", "SNR Simulation", "Tomo Simulation"};

stcToolTipEntry mainWindowTooltips[] = {
    {IDC_PREVIOUS_VIEW, nullptr, 0, "Cycle program view to previous view"},
    {IDC_NEXT_VIEW, nullptr, 0, "Cycle program view to next view"},
    {0, nullptr, 0, nullptr},
};

// The parameter-file and settings commands that a run greys.
constexpr int kFileCommands[] = {
    ID_FILE_READ_SIMULATION,
    ID_FILE_WRITE_SIMULATION,
    ID_FILE_READ_SPECIMEN,
    ID_FILE_WRITE_SPECIMEN,
    ID_FILE_READ_MICROSCOPE,
    ID_FILE_WRITE_MICROSCOPE,
    ID_FILE_READ_MODEL,
    ID_FILE_WRITE_MODEL,
    ID_FILE_READ_SIMULATION_PARAMETERS,
    ID_FILE_WRITE_SIMULATION_PARAMETERS,
    ID_SETTINGS_SPECIMEN,
    ID_SETTINGS_MICROSCOPE,
    ID_SETTINGS_MODEL,
    ID_SETTINGS_SIMULATION,
};

const char* simulationMessageText(int message) {
    switch (message) {
        case kSimulationTimeSlice:
        case kSimulationSimulating:
            return "Simulating";
        case kSimulationComputing:
            return "Computing Simulation";
        case kSimulationXrayResults:
            return "Computing XAB";
        case kSimulationSpectra:
            return "Computing EDS";
        case kSimulationVoxelRanges:
            return "Computing 3D";
        case kSimulationWriteFiles:
            return "Write files";
        case kSimulationFinished:
            return "Idle";
        default:
            return nullptr;
    }
}

int modulo(int value, int divisor) {
    return ((value % divisor) + divisor) % divisor;
}

void setMenuItemEnabled(HMENU menu, int id, bool on) {
    EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

QuillonDialog::QuillonDialog(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record), qelThread(0) {
    // The file-dialog record starts in the current folder with the default extension "txt".
    initializeWindow();
}

void QuillonDialog::initializeWindow() {
    create(window_, IDC_MAIN_STATUS_BAR, 2, kStatusBarEdges);
    show(statusBarShown_ != 0);
    updateStatusText(static_cast<int>(kSimulationFinished));
    HMENU menu = GetMenu(window_);
    for (int id : {ID_FILE_READ_SPECIMEN, ID_FILE_WRITE_SPECIMEN, ID_SETTINGS_SPECIMEN,
                   ID_SETTINGS_MICROSCOPE, ID_SETTINGS_MODEL, ID_SETTINGS_SIMULATION}) {
        setMenuItemEnabled(menu, id, true);
    }
    setMenuItemEnabled(menu, ID_FILE_BATCH_SPECTRUM, false);
    DrawMenuBar(window_);
    start(THREAD_PRIORITY_LOWEST);
    createSimulationThread();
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
    // The scans are the views' stores: they go with them.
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
    using ViewCreator = bool (*)(HINSTANCE, HWND, qelDialog**, int, int, SolidSimulation*);
    struct ViewToCreate {
        qelDialog** cell;
        ViewCreator create;
    };
    const ViewToCreate views[] = {{&statusViewObject, createResultSimulDlg},
                                  {&spectrumViewObject, createResultPhiRoDlg},
                                  {&mapViewObject, createResultMapDlg},
                                  {&snrViewObject, createResultSNRDlg},
                                  {&tomographyViewObject, createResultTomoDlg}};
    for (const ViewToCreate& view : views) {
        view.create(instance_, window_, view.cell, 0, viewTooltips_, simulation);
        if (*view.cell == nullptr) continue;
        HWND viewWindow = (*view.cell)->getWindow();
        if (view.cell != &statusViewObject) ShowWindow(viewWindow, SW_HIDE);
        SetWindowPos(viewWindow, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    if (qelResultSimulDlg* status = statusView()) {
        status->setRunControl(&runControl_);
        status->setScanProgressSource([this](ScanProgress& progress) { return getScanProgress(progress); });
    }
    // Each scan is its view's store, shown by that view.
    if (qelResultMapDlg* map = mapView()) setScan(kMapScan, &map->getResults(), map);
    if (qelResultSNRDlg* snr = snrView()) setScan(kSnrScan, &snr->getResults(), snr);
    if (qelResultTomoDlg* tomography = tomographyView())
        setScan(kTomographyScan, &tomography->getSeries(), tomography);

    updateViewTitle();
    CheckDlgButton(window_, IDC_STATUS_BAR_CHECK, BST_CHECKED);
    // A view shown while its parent was not yet on the screen was drawn cut (under Wine the right
    // edge and the last rows of the status view stayed empty until a slide): once the window is up,
    // it is shown again the way a slide shows it.
    PostMessageA(window_, kShowViewAgain, 0, 0);
}

void QuillonDialog::showViewAgain() {
    HWND view = getDialogWindowHandle(currentView_);
    if (view == nullptr || !IsWindowVisible(view)) return;
    // Hiding the view takes the keyboard focus from its control; the control gets it back.
    HWND focus = GetFocus();
    ShowWindow(view, SW_HIDE);
    ShowWindow(view, SW_SHOW);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    if (focus != nullptr && GetFocus() != focus && IsWindow(focus)) SetFocus(focus);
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
    return base.result;
}

void QuillonDialog::passSystemCommandToImageWindows(WPARAM command) {
    // The image windows have no owner window (they must not move with the main window), so the
    // system does not minimise and restore them with it.
    const WPARAM kind = command & 0xFFF0;
    if (kind != SC_MINIMIZE && kind != SC_RESTORE) return;
    qelBitmapDlgX* windows[] = {nullptr, nullptr, nullptr};
    if (auto* spectrum = spectrumView()) windows[0] = spectrum->getImageWindow();
    if (auto* map = mapView()) windows[1] = map->getImageWindow();
    if (auto* snr = snrView()) windows[2] = snr->getKit().getWindow();
    // Restore only brings back a minimised window: a maximised one stays as the user left it.
    for (qelBitmapDlgX* image : windows)
        if (image != nullptr && (kind == SC_MINIMIZE || IsIconic(image->getWindow())))
            PostMessageA(image->getWindow(), WM_SYSCOMMAND, kind, 0);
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

HWND QuillonDialog::getDialogWindowHandle(int viewIndex) const {
    const int index = viewIndex >= 0 && viewIndex < kShownViews ? viewIndex : currentView_;
    const qelDialog* views[kViewCount] = {statusViewObject, spectrumViewObject, mapViewObject, snrViewObject,
                                          tomographyViewObject};
    const qelDialog* view = index >= 0 && index < kViewCount ? views[index] : nullptr;
    if (view == nullptr) {
        LOG_WARNING("QuillonDialog::getDialogWindowHandle")
            << "No dialog window for this view index: " << index;
        return nullptr;
    }
    return view->getWindow();
}

void QuillonDialog::slideView(int direction) {
    if (direction == 0) return;
    const int newView = modulo(currentView_ + direction, kShownViews);
    const int oldView = modulo(newView - direction, kShownViews);
    currentView_ = newView;
    updateViewTitle();

    HWND oldWindow = getDialogWindowHandle(oldView);
    HWND newWindow = getDialogWindowHandle(newView);
    if (oldWindow != nullptr) ShowWindow(oldWindow, SW_HIDE);
    if (newWindow == nullptr) return;
    const DWORD slide = AW_SLIDE | (direction > 0 ? AW_HOR_NEGATIVE : AW_HOR_POSITIVE);
    if (!AnimateWindow(newWindow, kSlideDuration_ms, slide)) ShowWindow(newWindow, SW_SHOW);
    // Wine shows the window without the animation and without WM_PRINTCLIENT: draw it here in any case,
    // and let the map view refresh its lists as WM_PRINTCLIENT would have made it.
    if (auto* map = mapView(); map != nullptr && newView == kMapView) {
        map->refreshControls();
        map->enableControls();
    }
    InvalidateRect(newWindow, nullptr, TRUE);
    UpdateWindow(newWindow);
}

void QuillonDialog::updateViewTitle() {
    SetWindowTextA(window_, kCaption);
    SetDlgItemTextA(window_, IDC_VIEW_TITLE, kViewTitles[modulo(currentView_, kViewCount)]);
}

void QuillonDialog::updateStatusText(int message) {
    const long long now = readCounter();
    if (message < 0 &&
        static_cast<double>(now - lastStatusTextTime_.load()) * getSecondsPerTick() < kStatusTextInterval_s) {
        return;
    }
    lastStatusTextTime_.store(now);
    setTimeText(kTimePart);
    if (message > 0) lastSimulationMessage_.store(message);
    if (const char* text = simulationMessageText(lastSimulationMessage_.load())) setText(text, kMessagePart);
}

void QuillonDialog::toggleStatusBar() {
    statusBarShown_ = IsDlgButtonChecked(window_, IDC_STATUS_BAR_CHECK) == BST_CHECKED ? 1 : 0;
    show(statusBarShown_ != 0);
    lastStatusTextTime_.store(0);
    updateStatusText(-1);
    InvalidateRect(window_, nullptr, TRUE);
}

void QuillonDialog::toggleSilent() {
    silent_ = silent_ != 0 ? 0 : 1;
    CheckMenuItem(GetMenu(window_), ID_SETTINGS_SILENT,
                  MF_BYCOMMAND | (silent_ != 0 ? MF_CHECKED : MF_UNCHECKED));
}

void QuillonDialog::enableFileMenus(bool on) {
    HMENU menu = GetMenu(window_);
    for (int id : kFileCommands) setMenuItemEnabled(menu, id, on);
    setMenuItemEnabled(menu, ID_FILE_BATCH_SPECTRUM, false);
    DrawMenuBar(window_);
}

void QuillonDialog::viewDisplayDialog(bool show, bool hide) {
    if (displayParametersObject == nullptr &&
        !createResultDisplayDlg(instance_, window_, &displayParametersObject, 0, viewTooltips_)) {
        LOG_ERROR("QuillonDialog::viewDisplayDialog") << "Couldn't create results display dialog";
        return;
    }
    auto* display = displayParameters();
    if (display == nullptr) return;
    if (show)
        display->showWithFocus();
    else if (hide)
        ShowWindow(display->getWindow(), SW_HIDE);
    auto* spectrum = spectrumView();
    if (spectrum != nullptr && currentView_ == kSpectrumView)
        display->setPlotOptions(spectrum->plotKind, spectrum->scale, spectrum->log);
}

void QuillonDialog::onDisplayParametersMessage(UINT message) {
    if (message == kDisplayParametersHidden)
        CheckDlgButton(window_, IDC_DISPLAY_PARAMETERS_CHECK, BST_UNCHECKED);
    if (message < kDisplayParametersContrast || message > kDisplayParametersPlane) return;
    auto* spectrum = spectrumView();
    auto* display = displayParameters();
    if (spectrum != nullptr && display != nullptr && currentView_ == kSpectrumView)
        spectrum->applyDisplayParameters(
            display->getSettings(), message == kDisplayParametersAxis || message == kDisplayParametersPlane);
}

int QuillonDialog::run(int) {
    // Runs on the refresh thread, which never calls a window: the GUI thread could be waiting for this
    // thread (at exit), and a window call would wait for the GUI thread. It only posts a request.
    const double sinceText_s =
        static_cast<double>(readCounter() - lastStatusTextTime_.load()) * getSecondsPerTick();
    if ((sinceText_s >= kStatusTextInterval_s || runFinished_.load()) && !refreshRequested_.exchange(true)) {
        if (!PostMessageA(window_, kRefreshRequest, 0, 0)) refreshRequested_.store(false);
    }
    return 0;
}

DWORD QuillonDialog::pauseAfterPass() {
    return kRefreshPause_ms;
}

void QuillonDialog::refresh() {
    refreshRequested_.store(false);
    updateStatusText(-1);
    checkFinishedWorker();
    if (!runFinished_.load()) return;
    if (resultsPending_.load()) {
        // The finished run goes to the spectrum view, and sets the "Display Parameters" definition limit.
        if (simulationThreadObject != nullptr) {
            if (auto* spectrum = spectrumView())
                spectrum->setSimulation(nullptr, &simulationThreadObject->simulation);
            const SimulationParameters& p = simulationThreadObject->simulation.simulationParameters;
            setDisplayDefinitionLimit(std::min({p.numberLayersX, p.numberLayersY, p.numberLayersZ}));
        }
        resultsPending_.store(false);
    }
    runFinished_.store(false);
}

HBRUSH QuillonDialog::onCtlColor(HWND control, HDC context, UINT message) {
    if (message == WM_CTLCOLORDLG) {
        SetBkMode(context, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    }
    if (message == WM_CTLCOLORSTATIC) {
        if (control == getDlgItem(IDC_VIEW_TITLE)) {
            SetTextColor(context, RGB(255, 255, 255));
            SetBkColor(context, RGB(0, 0, 0));
            return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        }
        SetBkMode(context, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    }
    return qelDialogTT::onCtlColor(control, context, message);
}

void QuillonDialog::onPaint() {
    qelPaint paint(window_, true, RGB(255, 255, 255), RGB(0, 0, 0));
    RECT client = {};
    GetClientRect(window_, &client);
    if (getStatusWindow() != nullptr) client.bottom -= getBarSize().cy + 3;
    paint.drawRaisedRectFrame(client);
    paint.drawRaisedFrame(IDC_DISPLAY_PARAMETERS_CHECK);
    paint.drawRaisedFrame(IDC_VIEW_TITLE);
    paint.drawRaisedFrame(IDC_STATUS_BAR_CHECK);
    paint.drawSunkenGroupFrame(IDC_VIEW_TITLE, IDC_VIEW_PLACEMENT);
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
