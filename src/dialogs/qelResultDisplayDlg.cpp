/*
 * Runs the Display Parameters dialog: plot kind, view axis and plane buttons, scale and log check
 * boxes, and contrast and definition scroll bars. Each user change is stored in the dialog's own
 * fields and sent to the owner window (or parent) as a message carrying the new value in lParam.
 * The setters let the opener push values in, and setButtonsFromSettings redraws the buttons from
 * the stored fields. A file-wide flag makes the first command after the window takes the focus
 * only resynchronise the buttons. Until the user moves the window, it is placed beside its owner
 * whenever it is shown while hidden.
 */
#include "dialogs/qelResultDisplayDlg.h"

#include <algorithm>
#include <cstdio>

#include "dialogs/QuillonMessages.h"
#include "dialogs/resource.h"
#include "framework/Rectangles.h"
#include "framework/ResultViewSupport.h"
#include "framework/qelPaint.h"
#include "framework/qelToolTips.h"

namespace {

// The entry with id -1 and no text ends the table.
stcToolTipEntry displayToolTips[] = {
    {IDC_DP_BAR, nullptr, 0, "View bar graph"},
    {IDC_DP_POINT, nullptr, 0, "View point graph"},
    {IDC_DP_MIX, nullptr, 0, "View bar and point graph"},
    {IDC_DP_AXIS_X, nullptr, 0, "View along X"},
    {IDC_DP_AXIS_Y, nullptr, 0, "View along Y"},
    {IDC_DP_AXIS_Z, nullptr, 0, "View along Z"},
    {IDC_DP_PLANE_XY, nullptr, 0, "View XY Plane"},
    {IDC_DP_PLANE_XZ, nullptr, 0, "View XZ Plane"},
    {IDC_DP_PLANE_YZ, nullptr, 0, "View YZ Plane"},
    {IDC_DP_SCALE, nullptr, 0, "View scaled to global maximum"},
    {IDC_DP_LOG, nullptr, 0, "View log"},
    {IDC_DP_CONTRAST, nullptr, 0, "Scroll imaging contrast"},
    {IDC_DP_DEFINITION, nullptr, 0, "Scroll imaging defintion"},
    {-1, nullptr, 0, nullptr},
};

// Set when a Display Parameters window receives the focus: the click that activates it changes
// nothing.
bool focusJustReceived = false;

constexpr int kPlotKindButtons[] = {IDC_DP_BAR, IDC_DP_POINT, IDC_DP_MIX};
constexpr int kAxisButtons[] = {IDC_DP_AXIS_X, IDC_DP_AXIS_Y, IDC_DP_AXIS_Z};
constexpr int kPlaneButtons[] = {IDC_DP_PLANE_XY, IDC_DP_PLANE_XZ, IDC_DP_PLANE_YZ};

// A value outside 0..2 leaves all three buttons unchecked.
void checkOneOf(HWND window, const int (&buttons)[3], int value) {
    for (int i = 0; i < 3; ++i) CheckDlgButton(window, buttons[i], i == value ? BST_CHECKED : BST_UNCHECKED);
}

void setNumberText(HWND window, int id, const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    SetDlgItemTextA(window, id, text);
}

}  // namespace

qelResultDisplayDlg::qelResultDisplayDlg(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record) {}

void qelResultDisplayDlg::onInitDialog(HWND, UINT, WPARAM) {
    setContrast(contrast);
    setDefinitionLimit(definitionLimit);
    setButtonsFromSettings();
    activate(tooltipsActivation_);
}

void qelResultDisplayDlg::setContrast(int value) {
    contrast = value;
    setNumberText(window_, IDC_DP_CONTRAST_TEXT, "Bright %d", contrast);
    // The maximum exceeds contrastRange by 15, one less than the page of 16. The definition bar
    // uses the same padding.
    contrastBar_.initialize(getDlgItem(IDC_DP_CONTRAST), SB_CTL, 1, contrastRange + 15, 16, contrast, TRUE);
}

void qelResultDisplayDlg::setDefinitionLimit(int limit) {
    definitionLimit = limit;
    // A lower limit pulls the current definition down with it, so the shown value never exceeds
    // the limit.
    definition = std::min(definition, definitionLimit);
    setNumberText(window_, IDC_DP_DEFINITION_TEXT, "Definition %d", definition);
    // For example, a limit of 64 gives a page of 8 and a maximum of 71. A limit under 8 still gets
    // a page of 1 and no padding.
    const int page = std::max(1, definitionLimit / 8);
    definitionBar_.initialize(getDlgItem(IDC_DP_DEFINITION), SB_CTL, 1, definitionLimit + page - 1, page,
                              definition, TRUE);
}

