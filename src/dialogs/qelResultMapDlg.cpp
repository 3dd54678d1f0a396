/*
 * Runs the map view around the MapResults store held in the record's ScanViewData. The parameter
 * list edits the store's grid and the worker's electron count through the kRows table. The main
 * window drives a scan through prepareScan and onScanEvent, and once the store reports the scan
 * complete, the selected element row and image kind are drawn as a grey image or a line scan in
 * the image window. Every redraw goes through showMapDisplay, which reads row_, kind_,
 * displayKind_, lineScanDirection_ and both position bars, so a handler sets its field before
 * redrawing. Exports write their blocks from the store, not from the drawn picture.
 */
#include "dialogs/qelResultMapDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/ScanViewData.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelPlot.h"
#include "dialogs/utilities.h"
#include "framework/ResultViewSupport.h"
#include "framework/qelPaint.h"
#include "geometry/DoubleArray.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/ScanStores.h"

namespace {

// Tooltip text for each control, ended by the -1 entry; createResultMapDlg passes the table to
// createDialogOf.
stcToolTipEntry mapViewToolTips[] = {
    {IDC_MAP_RUN, nullptr, 0, "Run Map Simulation"},
    {IDC_MAP_FULL_SPECTRA, nullptr, 0, "Map will be made from full spectra"},
    {IDC_MAP_BACKGROUND, nullptr, 0, "Map will be made from background spectra"},
    {IDC_MAP_EDS_SPECTRA, nullptr, 0, "Map will be made from EDS spectra"},
    {IDC_MAP_VIEW_BITMAP, nullptr, 0, "View intensity bitmap of the map"},
    {IDC_MAP_VIEW_LINE_SCAN, nullptr, 0, "View intensity line scan of the map"},
    {IDC_MAP_KINDS, nullptr, 0, "List of lines, shells and combinations viewable"},
    {IDC_MAP_ELEMENTS, nullptr, 0, "List of elements in the specimen"},
    {IDC_MAP_SCAN_IN_X, nullptr, 0, "Beam position moves in X"},
    {IDC_MAP_SCAN_IN_Y, nullptr, 0, "Beam position moves in Y"},
    {IDC_MAP_X_POSITION, nullptr, 0, "Display scan line varying X"},
    {IDC_MAP_Y_POSITION, nullptr, 0, "Display scan line varying Y"},
    {IDC_MAP_X_BAR, nullptr, 0, "Scroll through X positions"},
    {IDC_MAP_Y_BAR, nullptr, 0, "Scroll through Y positions"},
    {-1, nullptr, 0, nullptr},
};

// What the rows edit: the scan's grid and the run's settings (none before the worker exists).
struct MapRowTarget {
    // Bound to results_.parameters, the same record the three map type buttons write their type
    // into.
    MapParameters& grid;
    // Null when no worker exists; fillParameterList then leaves the electron row alone, and
    // readParameterCell refuses every row.
    SimulationParameters* run;
};
using Row = SettingsRow<MapRowTarget>;

// The real rows store ångströms and show nanometres; readParameterCell also converts the
// specimen's box into the shown unit with this factor.
constexpr RowUnit kNanometres{kNanometresPerAngstrom, kAngstromsPerNanometre};
// A beam position lies on the specimen: the row's range is narrowed to its box when a value is read.
constexpr ValueRange kAnyPosition = closedRange(-HUGE_VAL, HUGE_VAL);
// Each step count runs from 1 to 1,000,000 positions; showImage gives an axis with fewer than 2
// positions a step of 0.
constexpr ValueRange kPositionCountRange = closedRange(1, 1000000);

// The electron count is the run's request: whatever its file holds, the row shows and takes.
// clang-format off
const Row kRows[qelResultMapDlg::kRowCount] = {
    Row::real("Beam Position X Start (nm)", "Beam starting coordinate in X", RowFormat::kFifteenDigits, kAnyPosition, [](auto& t) -> auto& { return t.grid.xStart_A; }).shownIn(kNanometres),
    Row::real("Beam Position X End (nm)", "Beam ending coordinate in X", RowFormat::kFifteenDigits, kAnyPosition, [](auto& t) -> auto& { return t.grid.xEnd_A; }).shownIn(kNanometres),
    Row::integer("Beam Position X Step", "Beam number of step in X", RowFormat::kSigned, kPositionCountRange, "positions", [](auto& t) -> auto& { return t.grid.numberPositionsX; }),
    Row::real("Beam Position Y Start (nm)", "Beam starting coordinate in Y", RowFormat::kFifteenDigits, kAnyPosition, [](auto& t) -> auto& { return t.grid.yStart_A; }).shownIn(kNanometres),
    Row::real("Beam Position Y End (nm)", "Beam ending coordinate in Y", RowFormat::kFifteenDigits, kAnyPosition, [](auto& t) -> auto& { return t.grid.yEnd_A; }).shownIn(kNanometres),
    Row::integer("Beam Position Y Step", "Beam number of step in Y", RowFormat::kSigned, kPositionCountRange, "positions", [](auto& t) -> auto& { return t.grid.numberPositionsY; }),
    Row::integer("Electron Number", "Number of simulated electrons at each position", RowFormat::kUnsigned, SimulationParameters::kElectronCountRange, "electrons", [](auto& t) -> auto& { return t.run->numberElectrons; }),
};
// clang-format on

constexpr int kMapTypeButtons[] = {IDC_MAP_FULL_SPECTRA, IDC_MAP_BACKGROUND, IDC_MAP_EDS_SPECTRA};

// Elements of a matrix below 0 become 0: a signed image shows its negative cells black.
void clampNegatives(stcMtxQD& matrix) {
    // Works in place on shownImage_, the matrix the bitmap is made from; the store's own image
    // keeps its values.
    for (int i = 0; i < matrix.rows(); ++i)
        for (int j = 0; j < matrix.cols(); ++j)
            if (matrix[i][j] < 0.0) matrix[i][j] = 0.0;
}

}  // namespace

