/*
 * Runs the tomography view: an editable list of six tilt settings, read and written through the
 * row table, plus tilt-kind and image-kind buttons and two scroll bars that pick an angle index on
 * each axis. The main window drives the scan through prepareScan and onScanEvent. A begun scan
 * clears imagesReady and greys the image controls; a stopped or complete one sets it, writes each
 * non-empty map as a bitmap and re-enables them. Button, scroll and image-window messages all end
 * in showImage, which renders the chosen map into the image window kit, titled with its angle in
 * degrees and sized by the scanned grid in nanometres.
 */
#include "dialogs/qelResultTomoDlg.h"

#include <cstdio>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/ScanViewData.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/resource.h"
#include "dialogs/utilities.h"
#include "framework/ResultViewSupport.h"
#include "options/OutputFile.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/ScanStores.h"

namespace {

// Tooltip table ended by the -1 entry; createResultTomoDlg passes it on with the user's tooltip
// setting.
stcToolTipEntry tomographyViewToolTips[] = {
    {IDC_RUN_TOMOGRAPHY_SIMULATION, nullptr, 0, "Run Tomography Simulation"},
    {IDC_TOMO_TILT_X, nullptr, 0, "Collect maps for angles along X axis"},
    {IDC_TOMO_TILT_Y, nullptr, 0, "Collect maps for angles along Y axis"},
    {IDC_TOMO_TILT_XY, nullptr, 0, "Collect maps for angles along X and Y axis"},
    {IDC_TOMO_BF, nullptr, 0, "View Bright Field Image"},
    {IDC_TOMO_DF, nullptr, 0, "View Dark Field Image"},
    {IDC_TOMO_HAADF, nullptr, 0, "View High Angle Annular Dark Field Image"},
    {IDC_TOMO_X_ANGLE, nullptr, 0, "Display map varying X angle"},
    {IDC_TOMO_Y_ANGLE, nullptr, 0, "Display map varying Y angle"},
    {IDC_TOMO_X_ANGLE_BAR, nullptr, 0, "Scroll through X angles"},
    {IDC_TOMO_Y_ANGLE_BAR, nullptr, 0, "Scroll through Y angles"},
    {-1, nullptr, 0, nullptr},
};

using Row = SettingsRow<stcTomoParm>;

// Tilts shown in degrees, held in radians.
constexpr RowUnit kDegrees{kDegreesPerRadian, 0.0};
// The start and end rows are held within ±90 degrees; the count rows need at least 3 angles per
// axis.
constexpr ValueRange kAngleRange = closedRange(-90.0, 90.0);
constexpr ValueRange kAngleCountRange = closedRange(3, 10000);

// clang-format off
const Row kRows[qelResultTomoDlg::kRowCount] = {
    Row::real("Angle X Start", "Starting angle in X (deg)", RowFormat::kFifteenDigits, kAngleRange, [](auto& t) -> auto& { return t.xStart_rad; }).shownIn(kDegrees),
    Row::real("Angle X End", "Ending angle in X (deg)", RowFormat::kFifteenDigits, kAngleRange, [](auto& t) -> auto& { return t.xEnd_rad; }).shownIn(kDegrees),
    Row::integer("Angle X Step", "Number of step in X (deg)", RowFormat::kSigned, kAngleCountRange, "angles", [](auto& t) -> auto& { return t.xCount; }),
    Row::real("Angle Y Start", "Starting angle in Y (deg)", RowFormat::kFifteenDigits, kAngleRange, [](auto& t) -> auto& { return t.yStart_rad; }).shownIn(kDegrees),
    Row::real("Angle Y End", "Ending angle in Y (deg)", RowFormat::kFifteenDigits, kAngleRange, [](auto& t) -> auto& { return t.yEnd_rad; }).shownIn(kDegrees),
    Row::integer("Angle Y Step", "Number of step in Y (deg)", RowFormat::kSigned, kAngleCountRange, "angles", [](auto& t) -> auto& { return t.yCount; }),
};
// clang-format on

constexpr int kAllControls[] = {IDC_RUN_TOMOGRAPHY_SIMULATION,
                                IDC_TOMO_TILT_X,
                                IDC_TOMO_TILT_Y,
                                IDC_TOMO_TILT_XY,
                                IDC_TOMO_PARAMETERS,
                                IDC_TOMO_BF,
                                IDC_TOMO_DF,
                                IDC_TOMO_HAADF,
                                IDC_TOMO_X_ANGLE,
                                IDC_TOMO_Y_ANGLE,
                                IDC_TOMO_X_ANGLE_BAR,
                                IDC_TOMO_Y_ANGLE_BAR};
// initControls checks the button whose index equals tiltKind, so this order must follow the values
// of kTiltX, kTiltY and kTiltXY.
constexpr int kTiltButtons[] = {IDC_TOMO_TILT_X, IDC_TOMO_TILT_Y, IDC_TOMO_TILT_XY};
// showImage takes the image kind as shownImage_ - IDC_TOMO_BF, so these IDs must run consecutively
// from IDC_TOMO_BF in the order of kImageTitles; IDC_TOMO_HAADF then gives kind 2.
constexpr int kImageButtons[] = {IDC_TOMO_BF, IDC_TOMO_DF, IDC_TOMO_HAADF};

// Indexed by image kind; %s takes the axis name and %2.1f the angle in degrees, e.g. "Dark Field
// Image at Phi (Y) = 12.5 deg".
constexpr const char* kImageTitles[TomographySeries::kImages] = {
    "Bright Field Image at %s = %2.1f deg", "Dark Field Image at %s = %2.1f deg",
    "High Angle Dark Field Image at %s = %2.1f deg"};

void setChecked(HWND window, int id, bool on) {
    CheckDlgButton(window, id, on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

// stores_ and series_ bind to the stores carried by the creation record, so this view reads the
// same tilt series and map store as the main window; the view starts on the X axis and the
// bright-field image.
qelResultTomoDlg::qelResultTomoDlg(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record),
      parameters_(window, IDC_TOMO_PARAMETERS, settingsRowTexts(kRows)),
      shownAxis_(IDC_TOMO_X_ANGLE),
      shownImage_(IDC_TOMO_BF),
      stores_(*scanViewData(record).stores),
      series_(stores_.tomography) {
    if (record != nullptr) {
        simulation_ = scanViewData(record).simulation;
        tooltips_ = record->tooltips;
    }
    // The angle bars are standalone scroll-bar controls (SB_CTL); their handles are kept so
    // initialize and getPos act on those controls.
    xAngleBar_.window = getDlgItem(IDC_TOMO_X_ANGLE_BAR);
    xAngleBar_.bar = SB_CTL;
    yAngleBar_.window = getDlgItem(IDC_TOMO_Y_ANGLE_BAR);
    yAngleBar_.bar = SB_CTL;
}

qelResultTomoDlg::~qelResultTomoDlg() = default;

HBRUSH qelResultTomoDlg::onCtlColor(HWND control, HDC context, UINT message) {
    return onResultViewCtlColor(*this, control, context, message);
}

// Frames each button group, given by its first and last control.
void qelResultTomoDlg::onPaint() {
    parameters_.paintViewFrames(IDC_TOMO_TILT_X, IDC_TOMO_TILT_XY, IDC_TOMO_BF, IDC_TOMO_HAADF);
}

// Fills the controls from the current settings and enables them as when idle, before the tooltips
// follow the creation record's setting.
void qelResultTomoDlg::onInitDialog(HWND, UINT, WPARAM) {
    parameters_.open(true);
    initControls();
    enableControls(true, false);
    activate(tooltips_);
}

void qelResultTomoDlg::writeRow(int row) {
    if (row >= 0 && row < kRowCount) showRowValue(parameters_.list(), row, kRows[row], *this);
}

// False for a row outside the table, otherwise whatever readRowValue reports for the edited cell.
bool qelResultTomoDlg::applyRow(int row) {
    return row >= 0 && row < kRowCount && readRowValue(parameters_.list(), row, kRows[row], *this);
}

// Both button arrays hold three entries. The bars are reset to the single position 0 only while no
// images exist, so a repaint after a scan keeps the chosen angles.
void qelResultTomoDlg::initControls() {
    for (int i = 0; i < 3; ++i) {
        setChecked(window_, kTiltButtons[i], i == tiltKind);
        setChecked(window_, kImageButtons[i], kImageButtons[i] == shownImage_);
    }
    for (int row = 0; row < kRowCount; ++row) writeRow(row);
    if (imagesReady == 0) {
        xAngleBar_.initialize(xAngleBar_.window, SB_CTL, 0, 0, 1, 0, TRUE);
        yAngleBar_.initialize(yAngleBar_.window, SB_CTL, 0, 0, 1, 0, TRUE);
    }
}

// At view level 0 every control is greyed and nothing else changes. Otherwise, outside a scan, the
// images need imagesReady and each angle pair needs its axis tilted: with images and tiltKind
// kTiltY, X stays off and Y turns on.
void qelResultTomoDlg::enableControls(bool enable, bool duringScan) {
    const auto set = [&](int id, bool on) { EnableWindow(getDlgItem(id), on ? TRUE : FALSE); };
    if (tomographyViewLevel == 0) {
        for (int id : kAllControls) set(id, false);
        return;
    }
    bool images = enable;
    bool xAngle = enable;
    bool yAngle = enable;
    if (!duringScan) {
        images = imagesReady != 0;
        xAngle = images && (tiltKind == kTiltX || tiltKind == kTiltXY);
        yAngle = images && (tiltKind == kTiltY || tiltKind == kTiltXY);
    }
    for (int id : kImageButtons) set(id, images);
    set(IDC_TOMO_X_ANGLE, xAngle);
    set(IDC_TOMO_X_ANGLE_BAR, xAngle);
    set(IDC_TOMO_Y_ANGLE, yAngle);
    set(IDC_TOMO_Y_ANGLE_BAR, yAngle);
}

// Called when the view is hidden, so the image window does not stay open behind another view.
void qelResultTomoDlg::hideImageWindow() {
    if (kit_.window != nullptr) kit_.window->closeDialog(0);
}

INT_PTR qelResultTomoDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR listResult = 0;
    // An applied edit first asks the main window for a worker; the row is written into the
    // settings only if a worker object exists afterwards.
    const auto apply = [this](int row) {
        SendMessageA(GetParent(window_), kWorkerNeeded, 0, 0);
        if (simulationThreadObject != nullptr) applyRow(row);
    };
    if (parameters_.onViewMessage(message, wParam, lParam, apply, listResult)) return listResult;
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) return base.result;
    switch (message) {
        case WM_COMMAND: {
            // Only button clicks are handled. A tilt button only records the kind; since the view
            // is its own stcTomoParm, the next prepareScan passes it on with the other settings.
            if (HIWORD(wParam) != BN_CLICKED) break;
            const int id = LOWORD(wParam);
            switch (id) {
                case IDC_RUN_TOMOGRAPHY_SIMULATION:
                    sendCommandToParent(window_, id);
                    break;
                case IDC_TOMO_TILT_X:
                case IDC_TOMO_TILT_Y:
                case IDC_TOMO_TILT_XY:
                    tiltKind = id == IDC_TOMO_TILT_X ? kTiltX : id == IDC_TOMO_TILT_Y ? kTiltY : kTiltXY;
                    break;
                case IDC_TOMO_BF:
                case IDC_TOMO_DF:
                case IDC_TOMO_HAADF:
                    shownImage_ = id;
                    showImage();
                    break;
                case IDC_TOMO_X_ANGLE:
                case IDC_TOMO_Y_ANGLE:
                    shownAxis_ = id;
                    showImage();
                    break;
                default:
                    break;
            }
            break;
        }
        case WM_SHOWWINDOW:
            if (wParam == FALSE) hideImageWindow();
            break;
        // Brings the controls back in line with the settings, enabled as when idle, before the
        // view is drawn into another context.
        case WM_PRINTCLIENT:
            initControls();
            enableControls(true, false);
            break;
        case WM_HSCROLL:
            // lParam is the bar's handle; its control ID tells which axis scrolled.
            onScroll(LOWORD(wParam), GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
            break;
        case kImageWindowMoved:
            if (kit_.acceptRedrawRequest(window_)) showImage();
            break;
        default:
            break;
    }
    return base.result;
}

// The view, as stcTomoParm, supplies the settings the stores prepare the series from; this step
// always reports success.
bool qelResultTomoDlg::prepareScan(SolidSimulation&) {
    stores_.prepareTomography(*this);
    return true;
}

void qelResultTomoDlg::onScanEvent(ScanEvent event) {
    switch (event) {
        // Only logged; the controls keep their state.
        case ScanEvent::kRefused:
            LOG_ERROR("qelResultTomoDlg::onScanEvent") << "Cannot allocate the maps of the tilt series";
            return;
        case ScanEvent::kBegun:
            // With imagesReady cleared, showImage and the captions do nothing until the series
            // ends.
            imagesReady = 0;
            enableControls(false, true);
            return;
        case ScanEvent::kStopped:
            // The worker still ends its run: the angles and the map settings go back after it.
            finishSeries();
            return;
        case ScanEvent::kComplete:
        // Both reset each bar to one position per angle of the scanned settings: xCount 5 gives
        // 0..4, a count of 0 gives 0..0. Only kComplete sets imagesReady, so after kAlreadyEnded
        // the captions change only if images already existed.
        case ScanEvent::kAlreadyEnded: {
            if (event == ScanEvent::kComplete)
                finishSeries();
            else
                enableControls(true, false);
            const stcTomoParm& settings = series_.getSettings();
            xAngleBar_.initialize(xAngleBar_.window, SB_CTL, 0, std::max(settings.xCount - 1, 0), 1, 0, TRUE);
            yAngleBar_.initialize(yAngleBar_.window, SB_CTL, 0, std::max(settings.yCount - 1, 0), 1, 0, TRUE);
            updateAngleCaption(TomographySeries::kAxisX);
            updateAngleCaption(TomographySeries::kAxisY);
            return;
        }
        case ScanEvent::kAbandoned:
            enableControls(true, false);
            return;
    }
}

// imagesReady is set before enableControls so the image controls come back enabled.
void qelResultTomoDlg::finishSeries() {
    imagesReady = 1;
    writeBitmaps();
    enableControls(true, false);
}

void qelResultTomoDlg::updateAngleCaption(int axis) {
    if (imagesReady == 0) return;
    stcScrollBar& bar = axis == TomographySeries::kAxisX ? xAngleBar_ : yAngleBar_;
    char text[64];
    // The bar's angle in degrees in %2.1e, e.g. 0.5236 rad gives "X Angle = 3.0e+01".
    std::snprintf(text, sizeof text, "%s%2.1e",
                  axis == TomographySeries::kAxisX ? "X Angle = " : "Y Angle = ",
                  series_.getAngle(axis, bar.getPos()) * kDegreesPerRadian);
    SetDlgItemTextA(window_, axis == TomographySeries::kAxisX ? IDC_TOMO_X_ANGLE : IDC_TOMO_Y_ANGLE, text);
}

void qelResultTomoDlg::onScroll(int code, int id) {
    // Thumb drags and the end-of-scroll notice are ignored, so the image is rebuilt only on
    // discrete steps; scrolling also makes the bar's axis the shown one.
    if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) return;
    if (id != IDC_TOMO_X_ANGLE_BAR && id != IDC_TOMO_Y_ANGLE_BAR) return;
    const bool x = id == IDC_TOMO_X_ANGLE_BAR;
    shownAxis_ = x ? IDC_TOMO_X_ANGLE : IDC_TOMO_Y_ANGLE;
    (x ? xAngleBar_ : yAngleBar_).scrollWrap(code, true);
    updateAngleCaption(x ? TomographySeries::kAxisX : TomographySeries::kAxisY);
    showImage();
}

void qelResultTomoDlg::writeBitmaps() {
    SolidThreadResult* worker = simulationThreadObject;
    // Without a worker there is no base filename, so nothing is written.
    if (worker == nullptr) return;
    OutputFailureRecorder failures;
    const std::string base = worker->simulation.simulationParameters.getBaseFilename();
    const stcTomoParm& settings = series_.getSettings();
    // The axes come from the series' scanned settings, not the view's tiltKind, which may have
    // changed since the scan.
    for (int axis : TomographySeries::getAxes(settings.tiltKind)) {
        for (int i = 0; i < series_.getCount(axis); ++i) {
            for (int kind = 0; kind < TomographySeries::kImages; ++kind) {
                const stcMtxQD& image = series_.getImage(axis, kind, i);
                if (image.rows() < 1) continue;  // an angle a stop left out
                const std::string name = TomographySeries::getBitmapName(base, axis, kind, i);
                qelBitmap picture;
                // Each failed render or write is logged by name; the recorder's status is reported
                // once after the loops.
                if (!makeIntensityBitmap(window_, image, picture, false) || !writeBitmapFile(picture, name))
                    LOG_ERROR("qelResultTomoDlg::writeBitmaps") << "Cannot write the bitmap " << name;
            }
        }
    }
    reportWriteFailure(window_, failures.status("file"),
                       "The scan ran, but its bitmaps were not all written: ");
}

void qelResultTomoDlg::showImage() {
    // The index comes from the shown axis' bar; an empty map (an angle a stop left out) or a
    // failed render leaves the window as it was.
    if (imagesReady == 0) return;
    const int axis = shownAxis_ == IDC_TOMO_X_ANGLE ? TomographySeries::kAxisX : TomographySeries::kAxisY;
    const int kind = shownImage_ - IDC_TOMO_BF;
    const int index = (axis == TomographySeries::kAxisX ? xAngleBar_ : yAngleBar_).getPos();
    stcMtxQD image(series_.getImage(axis, kind, index));
    if (image.rows() < 1 || !makeIntensityBitmap(window_, image, kit_.bitmap, false)) return;
    std::snprintf(title_, sizeof title_, kImageTitles[kind],
                  axis == TomographySeries::kAxisX ? "Theta (X)" : "Phi (Y)",
                  series_.getAngle(axis, index) * kDegreesPerRadian);
    const MapParameters& grid = stores_.map.getScannedGrid();
    // Grid extent in Å times 0.1 gives nm: -500 Å to 500 Å is 100 nm.
    const float width_nm = static_cast<float>((grid.xEnd_A - grid.xStart_A) * 0.1);
    const float height_nm = static_cast<float>((grid.yEnd_A - grid.yStart_A) * 0.1);
    kit_.show(instance_, window_, title_, kNotifyOnPositionChanged, width_nm, height_nm, false);
}

// `data` travels in the creation record and becomes the ScanViewData the constructor reads; true
// when createDialogOf returns non-zero.
bool createResultTomoDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                         ScanViewData* data) {
    return createDialogOf<qelResultTomoDlg>(instance, IDD_TOMOGRAPHY_VIEW, parent, cell, modal,
                                            tomographyViewToolTips, tooltips, data) != 0;
}