// The stored fields change first and then the buttons show them; the owner is not notified.
void qelResultDisplayDlg::setPlotOptions(int kind, unsigned char scaleOn, unsigned char logOn) {
    plotKind = kind;
    scale = scaleOn;
    log = logOn;
    checkOneOf(window_, kPlotKindButtons, plotKind);
    SendDlgItemMessageA(window_, IDC_DP_SCALE, BM_SETCHECK, scale != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    SendDlgItemMessageA(window_, IDC_DP_LOG, BM_SETCHECK, log != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void qelResultDisplayDlg::setAxisButtons(int value) {
    checkOneOf(window_, kAxisButtons, value);
}

void qelResultDisplayDlg::setPlaneButtons(int value) {
    checkOneOf(window_, kPlaneButtons, value);
}

// The plane is always derived from the axis, so the two button groups cannot disagree.
void qelResultDisplayDlg::setAxisAndPlane(int axisValue) {
    axis = axisValue;
    plane = getPerpendicular(axis);
    setAxisButtons(axis);
    setPlaneButtons(plane);
}

void qelResultDisplayDlg::setButtonsFromSettings() {
    setPlotOptions(plotKind, scale, log);
    setAxisButtons(axis);
    setPlaneButtons(plane);
}

HWND qelResultDisplayDlg::getOwner() const {
    // Falls back to the parent for a window without an owner.
    HWND owner = GetWindow(window_, GW_OWNER);
    return owner != nullptr ? owner : GetParent(window_);
}

void qelResultDisplayDlg::notifyOwner(UINT message, LPARAM value) const {
    // Sent synchronously, with wParam 0; nothing is sent when there is neither owner nor parent.
    if (HWND owner = getOwner()) SendMessageA(owner, message, 0, value);
}

// Keeps the window's current size and asks placeBeside for a position using the work area of the
// monitor nearest the owner. False when a window or monitor cannot be read, and then place is left
// unchanged.
bool qelResultDisplayDlg::findPlaceBesideOwner(RECT& place) const {
    HWND owner = getOwner();
    RECT ownerRect = {};
    RECT ownRect = {};
    if (owner == nullptr || !GetWindowRect(owner, &ownerRect) || !GetWindowRect(window_, &ownRect))
        return false;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
    const SIZE size = getRectSize(ownRect);
    const POINT at = placeBeside(ownerRect, size, monitor.rcWork);
    place = makeRect(at.x, at.y, at.x + size.cx, at.y + size.cy);
    return true;
}

void qelResultDisplayDlg::placeBesideOwner() {
    RECT place = {};
    if (findPlaceBesideOwner(place))
        SetWindowPos(window_, nullptr, place.left, place.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// This is the current rectangle when the window is visible, was moved by the user or has no place
// beside its owner. Otherwise it is the rectangle showWithFocus would move it to.
RECT qelResultDisplayDlg::getPlaceWhenShown() const {
    RECT place = {};
    if (movedByUser_ || IsWindowVisible(window_) || !findPlaceBesideOwner(place))
        GetWindowRect(window_, &place);
    return place;
}

INT_PTR qelResultDisplayDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Enter is swallowed before the base procedure sees it, so it never closes the dialog.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) return 0;
    // With hideOnCancel_ set, Cancel or Escape only hides the window and tells the owner; the
    // window stays alive.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && hideOnCancel_ != 0) {
        ShowWindow(window, SW_HIDE);
        notifyOwner(kDisplayParametersHidden, 0);
        return 0;
    }
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) return base.result;
    switch (message) {
        case WM_SETFOCUS:
            focusJustReceived = true;
            break;
        case WM_COMMAND:
            if (focusJustReceived) {
                focusJustReceived = false;
                // The click that brought the focus is undone by showing the stored settings again,
                // and nothing is sent to the owner.
                setButtonsFromSettings();
            } else {
                onCommand(LOWORD(wParam));
            }
            break;
        case WM_HSCROLL:
            // lParam is the scroll bar control's handle; a zero comes from a window scroll bar,
            // which this dialog does not handle.
            if (lParam != 0) onScrollBar(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
            break;
        case WM_EXITSIZEMOVE:
            // From here on, showing the window never moves it beside its owner again.
            movedByUser_ = true;
            break;
        default:
            break;
    }
    return base.result;
}

void qelResultDisplayDlg::onCommand(int id) {
    switch (id) {
        case IDC_DP_BAR:
        case IDC_DP_POINT:
        case IDC_DP_MIX:
            // Relies on the three ids being consecutive in the order of kPlotKindButtons, so that
            // the index matches checkOneOf.
            plotKind = id - IDC_DP_BAR;
            notifyOwner(kDisplayParametersPlotKind, plotKind);
            break;
        case IDC_DP_SCALE:
            scale = SendDlgItemMessageA(window_, IDC_DP_SCALE, BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
            notifyOwner(kDisplayParametersScale, scale);
            break;
        case IDC_DP_LOG:
            log = SendDlgItemMessageA(window_, IDC_DP_LOG, BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
            notifyOwner(kDisplayParametersLog, log);
            break;
        case IDC_DP_AXIS_X:
        case IDC_DP_AXIS_Y:
        case IDC_DP_AXIS_Z:
            setAxisAndPlane(id - IDC_DP_AXIS_X);
            notifyOwner(kDisplayParametersAxis, axis);
            break;
        case IDC_DP_PLANE_XY:
        case IDC_DP_PLANE_XZ:
        case IDC_DP_PLANE_YZ:
            // The plane's perpendicular axis is taken and the plane is derived back from it, so
            // axis and plane change together. Only the plane is reported to the owner.
            setAxisAndPlane(getPerpendicular(id - IDC_DP_PLANE_XY));
            notifyOwner(kDisplayParametersPlane, plane);
            break;
        default:
            break;
    }
}

void qelResultDisplayDlg::onScrollBar(HWND control, int code) {
    // Dragging the thumb sends nothing; the value is taken when the thumb is released or the
    // arrows or page areas are used.
    if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) return;
    if (control == contrastBar_.window) {
        contrast = contrastBar_.scroll(code);
        setNumberText(window_, IDC_DP_CONTRAST_TEXT, "Bright %d", contrast);
        notifyOwner(kDisplayParametersContrast, contrast);
    } else if (control == definitionBar_.window) {
        definition = definitionBar_.scroll(code);
        setNumberText(window_, IDC_DP_DEFINITION_TEXT, "Definition %d", definition);
        notifyOwner(kDisplayParametersDefinition, definition);
    }
}

HBRUSH qelResultDisplayDlg::onCtlColor(HWND control, HDC context, UINT message) {
    HBRUSH brush = onResultViewCtlColor(*this, control, context, message);
    // The two values read black: white on the light grey looked like disabled text.
    const int id = GetDlgCtrlID(control);
    if (message == WM_CTLCOLORSTATIC && (id == IDC_DP_CONTRAST_TEXT || id == IDC_DP_DEFINITION_TEXT))
        SetTextColor(context, RGB(0, 0, 0));
    return brush;
}

void qelResultDisplayDlg::onPaint() {
    qelPaint paint(window_, true, RGB(255, 255, 255), RGB(0, 0, 0));
    // The contrast and definition group gets a wider frame than the button groups.
    const RECT wide = {-4, -4, 4, 4};
    const RECT narrow = {-2, -2, 2, 2};
    paint.drawRaisedGroupFrame(IDC_DP_CONTRAST_TEXT, IDC_DP_DEFINITION, &wide);
    paint.drawRaisedGroupFrame(IDC_DP_BAR, IDC_DP_MIX, &narrow);
    paint.drawRaisedGroupFrame(IDC_DP_AXIS_X, IDC_DP_AXIS_Z, &narrow);
    paint.drawRaisedGroupFrame(IDC_DP_PLANE_XY, IDC_DP_PLANE_YZ, &narrow);
    paint.drawRaisedFrame(IDC_DP_SCALE);
    paint.drawRaisedFrame(IDC_DP_LOG);
}

void qelResultDisplayDlg::showWithFocus() {
    // Only a hidden window that was never moved by the user is repositioned.
    if (!movedByUser_ && !IsWindowVisible(window_)) placeBesideOwner();
    ShowWindow(window_, SW_SHOW);
    SetFocus(window_);
    // SetFocus has just set the flag through WM_SETFOCUS. Clearing it lets the next click act,
    // since this focus came from the program, not from a click.
    focusJustReceived = false;
}

bool createResultDisplayDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips) {
    // True when createDialogOf returned non-zero.
    const bool created = createDialogOf<qelResultDisplayDlg>(instance, IDD_DISPLAY_PARAMETERS, parent, cell,
                                                             modal, displayToolTips, tooltips) != 0;
    // Nor did a click come with the focus that the window may take when it is made.
    focusJustReceived = false;
    return created;
}