// results_ refers to the store's map results rather than holding them, so this window does not own
// them; the tooltip flag falls back to 1 without a record.
qelResultMapDlg::qelResultMapDlg(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record),
      displayKind_(IDC_MAP_VIEW_BITMAP),
      results_(scanViewData(record).stores->map),
      parameterList_(window, IDC_MAP_PARAMETERS, settingsRowTexts(kRows)),
      elementList_(window, IDC_MAP_ELEMENTS),
      kindList_(window, IDC_MAP_KINDS),
      tooltips_(record != nullptr ? record->tooltips : 1) {
    // Both bars are SB_CTL scroll bar controls; setupPositionBars and refreshControls later give
    // them their ranges.
    xPositionBar_.window = getDlgItem(IDC_MAP_X_BAR);
    xPositionBar_.bar = SB_CTL;
    yPositionBar_.window = getDlgItem(IDC_MAP_Y_BAR);
    yPositionBar_.bar = SB_CTL;
    // Without a simulation, the element entries stay as the store had them until a scan or a
    // refresh sets them up.
    if (SolidSimulation* simulation = scanViewData(record).simulation)
        results_.setupElements(simulation->specimen);
}

// No image window is left open once the view is destroyed.
qelResultMapDlg::~qelResultMapDlg() {
    closeImageWindow();
}

// Closes the image window when one is open; with none, this does nothing.
void qelResultMapDlg::closeImageWindow() {
    if (window != nullptr) window->closeDialog(0);
}

// The colours come from onResultViewCtlColor, which the other result views also call.
HBRUSH qelResultMapDlg::onCtlColor(HWND control, HDC context, UINT message) {
    return onResultViewCtlColor(*this, control, context, message);
}

