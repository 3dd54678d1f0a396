/*
 * Edits the settings of an SNR scan over a range of beam energies, hands the run request to the
 * parent window, and shows the results held in the shared SNR store. Rows of a settings list read
 * and write `settings` and, through `SnrRowTarget`, the simulation's electron count and line
 * windows. `prepareScan` passes the settings to the store, and `onScanEvent` follows the scan's
 * stages; `finishScan` writes the bitmaps and sets `resultsReady`. That flag gates `showImage`,
 * which draws the selected entry as a binned bitmap, one energy's curve or the per-energy maximum,
 * using `viewKind`, `binSize`, `energyIndex` and `selectedEntry`. `exportText` writes whatever
 * `showImage` last built.
 */
#include "dialogs/qelResultSNRDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DebugLog.h"
#include "TextFormat.h"
#include "ValueRange.h"
#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/ScanViewData.h"
#include "dialogs/SettingsList.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/qelPlot.h"
#include "dialogs/resource.h"
#include "framework/ResultViewSupport.h"
#include "options/OutputFile.h"
#include "simulation/SolidSimulation.h"
#include "viewlogic/ScanStores.h"

namespace {

// Tooltips for the dialog's controls, ended by the entry with id -1; `createResultSNRDlg` passes
// the table to `createDialogOf`.
stcToolTipEntry snrViewToolTips[] = {
    {IDC_RUN_SNR_SIMULATION, nullptr, 0, "Run SNR simulation"},
    {IDC_SNR_FULL_SPECTRA, nullptr, 0, "Map will be made from full spectra"},
    {IDC_SNR_EDS_SPECTRA, nullptr, 0, "Map will be made from EDS spectra"},
    {IDC_SNR_ELEMENTS, nullptr, 0, "List of elements in the specimen"},
    {IDC_SNR_VIEW_BITMAP, nullptr, 0, "View intensity bitmap of the SNR"},
    {IDC_SNR_VIEW_MAX, nullptr, 0, "View maximum intensity SNR per scanned energy"},
    {IDC_SNR_VIEW_ENERGY, nullptr, 0, "View SNR spectra"},
    {IDC_SNR_BIN_SIZE, nullptr, 0, "Display scan line varying X"},
    {IDC_SNR_BIN_SIZE_BAR, nullptr, 0, "Scroll through X positions"},
    {IDC_SNR_ENERGY, nullptr, 0, "Display scan line varying Y"},
    {IDC_SNR_ENERGY_BAR, nullptr, 0, "Scroll through Y positions"},
    {-1, nullptr, 0, nullptr},
};

// What the rows edit: the next scan's energies, and the run's electrons and windows (none without a
// simulation).
struct SnrRowTarget {
    // The settings the next scan is prepared from; the energy rows write here.
    SnrScanSettings& scan;
    // Null when the dialog has no simulation; the rows from the electron number on dereference it,
    // so `writeRow` and `applyRow` skip those rows then.
    SolidSimulation* simulation;
};
using Row = SettingsRow<SnrRowTarget>;

// These accessors dereference `simulation` unchecked; they are reached only through rows that
// `reachesTheSimulation` marks, which the callers guard.
double backgroundWindow_keV(const SnrRowTarget& t) {
    return t.simulation->lineWindows.getBackgroundBinSize_keV();
}
void setBackgroundWindow_keV(SnrRowTarget& t, double size_keV) {
    t.simulation->lineWindows.setBackgroundBinSize_keV(size_keV);
    // Each window setter also raises `lineWindowsStale`, so every change through the list is
    // flagged on the simulation.
    t.simulation->lineWindowsStale = true;
}
double spectraWindow_keV(const SnrRowTarget& t) {
    return t.simulation->lineWindows.getSpectraWindowSize_keV();
}
void setSpectraWindow_keV(SnrRowTarget& t, double size_keV) {
    t.simulation->lineWindows.setSpectraWindowSize_keV(size_keV);
    t.simulation->lineWindowsStale = true;
}

// The background window is kept in keV but its row title reads eV; `shownIn` applies this unit,
// which carries the factor of 1000 between the two.
constexpr RowUnit kElectronVolts{1000.0, 0.0};
// One closed range serves both window rows.
constexpr ValueRange kWindowRange = closedRange(1.0, 1000.0);

// Each energy of the scan is a run's beam energy; the electron count is the run's request, whatever its
// file holds.
// clang-format off
const Row kRows[qelResultSNRDlg::kRowCount] = {
    Row::real("Beam Energy Start (KeV)", "Starting energy value", RowFormat::kFifteenDigits, Microscope::kIncidentEnergyRange_keV, [](auto& t) -> auto& { return t.scan.startEnergy_keV; }).withRules(kEngineRangeText),
    Row::real("Beam Energy End (KeV)", "Ending energy value", RowFormat::kFifteenDigits, Microscope::kIncidentEnergyRange_keV, [](auto& t) -> auto& { return t.scan.endEnergy_keV; }).withRules(kEngineRangeText),
    Row::integer("Beam Energy Step", "Energy number of step", RowFormat::kSigned, closedRange(1, 1000), "energies", [](auto& t) -> auto& { return t.scan.energyCount; }),
    Row::integer("Electron Number", "Number of simulated electrons at each energy", RowFormat::kUnsigned, SimulationParameters::kElectronCountRange, "electrons", [](auto& t) -> auto& { return t.simulation->simulationParameters.numberElectrons; }),
    Row::real("Background Window Size (eV)", "Size of background energy windows", RowFormat::kFifteenDigits, kWindowRange, {backgroundWindow_keV, setBackgroundWindow_keV}).shownIn(kElectronVolts),
    Row::real("Spectra Window Size (KeV)", "Size of spectra energy window", RowFormat::kFifteenDigits, kWindowRange, {spectraWindow_keV, setSpectraWindow_keV}),
};
// clang-format on

// The rows from the electron number on edit the simulation.
bool reachesTheSimulation(int row) {
    // Depends on the order of `kRows`: the electron row and every row after it must be the
    // simulation rows, matching the `kRow` constants.
    return row >= qelResultSNRDlg::kRowElectrons;
}

// Every control of the view, for the greying of view level 0.
constexpr int kAllControls[] = {IDC_RUN_SNR_SIMULATION, IDC_SNR_FULL_SPECTRA, IDC_SNR_EDS_SPECTRA,
                                IDC_SNR_PARAMETERS,     IDC_SNR_ELEMENTS,     IDC_SNR_VIEW_BITMAP,
                                IDC_SNR_VIEW_MAX,       IDC_SNR_VIEW_ENERGY,  IDC_SNR_BIN_SIZE,
                                IDC_SNR_BIN_SIZE_BAR,   IDC_SNR_ENERGY,       IDC_SNR_ENERGY_BAR};
// The three view buttons act as one group; `initControls` checks only the one equal to `viewKind`.
constexpr int kViewButtons[] = {IDC_SNR_VIEW_BITMAP, IDC_SNR_VIEW_MAX, IDC_SNR_VIEW_ENERGY};

// Top of the bin-size scroll bar, whose range starts at 1.
constexpr int kMaximumBinSize = 256;
// The saved bitmaps sum this many adjacent channels into one pixel.
constexpr int kBitmapBin = 16;
constexpr COLORREF kCurveColour = RGB(0, 0, 255);

// The picture of an intensity bitmap of `matrix` again, its non-black levels spread from the darkest
// of them to white, so that small ratios beside a large one stay visible.
void drawStretchedGreys(qelBitmap& bitmap, const stcMtx& matrix) {
    // The outer loop runs over columns and the inner over rows, so `greys` is laid out column by
    // column with `rows` values per line, the same width and height later passed to `setPixels`.
    const int rows = matrix.rows();
    const int cols = matrix.cols();
    double minimum = 0.0;
    double maximum = 0.0;
    matrix.getMinMax(minimum, maximum);
    std::vector<int> greys(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    // 256 stays in place only when no cell maps to a grey above zero, and it is then passed to
    // `stretchGrey` as is.
    int darkest = 256;
    for (int y = 0; y < cols; ++y) {
        for (int x = 0; x < rows; ++x) {
            const int grey = computeIntensityGrey(matrix.getValue(x, y), minimum, maximum, false);
            greys[static_cast<size_t>(y) * static_cast<size_t>(rows) + static_cast<size_t>(x)] = grey;
            if (grey > 0) darkest = std::min(darkest, grey);
        }
    }
    std::vector<std::uint32_t> pixels(greys.size());
    for (size_t i = 0; i < greys.size(); ++i) {
        const std::uint32_t level = static_cast<std::uint32_t>(SnrResults::stretchGrey(darkest, greys[i]));
        // The same level goes into all three colour bytes, so every pixel is a shade of grey.
        pixels[i] = (level << 16) | (level << 8) | level;
    }
    bitmap.setPixels(pixels.data(), rows, cols);
}

void setChecked(HWND window, int id, bool on) {
    CheckDlgButton(window, id, on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

// `simulation_` and `tooltips_` are taken from the record only when there is one; the scroll bars
// are bound to their controls before any scan event can reinitialize them.
qelResultSNRDlg::qelResultSNRDlg(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record),
      viewKind(IDC_SNR_VIEW_BITMAP),
      results_(scanViewData(record).stores->snr),
      parameters_(window, IDC_SNR_PARAMETERS, settingsRowTexts(kRows)) {
    if (record != nullptr) {
        simulation_ = scanViewData(record).simulation;
        tooltips_ = record->tooltips;
    }
    binSizeBar_.window = getDlgItem(IDC_SNR_BIN_SIZE_BAR);
    binSizeBar_.bar = SB_CTL;
    energyBar_.window = getDlgItem(IDC_SNR_ENERGY_BAR);
    energyBar_.bar = SB_CTL;
    // The store's entries are built from the specimen here and again in `refresh`, so the element
    // list matches the current specimen.
    if (simulation_ != nullptr) results_.setupElements(simulation_->specimen);
}

qelResultSNRDlg::~qelResultSNRDlg() {
    // Map files the store still has open are abandoned when the dialog goes away.
    results_.abandonMapFiles();
}

HBRUSH qelResultSNRDlg::onCtlColor(HWND control, HDC context, UINT message) {
    return onResultViewCtlColor(*this, control, context, message);
}

void qelResultSNRDlg::onPaint() {
    parameters_.paintViewFrames(IDC_SNR_FULL_SPECTRA, IDC_SNR_EDS_SPECTRA, IDC_SNR_VIEW_BITMAP,
                                IDC_SNR_VIEW_ENERGY);
}

void qelResultSNRDlg::onInitDialog(HWND, UINT, WPARAM) {
    // The list opens first, then the controls are filled and enabled before the dialog is
    // activated.
    parameters_.open(tooltips_ != 0);
    initControls();
    enableControls();
    activate(tooltips_);
}

void qelResultSNRDlg::writeRow(int row) {
    // Rows out of range, or simulation rows when there is no simulation, are left unwritten
    // without any error.
    if (row < 0 || row >= kRowCount || (simulation_ == nullptr && reachesTheSimulation(row))) return;
    showRowValue(parameters_.list(), row, kRows[row], SnrRowTarget{settings, simulation_});
}

// The edited row into its value; false when the value was refused (the reader has said why).
bool qelResultSNRDlg::applyRow(int row) {
    // Refused for the same cases `writeRow` skips, so no simulation row is ever read without a
    // simulation.
    if (row < 0 || row >= kRowCount || (simulation_ == nullptr && reachesTheSimulation(row))) return false;
    SnrRowTarget target{settings, simulation_};
    if (!readRowValue(parameters_.list(), row, kRows[row], target)) return false;
    const bool energy = row == kRowStartEnergy || row == kRowEndEnergy;
    // The start is kept no greater than the end: start 20 with end 5 becomes start 5 and end 20,
    // and both rows are redisplayed.
    if (energy && settings.startEnergy_keV > settings.endEnergy_keV) {
        std::swap(settings.startEnergy_keV, settings.endEnergy_keV);
        writeRow(kRowStartEnergy);
        writeRow(kRowEndEnergy);
    }
    return true;
}

void qelResultSNRDlg::fillElementList() {
    HWND box = getDlgItem(IDC_SNR_ELEMENTS);
    SendMessageA(box, LB_RESETCONTENT, 0, 0);
    // The loop runs to the element count inclusive: entries below it are elements and the last one
    // is the whole specimen, so the list holds count + 1 lines, with the first line selected.
    for (int i = 0; i <= results_.getElementCount(); ++i)
        SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(results_.getEntryName(i).c_str()));
    SendMessageA(box, LB_SETCURSEL, 0, 0);
}

void qelResultSNRDlg::initControls() {
    for (int row = 0; row < kRowCount; ++row) writeRow(row);
    setChecked(window_, IDC_SNR_FULL_SPECTRA, settings.spectraKind == SnrScanSettings::kFullSpectra);
    setChecked(window_, IDC_SNR_EDS_SPECTRA, settings.spectraKind == SnrScanSettings::kEdsSpectra);
    for (int id : kViewButtons) setChecked(window_, id, id == viewKind);
    // With results on show the bars keep their positions; otherwise the bin bar resets to 1 of
    // 1..256 and the energy bar to the single position 0.
    if (!resultsReady) {
        binSizeBar_.initialize(binSizeBar_.window, SB_CTL, 1, kMaximumBinSize, 1, 1, TRUE);
        energyBar_.initialize(energyBar_.window, SB_CTL, 0, 0, 1, 0, TRUE);
    }
    fillElementList();
}

void qelResultSNRDlg::enableControls() {
    const auto enable = [&](int id, bool on) { EnableWindow(getDlgItem(id), on ? TRUE : FALSE); };
    // At view level 0 every control is greyed and nothing else is checked.
    if (snrViewLevel == 0) {
        for (int id : kAllControls) enable(id, false);
        return;
    }
    // During a scan the run, spectra and parameter controls are locked; the viewing controls need
    // finished results, and each scroll bar with its caption is live only in the view that uses
    // it.
    const bool scanning = results_.isScanning();
    for (int id : {IDC_RUN_SNR_SIMULATION, IDC_SNR_FULL_SPECTRA, IDC_SNR_EDS_SPECTRA, IDC_SNR_PARAMETERS})
        enable(id, !scanning);
    const bool shown = !scanning && resultsReady;
    enable(IDC_SNR_ELEMENTS, shown);
    for (int id : kViewButtons) enable(id, shown);
    enable(IDC_SNR_BIN_SIZE, shown && viewKind == IDC_SNR_VIEW_BITMAP);
    enable(IDC_SNR_BIN_SIZE_BAR, shown && viewKind == IDC_SNR_VIEW_BITMAP);
    enable(IDC_SNR_ENERGY, shown && viewKind == IDC_SNR_VIEW_ENERGY);
    enable(IDC_SNR_ENERGY_BAR, shown && viewKind == IDC_SNR_VIEW_ENERGY);
}

void qelResultSNRDlg::hideImageWindow() {
    if (kit_.window != nullptr) ShowWindow(kit_.window->getWindow(), SW_HIDE);
}

void qelResultSNRDlg::refresh() {
    // View state goes back to the bitmap of the first entry at bin size 1, and the image window is
    // hidden until new results arrive.
    viewKind = IDC_SNR_VIEW_BITMAP;
    binSize = 1;
    energyIndex = 0;
    selectedEntry = 0;
    if (simulation_ != nullptr) results_.setupElements(simulation_->specimen);
    resultsReady = false;
    hideImageWindow();
    initControls();
    enableControls();
}

INT_PTR qelResultSNRDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR listResult = 0;
    const auto apply = [this](int row) { applyRow(row); };
    // The parameter list sees each message first and applies edits through `applyRow`; when it
    // handles one, its result is returned and the base handler is skipped.
    if (parameters_.onViewMessage(message, wParam, lParam, apply, listResult)) return listResult;
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) return base.result;
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDC_SNR_ELEMENTS) {
                if (HIWORD(wParam) == LBN_SELCHANGE) {
                    // The list line number becomes the store index, with the last line standing
                    // for the specimen.
                    selectedEntry = static_cast<int>(SendMessageA(getDlgItem(id), LB_GETCURSEL, 0, 0));
                    showImage();
                }
                break;
            }
            // Apart from the element list, only button clicks are acted on.
            if (HIWORD(wParam) != BN_CLICKED) break;
            switch (id) {
                case IDC_SNR_FULL_SPECTRA:
                case IDC_SNR_EDS_SPECTRA:
                    // Changes only `settings`, which reaches the store at the next `prepareScan`.
                    settings.spectraKind = id == IDC_SNR_FULL_SPECTRA ? SnrScanSettings::kFullSpectra
                                                                      : SnrScanSettings::kEdsSpectra;
                    break;
                case IDC_SNR_VIEW_BITMAP:
                case IDC_SNR_VIEW_MAX:
                case IDC_SNR_VIEW_ENERGY:
                    viewKind = id;
                    enableControls();
                    showImage();
                    break;
                case IDC_SNR_BIN_SIZE:
                case IDC_SNR_ENERGY:
                    showImage();
                    break;
                case IDC_RUN_SNR_SIMULATION:
                    sendCommandToParent(window_, id);
                    break;
                default:
                    break;
            }
            break;
        }
        case WM_SHOWWINDOW:
            // Hiding the dialog also hides its image window.
            if (wParam == FALSE) hideImageWindow();
            break;
        case WM_PRINTCLIENT:
            initControls();
            enableControls();
            break;
        case WM_HSCROLL: {
            const int code = LOWORD(wParam);
            // Steps during a thumb drag and the end-of-scroll notice are ignored, so the image is
            // rebuilt for the other scroll codes, among them the final thumb position.
            if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) break;
            const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (id == IDC_SNR_BIN_SIZE_BAR) {
                binSize = binSizeBar_.scrollWrap(code, false);
            } else if (id == IDC_SNR_ENERGY_BAR) {
                energyIndex = energyBar_.scrollWrap(code, false);
            } else {
                break;
            }
            updateScrollCaptions();
            showImage();
            break;
        }
        case kImageWindowMoved:
            // The image window reports its move, and the picture is redrawn only when the kit
            // accepts that request.
            if (kit_.acceptRedrawRequest(window_)) showImage();
            break;
        case kImageWindowSaveData:
        case kImageWindowSaveAllData:
            exportText();
            break;
        case kViewRefresh:
            refresh();
            break;
        default:
            break;
    }
    return base.result;
}

