// The main window's own parts, the bottom of its four files
// (dispatch -> run control -> file commands -> window): its set-up, the views' windows and slides, the
// title, status bar, menus and painting, the "Display Parameters" window, the refresh thread's pass and
// the worker's lifetime, which the files above share. It calls into none of them.
#include "dialogs/QuillonDialog.h"

#include <commctrl.h>

#include <new>

#include "DebugLog.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelResultDisplayDlg.h"
#include "dialogs/qelResultMapDlg.h"
#include "dialogs/qelResultPhiRoDlg.h"
#include "dialogs/qelResultSNRDlg.h"
#include "dialogs/resource.h"
#include "framework/MessageLoop.h"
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

// Keys typed into `focus` reach it: it is `dialog` itself, or one of its controls with no hidden or
// greyed window between them. The dialog manager looks for a typed character's mnemonic by walking
// from the focus through the shown, enabled windows until it is back at the focus; from a control
// under a hidden or greyed window (the Run button of a view slid away) it never gets back, and the
// program hangs there for good.
bool holdsKeys(HWND dialog, HWND focus) {
    if (focus == dialog && focus != nullptr) return true;
    if (focus == nullptr || !IsChild(dialog, focus)) return false;
    for (HWND window = focus; window != dialog; window = GetParent(window))
        if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return false;
    return true;
}

// The first control under `parent`, in the order of Tab, that is shown, enabled and a tab stop,
// looked for inside the views too (child dialogs, which Tab enters); none when there is none.
HWND firstTabStop(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
        if ((GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0) {
            if (HWND inside = firstTabStop(child)) return inside;
        } else if ((GetWindowLongPtrA(child, GWL_STYLE) & WS_TABSTOP) != 0) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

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

bool QuillonDialog::createSimulationThread() {
    if (simulationThreadObject != nullptr) return true;
    simulationThreadObject = new (std::nothrow) SolidThreadResult();
    if (simulationThreadObject != nullptr) return true;
    LOG_ERROR("QuillonDialog::createSimulationThread") << "Couldn't create simulation thread";
    MessageBoxA(getDialogWindowHandle(-1), "Couldn't create simulation thread", "Creation Error",
                MB_TASKMODAL | MB_ICONWARNING);
    return false;
}

void QuillonDialog::deleteSimulationThread() {
    SolidThreadResult* worker = simulationThreadObject;
    if (worker == nullptr) return;
    // The thread stops after its pass in progress; only then may the simulation go.
    worker->stop();
    simulationThreadObject = nullptr;
    delete worker;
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

void QuillonDialog::requestKeyboardHome() {
    // One request each time, never one left pending from before: that one would settle the focus
    // ahead of what has been posted since.
    PostMessageA(window_, kKeyboardHome, 0, 0);
}

void QuillonDialog::settleKeyboardFocus() {
    const bool running = !runCommandsOn_;
    const bool turned = running != keyboardOnRun_;
    keyboardOnRun_ = running;
    // A box, a settings dialog or another window of the program has the keyboard: the main window's
    // focus comes back with its activation, which asks again. A run that began or ended meanwhile
    // moves nothing then: the click that activates the window puts the keyboard where the user wants.
    if (GetActiveWindow() != window_ || IsIconic(window_)) return;
    if (!turned && holdsKeys(window_, GetFocus())) return;
    // During a run, Stop. While Stop is greyed (the run is past its electrons, its results being
    // computed and written) the progress bar beside it, which takes no key: the first enabled control
    // would be the "Status" check box, which a Space meant for Stop unticked. Else the view shown, then
    // the window's own controls.
    HWND home = nullptr;
    if (running) {
        HWND status = getDialogWindowHandle(kStatusView);
        for (int id : {IDC_STATUS_STOP, IDC_STATUS_PROGRESS}) {
            HWND control = GetDlgItem(status, id);
            if (home == nullptr && holdsKeys(window_, control)) home = control;
        }
    }
    HWND view = getDialogWindowHandle(currentView_);
    if (home == nullptr && view != nullptr && holdsKeys(window_, view)) home = firstTabStop(view);
    if (home == nullptr) home = firstTabStop(window_);
    // As Tab moves it, so that a button there becomes the default one and Return presses it (the main
    // window hands a view's command to the view).
    if (home != nullptr)
        SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(home), TRUE);
    else
        SetFocus(window_);
    // A Return or Space pressed before, meant for what the window showed then (Stop, as the run
    // ended), presses nothing here: only what the user pressed once the keyboard was here does.
    keyboardMovedByProgram(GetFocus());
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