// Frames the parameter list sunken and each of the three radio groups raised; a group is given by
// the ids of its first and last button.
void qelResultMapDlg::onPaint() {
    qelPaint paint(window_, true, RGB(255, 255, 255), RGB(0, 0, 0));
    paint.drawSunkenFrame(IDC_MAP_PARAMETERS);
    paint.drawRaisedGroupFrame(IDC_MAP_FULL_SPECTRA, IDC_MAP_EDS_SPECTRA);
    paint.drawRaisedGroupFrame(IDC_MAP_VIEW_BITMAP, IDC_MAP_VIEW_LINE_SCAN);
    paint.drawRaisedGroupFrame(IDC_MAP_SCAN_IN_X, IDC_MAP_SCAN_IN_Y);
}

// The list is opened before refreshControls writes its cells, and the kind list is filled before
// refreshControls selects kind_ in it.
void qelResultMapDlg::onInitDialog(HWND, UINT, WPARAM) {
    parameterList_.open(tooltips_ != 0);
    fillImageKindList();
    refreshControls();
    activate(tooltips_);
    enableControls();
}

// ---- The scan -------------------------------------------------------------------------------------

bool qelResultMapDlg::prepareScan(SolidSimulation& simulation) {
    // The entries follow the specimen that is about to run, whatever was read or edited since the
    // last refresh.
    results_.setupElements(simulation.specimen);
    // Passes the bytes the maps take, plus the run's own estimate, to confirmMemoryLoad with this
    // window as parent, and returns its answer.
    return confirmMemoryLoad(results_.computeMapBytes() + simulation.estimateRunMemory(), window_);
}

// Every case returns, so an event not listed changes nothing.
void qelResultMapDlg::onScanEvent(ScanEvent event) {
    switch (event) {
        // The store could not hold the maps: the error is logged and the user is told, while bars
        // and controls stay as they were.
        case ScanEvent::kRefused:
            LOG_ERROR("qelResultMapDlg::onScanEvent") << "The maps of the scan could not be allocated";
            MessageBoxA(window_, "Operation cancelled", "3D Memory Overload", MB_TASKMODAL | MB_ICONWARNING);
            return;
        // The image of the previous scan is closed; setupPositionBars gives the bars a real range
        // only once the store reports the scan complete.
        case ScanEvent::kBegun:
            closeImageWindow();
            setupPositionBars();
            enableControls();
            return;
        // An ended scan gets bars over the scanned grid, both set to index 0 with their captions.
        case ScanEvent::kAlreadyEnded:
        case ScanEvent::kComplete:
            enableControls();
            setupPositionBars();
            return;
        // A stopped or abandoned scan leaves the bars and captions as they are.
        case ScanEvent::kStopped:
        case ScanEvent::kAbandoned:
            enableControls();
            return;
    }
}

// The bars follow the scanned grid, not the edited one, so a later edit does not move them; 5
// positions in X give a range of 0 to 4, and an incomplete scan gives 0 to 0.
void qelResultMapDlg::setupPositionBars() {
    const MapParameters& grid = results_.getScannedGrid();
    const bool shown = results_.isScanComplete();
    xPositionBar_.initialize(getDlgItem(IDC_MAP_X_BAR), SB_CTL, 0, shown ? grid.numberPositionsX - 1 : 0, 1,
                             0, TRUE);
    yPositionBar_.initialize(getDlgItem(IDC_MAP_Y_BAR), SB_CTL, 0, shown ? grid.numberPositionsY - 1 : 0, 1,
                             0, TRUE);
    // The captions change only for a complete scan; updatePositionCaption checks this as well.
    if (!shown) return;
    updatePositionCaption(IDC_MAP_X_BAR, 0);
    updatePositionCaption(IDC_MAP_Y_BAR, 0);
}

// ---- Controls -------------------------------------------------------------------------------------

void qelResultMapDlg::onRefreshMessage() {
    // A scan has set its entries up from the specimen it runs; a refresh queued before its start must
    // not take them away.
    if (results_.isScanning()) return;
    // The selections go back to their starting values: bitmap display, scan along Y, position 0,
    // first row and first kind.
    displayKind_ = IDC_MAP_VIEW_BITMAP;
    lineScanDirection_ = MapResults::kScanInY;
    position_A_ = 0.0;
    row_ = 0;
    kind_ = 0;
    // With a worker, the entries follow its specimen; without one, they stay as they were.
    if (SolidThreadResult* worker = simulationThreadObject)
        results_.setupElements(worker->simulation.specimen);
    // The scan is forgotten, so showMapDisplay draws nothing until the next scan completes.
    results_.forgetScan();
    closeImageWindow();
    refreshControls();
    enableControls();
}