bool qelResultSNRDlg::prepareScan(SolidSimulation&) {
    // The store takes the settings here; this step never refuses a scan.
    results_.prepare(settings);
    return true;
}

void qelResultSNRDlg::onScanEvent(ScanEvent event) {
    switch (event) {
        case ScanEvent::kRefused:
            LOG_ERROR("qelResultSNRDlg::onScanEvent") << "Cannot allocate the SNR matrices";
            return;
        case ScanEvent::kBegun:
            resultsReady = false;
            enableControls();
            return;
        case ScanEvent::kStopped:
            // The worker still ends its run, and the settings go back after it: what the scan has so
            // far is its result.
            finishScan();
            return;
        case ScanEvent::kComplete:
        case ScanEvent::kAlreadyEnded:
            // Only a completed scan writes bitmaps; an already ended one just re-enables. Both
            // then reset the bars: bin size keeps `binSize`, and the energy bar spans 0 to
            // energyCount - 1, so 10 energies give 0..9, and 0..0 when the count is zero.
            if (event == ScanEvent::kComplete)
                finishScan();
            else
                enableControls();
            binSizeBar_.initialize(binSizeBar_.window, SB_CTL, 1, kMaximumBinSize, 1, binSize, TRUE);
            energyIndex = 0;
            energyBar_.initialize(energyBar_.window, SB_CTL, 0,
                                  std::max(results_.getScanSettings().energyCount - 1, 0), 1, 0, TRUE);
            updateScrollCaptions();
            return;
        case ScanEvent::kAbandoned:
            enableControls();
            return;
    }
}