void qelResultMapDlg::refreshControls() {
    // The stored type is clamped to 0 to 2 so it can index the three buttons; a value outside that
    // range checks the nearer end.
    const int type = std::clamp(static_cast<int>(results_.parameters.type), 0, 2);
    CheckRadioButton(window_, IDC_MAP_FULL_SPECTRA, IDC_MAP_EDS_SPECTRA, kMapTypeButtons[type]);
    fillParameterList();
    // displayKind_ holds a button id itself, so it is checked directly.
    CheckRadioButton(window_, IDC_MAP_VIEW_BITMAP, IDC_MAP_VIEW_LINE_SCAN, displayKind_);
    CheckRadioButton(window_, IDC_MAP_SCAN_IN_X, IDC_MAP_SCAN_IN_Y,
                     lineScanDirection_ == MapResults::kScanInX ? IDC_MAP_SCAN_IN_X : IDC_MAP_SCAN_IN_Y);
    // Without a complete scan, the bars drop to 0 to 0 and the captions to their plain text; with
    // one, the bars and captions stay where the user left them.
    if (!results_.isScanComplete()) {
        xPositionBar_.initialize(getDlgItem(IDC_MAP_X_BAR), SB_CTL, 0, 0, 1, 0, TRUE);
        yPositionBar_.initialize(getDlgItem(IDC_MAP_Y_BAR), SB_CTL, 0, 0, 1, 0, TRUE);
        // No scan to show: the captions no longer name a position of the last one.
        SetDlgItemTextA(window_, IDC_MAP_X_POSITION, "X Position");
        SetDlgItemTextA(window_, IDC_MAP_Y_POSITION, "Y Position");
    }
    // fillElementList also sets row_ back to 0 and selects the first entry.
    fillElementList();
    // The list shows the kind that is drawn and exported, also after a refresh has reset it.
    kindList_.setCurSel(kind_);
}

void qelResultMapDlg::enableControls() {
    // At level 1, the three map type buttons are disabled and hidden and nothing else changes; at
    // any other level, every child control is disabled.
    if (mapViewLevel == 1) {
        for (int id : kMapTypeButtons) {
            EnableWindow(getDlgItem(id), FALSE);
            ShowWindow(getDlgItem(id), SW_HIDE);
        }
        return;
    }
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        EnableWindow(child, FALSE);
}

void qelResultMapDlg::fillParameterList() {
    qelListView& list = parameterList_.list();
    // Cells are written only once the list has at least two columns.
    if (list.getColumnCount() < 2) return;
    SolidThreadResult* worker = simulationThreadObject;
    const MapRowTarget target{results_.parameters,
                              worker != nullptr ? &worker->simulation.simulationParameters : nullptr};
    // Without a worker, target.run is null, so the electron row is skipped rather than read
    // through it.
    for (int row = 0; row < kRowCount; ++row)
        if (row != kRowElectrons || target.run != nullptr) showRowValue(list, row, kRows[row], target);
}

void qelResultMapDlg::fillElementList() {
    elementList_.resetContent();
    // One entry for each element of the store, plus MapResults::kSpecimenRows further rows.
    const int rows = results_.getElementCount() + MapResults::kSpecimenRows;
    HWND list = getDlgItem(IDC_MAP_ELEMENTS);
    HDC context = GetDC(list);
    // The list's own font is selected into the DC so the measured widths match what the list
    // draws; the old font is put back before the DC is released.
    HGDIOBJ previousFont =
        SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const std::string name = results_.getRowName(row);
        elementList_.addString(name.c_str());
        SIZE extent = {};
        GetTextExtentPoint32A(context, name.c_str(), static_cast<int>(name.size()), &extent);
        widest = std::max(widest, static_cast<int>(extent.cx));
    }
    SelectObject(context, previousFont);
    ReleaseDC(list, context);
    // Names wider than the list ("* High Angle Annular Dark Field") scroll sideways, not cut short.
    SendMessageA(list, LB_SETHORIZONTALEXTENT, widest + 6, 0);
    // The selection and row_ both go back to the first entry, keeping the two in step.
    elementList_.setCurSel(0);
    row_ = 0;
}