void qelResultSNRDlg::finishScan() {
    // The recorder spans `writeBitmaps`; a failed map file is reported ahead of it, and its status
    // is used only when the maps are fine.
    OutputFailureRecorder bitmaps;
    writeBitmaps();
    resultsReady = true;
    enableControls();
    const FileStatus& maps = results_.getMapFileStatus();
    reportWriteFailure(window_, maps.ok() ? bitmaps.status("file") : maps,
                       "The scan ran, but its files were not all written: ");
}

void qelResultSNRDlg::updateScrollCaptions() {
    char text[64];
    // The bin caption changes only once results exist; the energy caption is always recomputed
    // from the store's own scan grid, not from the settings being edited.
    if (resultsReady) {
        std::snprintf(text, sizeof text, "Bin Size = %d", binSize);
        SetDlgItemTextA(window_, IDC_SNR_BIN_SIZE, text);
    }
    const SnrScanSettings& grid = results_.getScanSettings();
    std::snprintf(
        text, sizeof text, "Energy = %e",
        SnrResults::getGridEnergy(grid.startEnergy_keV, grid.endEnergy_keV, grid.energyCount, energyIndex));
    SetDlgItemTextA(window_, IDC_SNR_ENERGY, text);
}

void qelResultSNRDlg::writeBitmaps() {
    SolidThreadResult* worker = simulationThreadObject;
    // Without a worker thread object there is no base filename, so no bitmap is written.
    if (worker == nullptr) return;
    const std::string base = worker->simulation.simulationParameters.getBaseFilename();
    stcMtxQD binned;
    for (int i = 0; i <= results_.getElementCount(); ++i) {
        const SnrEntry& entry = results_.getEntry(i);
        if (!entry.enabled) continue;
        const std::string name =
            i < results_.getElementCount() ? base + "_" + entry.symbol + "_SNR.bmp" : base + "SNR.bmp";
        // Columns are summed by 16 before the bitmap is made, so each saved pixel stands for 16
        // channels.
        SnrResults::binColumns(entry.snr, kBitmapBin, binned);
        qelBitmap picture;
        // A failure is logged and the loop goes on to the next entry.
        if (!makeIntensityBitmap(window_, binned, picture, false) || !writeBitmapFile(picture, name))
            LOG_ERROR("qelResultSNRDlg::writeBitmaps") << "Cannot write the SNR bitmap " << name;
    }
}