void qelResultMapDlg::fillImageKindList() {
    kindList_.resetContent();
    // Names are added in index order, so a list index is the kind number passed to the store.
    for (int kind = 0; kind < MapResults::kImageKinds; ++kind)
        kindList_.addString(MapResults::getKindName(kind).c_str());
    kindList_.setCurSel(0);
}

bool qelResultMapDlg::readParameterCell(int row) {
    // kWorkerNeeded goes to the parent before simulationThreadObject is looked at, so a worker
    // made in answer is used here.
    SendMessageA(GetParent(window_), kWorkerNeeded, 0, 0);
    if (simulationThreadObject == nullptr || row < 0 || row >= kRowCount) return false;
    SolidSimulation& simulation = simulationThreadObject->simulation;
    SimulationParameters& settings = simulation.simulationParameters;
    MapRowTarget target{results_.parameters, &settings};
    qelListView& list = parameterList_.list();
    // The four real rows are beam coordinates, limited to region 0's bounding box along their own
    // axis; a box from -500 to 500 Å in X allows -50 to 50 nm for either X row.
    if (kRows[row].kind == RowKind::kReal) {
        stcPoint lower{}, upper{};
        const Specimen& specimen = simulation.specimen;
        // With no region, or no box for it, every value is allowed.
        if (specimen.getNumberOfRegions() < 1 ||
            !specimen.getRegion(0).getVolume().getBoundingBox(lower, upper)) {
            lower = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            upper = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        }
        const bool inX = row == kRowXStart || row == kRowXEnd;
        const ValueRange box = closedRange(inX ? lower.x : lower.y, inX ? upper.x : upper.y);
        return readRowValue(list, row, kRows[row], target, shownRange(box, kNanometres.shownPerStored));
    }
    // The parent gets a pointer to this copy of the settings from before the edit; SendMessage
    // returns only after the parent has handled it, so the local stays valid for that time.
    const SimulationParameters before = settings;
    if (!readRowValue(list, row, kRows[row], target)) return false;
    if (row == kRowElectrons)
        SendMessageA(GetParent(window_), kSimulationSettingsChanged, 0, reinterpret_cast<LPARAM>(&before));
    return true;
}

// ---- Display --------------------------------------------------------------------------------------

void qelResultMapDlg::showImage(int row, int kind) {
    results_.getImage(row, kind, shownImage_, &displayTitle_);
    // "DF + HAADF - BF" is signed: its negative cells are shown black, the export keeps their values.
    clampNegatives(shownImage_);
    // When no bitmap could be made, nothing is shown and the earlier picture stays.
    if (!makeIntensityBitmap(window_, shownImage_, bitmap, false)) return;
    const MapParameters& grid = results_.getScannedGrid();
    // A single position has a step of 0, so that side is 0; otherwise the side is count × step ×
    // 0.1 nm, so 11 positions 20 Å apart give 22 nm, with fabs for an end before its start.
    const double stepX = grid.numberPositionsX < 2 ? 0.0 : grid.getStepPositionX_A();
    const double stepY = grid.numberPositionsY < 2 ? 0.0 : grid.getStepPositionY_A();
    show(getInstance(), window_, displayTitle_.c_str(), kNotifyOnPositionChanged,
         static_cast<float>(std::fabs(grid.numberPositionsX * stepX * 0.1)),
         static_cast<float>(std::fabs(grid.numberPositionsY * stepY * 0.1)), false);
}

void qelResultMapDlg::showLineScan(int row, int kind, int direction, int ix, int iy) {
    stcVec<> values;
    results_.getLineScan(row, kind, direction, ix, iy, values, &displayTitle_);
    const MapParameters& grid = results_.getScannedGrid();
    const bool inX = direction == MapResults::kScanInX;
    // The horizontal axis runs from the scanned start to the scanned end along the scan direction,
    // converted from ångströms to nanometres.
    const double xMinimum = (inX ? grid.xStart_A : grid.yStart_A) * 0.1;
    const double xMaximum = (inX ? grid.xEnd_A : grid.yEnd_A) * 0.1;
    stcVec<> positions_nm;
    results_.getLineScanPositions(positions_nm, direction);
    double low = 0.0;
    double high = 0.0;
    getMinMax(values.data(), values.length(), low, high);
    qelPlot plot;
    // The curve is drawn only when the plot is set up and start and end differ; the window is
    // shown in either case.
    if (setupPlot(plot, window_, xMinimum, xMaximum, low, high, false, 1, "nm") && xMaximum != xMinimum)
        plot.plotDataAt(0, positions_nm, values, RGB(0, 0, 0), 0);
    show(getInstance(), window_, displayTitle_.c_str(), kNotifyOnPositionChanged, 0.0f, 0.0f, false);
}

void qelResultMapDlg::showMapDisplay() {
    // Handlers call this without checking; before a complete scan it draws nothing.
    if (!results_.isScanComplete()) return;
    if (displayKind_ == IDC_MAP_VIEW_LINE_SCAN)
        showLineScan(row_, kind_, lineScanDirection_, xPositionBar_.getPos(), yPositionBar_.getPos());
    else
        showImage(row_, kind_);
}

void qelResultMapDlg::setLineScanDirection(int id) {
    lineScanDirection_ = id == IDC_MAP_SCAN_IN_X ? MapResults::kScanInX : MapResults::kScanInY;
    enableControls();
    // The fixed coordinate's bar: Y for a scan along X, X for a scan along Y.
    const int bar = lineScanDirection_ == MapResults::kScanInX ? IDC_MAP_Y_BAR : IDC_MAP_X_BAR;
    // The fixed coordinate's caption is brought to its bar's position before the redraw.
    updatePositionCaption(bar, getPositionBar(bar).getPos());
    showMapDisplay();
}

void qelResultMapDlg::updatePositionCaption(int barId, int index) {
    if (!results_.isScanComplete()) return;
    const bool xBar = barId == IDC_MAP_X_BAR;
    // position_A_ keeps the position of the last caption; 150 Å at the chosen index shows as
    // "X=1.500e+01 nm".
    position_A_ = results_.getGridPosition_A(xBar ? MapResults::kScanInX : MapResults::kScanInY, index);
    char text[96];
    std::snprintf(text, sizeof text, "%s%.3e nm", xBar ? "X=" : "Y=", position_A_ * 0.1);
    SetDlgItemTextA(window_, xBar ? IDC_MAP_X_POSITION : IDC_MAP_Y_POSITION, text);
}

void qelResultMapDlg::onScroll(int code, int id) {
    // Thumb tracking and the end of a scroll are ignored, so the map is not redrawn during a drag.
    if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) return;
    if (id != IDC_MAP_X_BAR && id != IDC_MAP_Y_BAR) return;
    stcScrollBar& bar = getPositionBar(id);
    // scroll turns the code into the new position, and setPos moves the bar there before the
    // caption and the redraw read it.
    const int position = bar.scroll(code);
    bar.setPos(position, TRUE);
    updatePositionCaption(id, position);
    showMapDisplay();
}

bool qelResultMapDlg::writeData(std::ostream& out, int row, int kind) {
    // The line scan's fixed indices come from the bars, as in showMapDisplay, so the export
    // matches the drawn scan.
    if (displayKind_ == IDC_MAP_VIEW_LINE_SCAN)
        return results_.writeLineScanText(out, xPositionBar_.getPos(), yPositionBar_.getPos(), row, kind,
                                          lineScanDirection_);
    return results_.writeImageText(out, row, kind);
}