void qelResultSNRDlg::drawCurve(const stcVec<>& values, double xMinimum, double xMaximum) {
    double low = 0.0;
    double high = 0.0;
    // The y range is the smallest and largest value; an empty vector leaves both at 0 and draws
    // nothing.
    for (int k = 0; k < values.length(); ++k) {
        if (k == 0 || values[k] < low) low = values[k];
        if (k == 0 || values[k] > high) high = values[k];
    }
    qelPlot plot;
    if (values.length() > 0 && kit_.setupPlot(plot, window_, xMinimum, xMaximum, low, high, false, 1, "kev"))
        plot.plotData(0, values, kCurveColour, 0);
}

void qelResultSNRDlg::showImage() {
    // Nothing is drawn before results are ready or when the selected matrix is empty.
    if (!resultsReady) return;
    const SnrEntry& entry = results_.getEntry(selectedEntry);
    const stcMtxQD& snr = entry.snr;
    if (snr.rows() < 1 || snr.cols() < 1) return;
    // The index equal to the element count, or any index out of range, is titled as the specimen.
    const bool specimen = selectedEntry < 0 || selectedEntry >= results_.getElementCount();
    const std::string name = specimen ? "Specimen" : entry.name;
    const SnrScanSettings& grid = results_.getScanSettings();
    // Both curve vectors are cleared first, so after a bitmap view they hold nothing stale.
    shownX_ = stcVec<>();
    shownY_ = stcVec<>();
    if (viewKind == IDC_SNR_VIEW_BITMAP) {
        SnrResults::binColumns(snr, binSize, shownImage_);
        if (!makeIntensityBitmap(window_, shownImage_, kit_.bitmap, false)) return;
        // The bitmap's own pixels are replaced by the stretched greys of the same binned matrix.
        drawStretchedGreys(kit_.bitmap, shownImage_);
        std::snprintf(title_, sizeof title_, "%s Peak to Background Ratios Image - (%d, %d) - Bin = %d",
                      name.c_str(), shownImage_.rows(), shownImage_.cols(), binSize);
    } else if (viewKind == IDC_SNR_VIEW_ENERGY) {
        // Each matrix row is one beam energy; the index is clamped to the rows present.
        const int row = std::clamp(energyIndex, 0, snr.rows() - 1);
        const double energy =
            SnrResults::getGridEnergy(grid.startEnergy_keV, grid.endEnergy_keV, grid.energyCount, row);
        shownY_.create(snr.cols(), snr[row]);
        shownX_.create(snr.cols());
        // The columns spread evenly from 0 up to the beam energy: at 20 keV with 400 columns the
        // step is 0.05 and the last x is 19.95.
        for (int k = 0; k < snr.cols(); ++k) shownX_[k] = energy * k / snr.cols();
        drawCurve(shownY_, 0.0, energy);
        std::snprintf(title_, sizeof title_, "%s SNR Graph at %e", name.c_str(), energy);
    } else {
        shownY_.create(snr.rows());
        shownX_.create(snr.rows());
        for (int i = 0; i < snr.rows(); ++i) {
            shownY_[i] = 0.0;
            // Each energy's value is its largest column, starting from 0, so a row of all negative
            // values shows 0.
            for (int k = 0; k < snr.cols(); ++k) shownY_[i] = std::max(shownY_[i], snr[i][k]);
            shownX_[i] =
                SnrResults::getGridEnergy(grid.startEnergy_keV, grid.endEnergy_keV, grid.energyCount, i);
        }
        drawCurve(shownY_, shownX_[0], shownX_[snr.rows() - 1]);
        std::snprintf(title_, sizeof title_, "%s Maximum SNR Graph", name.c_str());
    }
    // The image window is shown with this view's title and asks to be told when it moves.
    kit_.show(instance_, window_, title_, kNotifyOnPositionChanged, 0.0f, 0.0f, false);
}

bool qelResultSNRDlg::exportText() {
    return writeDataFile(window_, kit_.dataFile, [&](std::ostream& out) {
        // The bitmap is written one line per matrix column, with each row's value on that line,
        // matching the pixel layout drawn above.
        if (viewKind == IDC_SNR_VIEW_BITMAP) {
            printText(out, "%s\n\n", title_);
            for (int j = 0; j < shownImage_.cols(); ++j) {
                for (int i = 0; i < shownImage_.rows(); ++i) printText(out, "%e\t", shownImage_[i][j]);
                out << "\n";
            }
        } else {
            // The curves are written as x and y pairs after a header that gives their count.
            printText(out, "%s - %d points\n\n", title_, shownY_.length());
            for (int k = 0; k < shownY_.length(); ++k) printText(out, "%e\t%e\n", shownX_[k], shownY_[k]);
        }
    });
}

// True when the dialog was created.
bool createResultSNRDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                        ScanViewData* data) {
    return createDialogOf<qelResultSNRDlg>(instance, IDD_SNR_VIEW, parent, cell, modal, snrViewToolTips,
                                           tooltips, data) != 0;
}