bool qelResultMapDlg::exportMapData() {
    // Only the selected kind of the selected row.
    return exportKinds(kind_, kind_ + 1);
}

bool qelResultMapDlg::exportAllMapData() {
    // Every kind of the selected row, each as its own block.
    return exportKinds(0, MapResults::kImageKinds);
}

bool qelResultMapDlg::exportKinds(int firstKind, int endKind) {
    // All the kinds go in order into the one stream of the file the user names.
    return writeDataFile(window_, dataFile, [&](std::ostream& out) {
        for (int kind = firstKind; kind < endKind; ++kind) writeData(out, row_, kind);
    });
}

INT_PTR qelResultMapDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR listResult = 0;
    const auto apply = [this](int row) { readParameterCell(row); };
    // The parameter list sees each message first, and an edited cell reaches readParameterCell
    // through apply; a message it handles returns the list's result without the base procedure or
    // the switch.
    if (parameterList_.onViewMessage(message, wParam, lParam, apply, listResult)) return listResult;
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    // When the base procedure has closed the window, nothing below runs.
    if (base.closed) return base.result;
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (id == IDC_MAP_ELEMENTS || id == IDC_MAP_KINDS) {
                if (code != LBN_SELCHANGE) break;
                if (id == IDC_MAP_ELEMENTS)
                    row_ = std::max(elementList_.getCurSel(), 0);
                else
                    kind_ = std::max(kindList_.getCurSel(), 0);
                showMapDisplay();
                break;
            }
            if (code != BN_CLICKED) break;
            switch (id) {
                // A click on a position caption redraws the display.
                case IDC_MAP_X_POSITION:
                case IDC_MAP_Y_POSITION:
                    showMapDisplay();
                    break;
                case IDC_MAP_SCAN_IN_X:
                case IDC_MAP_SCAN_IN_Y:
                    setLineScanDirection(id);
                    break;
                case IDC_MAP_FULL_SPECTRA:
                case IDC_MAP_BACKGROUND:
                case IDC_MAP_EDS_SPECTRA:
                    // The ids must run consecutively as full, background, EDS, so the difference
                    // is the type 0 to 2; the click only stores the type and does not redraw.
                    results_.parameters.type = id - IDC_MAP_FULL_SPECTRA;
                    break;
                case IDC_MAP_VIEW_BITMAP:
                case IDC_MAP_VIEW_LINE_SCAN:
                    // displayKind_ stores the clicked button id, which showMapDisplay and
                    // writeData compare with IDC_MAP_VIEW_LINE_SCAN.
                    displayKind_ = id;
                    enableControls();
                    showMapDisplay();
                    break;
                case IDC_MAP_RUN:
                    // The parent, the main window, drives the scan.
                    sendCommandToParent(window_, id);
                    break;
                default:
                    break;
            }
            break;
        }
        case WM_SHOWWINDOW:
            // Hiding the view also closes its image window.
            if (wParam == FALSE) closeImageWindow();
            break;
        case WM_HSCROLL:
            // lParam is the scroll bar control, and its id picks the bar.
            onScroll(LOWORD(wParam), GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
            break;
        case WM_PRINTCLIENT:
            refreshControls();
            enableControls();
            break;
        case kImageWindowMoved:
            // The display is redrawn only when acceptRedrawRequest agrees.
            if (acceptRedrawRequest(window_)) showMapDisplay();
            break;
        case kImageWindowSaveData:
            exportMapData();
            break;
        case kImageWindowSaveAllData:
            exportAllMapData();
            break;
        case kViewRefresh:
            onRefreshMessage();
            break;
        default:
            break;
    }
    return base.result;
}

bool createResultMapDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                        ScanViewData* data) {
    // True when createDialogOf returned nonzero; the tooltip table and data go with the record.
    return createDialogOf<qelResultMapDlg>(instance, IDD_MAP_VIEW, parent, cell, modal, mapViewToolTips,
                                           tooltips, data) != 0;
}
