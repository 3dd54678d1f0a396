/*
 * Shows the live state of a simulation run or scan: a statistics list, a progress bar and electron
 * trajectories drawn in three projections. The worker's messages drive everything through
 * onSimulationMessage. A start sets the bar's range and builds the trajectory plots. Each time
 * slice adds pending progress steps, refreshes the throttled statistics and draws the newest
 * trajectory. The finish places the bar and enables the buttons again. The state is shared through
 * simulationThreadObject and quillonDialogObject, and prepareTrajectoryPlots must run before
 * drawTrajectory or showTrajectoryWindow draw anything, which trajectoryPlotsReady enforces. The
 * first list row is the only editable one: a click posts kStartValueEdit, and the end of the edit
 * writes the value into runControl_.
 */
#include "dialogs/qelResultSimulDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dialogs/QuillonMessages.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SettingsList.h"
#include "dialogs/SolidThreadResult.h"
#include "dialogs/resource.h"
#include "framework/qelPaint.h"
#include "viewlogic/RunControl.h"

namespace {

// Asks the view to start editing row 0's value, once the click that asked for it is handled.
constexpr UINT kStartValueEdit = WM_APP + 0x110;
// Unforced refreshes of the statistics happen at most ten times a second; a forced refresh ignores
// this.
constexpr double kStatisticsInterval_s = 0.1;
// Pending progress steps are flushed once at least 0.03 s have passed since the last flush, which
// is about thirty repaints a second.
constexpr double kProgressInterval_s = 0.03;

// The list's fill reads header texts up to the null entry; the value column built in onInitDialog
// ends with a null in the same way.
const char* const kHeaders[] = {"Result", "Value", nullptr};

using Row = SettingsRow<RunControl>;

// The setter truncates the edited double toward zero, so 2.9 electrons becomes 2; the row's
// closedRange carries the run control's minimum and maximum.
RowField<RunControl> slicedElectrons() {
    return {[](const RunControl& control) { return control.getElectronsPerTimeSlice(); },
            [](RunControl& control, double perSlice) {
                control.setElectronsPerTimeSlice(static_cast<int>(perSlice));
            }};
}

// The first row edits the run control's slice size. The statistics come from the run, the worker and
// the system at once, so they have no field: updateStatistics writes them.
// clang-format off
const Row kRows[qelResultSimulDlg::kRowCount] = {
    Row::integer("Electrons per time slice", "Simulated electrons per time slice", RowFormat::kSigned, closedRange(RunControl::kMinimumElectronsPerSlice, RunControl::kMaximumElectronsPerSlice), "electrons", slicedElectrons()).named("Electron number per run"),
    Row::header("Simulation"),
    Row::derived("Elapsed Time", "Simulation running time", RowFormat::kText, {}),
    Row::derived("Electron Number", "Total number of simulated electrons", RowFormat::kText, {}),
    Row::derived("Collision Number", "Total number of simulated collisions", RowFormat::kUnsigned, {}),
    Row::derived("Maximum Depth", "Maximum depth attained by an electron", RowFormat::kFifteenDigits, {}),
    Row::derived("Energy Deposited", "Total energy deposited in specimen", RowFormat::kFifteenDigits, {}),
    Row::derived("BSE yield", "Number of retrodiffused electrons", RowFormat::kFifteenDigits, {}),
    Row::header("3D"),
    Row::derived("Total Voxel Number", "Number of reserved 3D voxels", RowFormat::kSigned, {}),
    Row::header("Memory"),
    Row::derived("Memory Virtual", "Available virtual memory", RowFormat::kUnsigned, {}),
    Row::derived("Memory Physical", "Available physical memory", RowFormat::kUnsigned, {}),
    Row::derived("Memory Load Energy", "Reserved memory for energy computations", RowFormat::kUnsigned, {}),
    Row::derived("Memory Load 3D", "Reserved memory for 3D computations", RowFormat::kUnsigned, {}),
};
// clang-format on

const SettingsRowTexts& rowTexts() {
    // Built once, on the first call, from kRows; every later call returns the same texts.
    static const SettingsRowTexts texts = settingsRowTexts(kRows);
    return texts;
}

// What each button asks of the main window: its own commands, since the ids of this view's controls
// repeat among the main window's.
struct ButtonCommand {
    // A dialog control id; dialogProc compares it with the low word of WM_COMMAND's wParam.
    int control;
    int command;
};
// dialogProc scans this table in order and sends only the first matching command.
constexpr ButtonCommand kButtonCommands[] = {
    {IDC_STATUS_SPECIMEN, ID_SETTINGS_SPECIMEN}, {IDC_STATUS_MICROSCOPE, ID_SETTINGS_MICROSCOPE},
    {IDC_STATUS_MODEL, ID_SETTINGS_MODEL},       {IDC_STATUS_SIMULATION, ID_SETTINGS_SIMULATION},
    {IDC_STATUS_CONTINUE, ID_RUN_CONTINUE},      {IDC_STATUS_STOP, ID_RUN_STOP},
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The memory rows show the low 32 bits, as a "%lu" of a 32-bit long does.
unsigned long low32(double bytes) {
    // Zero, negative and NaN values all show as 0.
    if (!(bytes > 0.0)) return 0;
    // This bound equals 2^64, where the conversion to unsigned long long would overflow, so such
    // values show as 0xFFFFFFFF. Smaller values keep their low 32 bits: 5368709120 bytes (5 GiB)
    // shows as 1073741824.
    if (bytes >= 18446744073709551615.0) return static_cast<unsigned long>(0xFFFFFFFFu);
    return static_cast<unsigned long>(static_cast<std::uint32_t>(static_cast<unsigned long long>(bytes)));
}

// Same truncation for exact counts: 4294967296 shows as 0 and 4294967297 as 1.
unsigned long low32(unsigned long long bytes) {
    return static_cast<unsigned long>(static_cast<std::uint32_t>(bytes));
}

// Adds the voxels of every region and of each atom in it, in a long long so the sum cannot wrap,
// then caps it at the largest int32.
std::int32_t countVoxels(const SolidSimulation& simulation) {
    long long total = 0;
    const Specimen& specimen = simulation.specimen;
    for (int i = 0; i < specimen.getNumberOfRegions(); ++i) {
        const Region& region = specimen.getRegion(i);
        total += region.getVoxelSpace().getNumberOfVoxels();
        for (int a = 0; a < region.getNumberOfAtoms(); ++a)
            total += region.getAtom(a).getVoxelSpace().getNumberOfVoxels();
    }
    return static_cast<std::int32_t>(std::min<long long>(total, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Nearest grid index of value on an evenly spaced axis. With start 10, end 30 and count 5 the step
// is 5: value 22 gives 2.4 and so index 2, and 22.5 gives 2.5 and so index 3. Values off the axis
// give indices outside 0..count-1, clamped only to the int32 range. A single point, a zero span or
// a NaN value give 0.
std::int32_t getScanIndex(const stcScanAxis& axis, double value) {
    if (axis.count < 2 || axis.end == axis.start) return 0;
    const double step = (axis.end - axis.start) / (axis.count - 1);
    const double index = std::round((value - axis.start) / step);  // halves away from zero
    if (!std::isfinite(index)) return 0;
    if (index > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (index < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(index);
}

// Without a record, tooltips default to on; the list view wraps the IDC_STATUS_STATISTICS control.
qelResultSimulDlg::qelResultSimulDlg(HWND window, const stcDialogParm* record)
    : qelDialogTT(window, record),
      tooltipsOn(record != nullptr ? record->tooltips : 1),
      statisticsList(std::make_unique<qelListView>(window, IDC_STATUS_STATISTICS)) {}

// A trajectory window that is still open is closed together with this view.
qelResultSimulDlg::~qelResultSimulDlg() {
    if (trajectoryWindow != nullptr) trajectoryWindow->closeDialog(0);
}

// Fills every row with an empty value, one per row plus the terminating null, then writes the
// statistics. Stop starts disabled, and Continue is enabled only when a worker exists that can
// continue.
void qelResultSimulDlg::onInitDialog(HWND, UINT, WPARAM) {
    statisticsList->setEditable(0);
    statisticsList->setColors(kWhite, kBlue, kBlue);
    std::vector<const char*> empty(kRowCount, "");
    empty.push_back(nullptr);
    statisticsList->fill(kHeaders, rowTexts().labels.data(), empty.data());
    updateStatistics();
    HWND list = statisticsList->getWindow();
    if (tooltipsOn) SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
    activate(tooltipsOn);
    for (int id : {IDC_STATUS_SPECIMEN, IDC_STATUS_MICROSCOPE, IDC_STATUS_MODEL, IDC_STATUS_SIMULATION,
                   IDC_STATUS_STATISTICS})
        EnableWindow(getDlgItem(id), TRUE);
    EnableWindow(getDlgItem(IDC_STATUS_STOP), FALSE);
    EnableWindow(getDlgItem(IDC_STATUS_CONTINUE),
                 simulationThreadObject != nullptr && simulationThreadObject->canContinue());
}

// While running (on false) only Stop is enabled. When idle Stop is disabled, and Continue also
// needs a worker that can continue.
void qelResultSimulDlg::enableButtons(bool on) {
    for (int id : {IDC_STATUS_SPECIMEN, IDC_STATUS_MICROSCOPE, IDC_STATUS_MODEL, IDC_STATUS_SIMULATION,
                   IDC_STATUS_STATISTICS})
        EnableWindow(getDlgItem(id), on);
    EnableWindow(getDlgItem(IDC_STATUS_STOP), !on);
    EnableWindow(getDlgItem(IDC_STATUS_CONTINUE),
                 on && simulationThreadObject != nullptr && simulationThreadObject->canContinue());
}

// Zero slices leave the bar untouched. In a scan only the first run sets the range, and it covers
// the whole scan: 100 slices over 5 points give a range of 500, clamped to the int maximum. The
// step is 1, which is what stepProgress's PBM_STEPIT relies on.
void qelResultSimulDlg::setProgressRange(std::uint32_t slices) {
    if (slices == 0) return;
    long long range = slices;
    ScanProgress scan;
    if (readScanProgress(scan)) {
        if (!scan.atFirst) return;
        range *= scan.points;
    }
    HWND bar = getDlgItem(IDC_STATUS_PROGRESS);
    const int clamped = static_cast<int>(std::min<long long>(range, std::numeric_limits<int>::max()));
    SendMessageA(bar, PBM_SETRANGE32, 0, clamped);
    SendMessageA(bar, PBM_SETSTEP, 1, 0);
    SendMessageA(bar, PBM_SETPOS, 0, 0);
}

// In a scan only the last run places the bar, scaled by the point count: slice 100 of 5 points
// puts it at 500, the end of the range set at the first run. Earlier runs leave the bar where
// their steps took it.
void qelResultSimulDlg::setProgressPosition(std::uint32_t slices) {
    long long position = slices;
    ScanProgress scan;
    if (readScanProgress(scan)) {
        if (!scan.atLast) return;
        position *= scan.points;
    }
    const int clamped = static_cast<int>(std::min<long long>(position, std::numeric_limits<int>::max()));
    SendMessageA(getDlgItem(IDC_STATUS_PROGRESS), PBM_SETPOS, clamped, 0);
}

// One slice uses the preset step of 1, more use a delta, and zero does nothing.
void qelResultSimulDlg::stepProgress(std::uint32_t slices) {
    HWND bar = getDlgItem(IDC_STATUS_PROGRESS);
    if (slices == 1) {
        SendMessageA(bar, PBM_STEPIT, 0, 0);
    } else if (slices > 1) {
        const int delta = static_cast<int>(std::min<std::uint32_t>(slices, std::numeric_limits<int>::max()));
        SendMessageA(bar, PBM_DELTAPOS, static_cast<WPARAM>(delta), 0);
    }
}

// Statistics are refreshed unforced, so the 0.1 s throttle applies. The trajectory is drawn on
// every call, unthrottled.
void qelResultSimulDlg::onTimeSlices(std::uint32_t slices) {
    if (simulationThreadObject == nullptr) return;
    updateStatistics(false);
    // A repaint of the bar per slice would cost more than a slice of a thin specimen takes: the
    // steps are shown some thirty times a second, and the rest when the electrons are done.
    pendingProgressSteps_ += slices;
    const long long now = qelTimer::readCounter();
    // Elapsed counter ticks times seconds per tick gives the seconds since the last flush.
    if (static_cast<double>(now - lastProgressTime_) * qelTimer::getSecondsPerTick() >= kProgressInterval_s) {
        lastProgressTime_ = now;
        flushProgressSteps();
    }
    drawTrajectory();
}

void qelResultSimulDlg::flushProgressSteps() {
    stepProgress(pendingProgressSteps_);
    pendingProgressSteps_ = 0;
}

void qelResultSimulDlg::onSimulationMessage(UINT message) {
    SolidThreadResult* worker = simulationThreadObject;
    if (worker == nullptr) return;
    switch (message) {
        case kSimulationStarted:
            // Steps still pending from an earlier run are dropped so they are not added to the new
            // range.
            pendingProgressSteps_ = 0;
            setProgressRange(static_cast<std::uint32_t>(worker->timeSlices));
            prepareTrajectoryPlots();
            enableButtons(false);
            updateStatistics();
            break;
        case kSimulationContinued:
            pendingProgressSteps_ = 0;
            // Puts the bar at the slices already done; in a scan this happens only at its last
            // run, by setProgressPosition's rule.
            setProgressPosition(worker->getCompletedSlices());
            enableButtons(false);
            break;
        case kSimulationTimeSlice:
            onTimeSlices(1);
            break;
        case kSimulationComputing: {
            // Flushes the steps still pending, so the bar shows every slice before Stop may be
            // disabled.
            flushProgressSteps();
            // The run is past its electrons. A scan's next run starts when this one has finished, so
            // until its last run Stop still ends the scan, also between two runs.
            ScanProgress scan;
            // Stop is disabled for a single run, for a stopped scan and at a scan's last run.
            if (!readScanProgress(scan) || scan.stopped || scan.atLast)
                EnableWindow(getDlgItem(IDC_STATUS_STOP), FALSE);
            break;
        }
        case kSimulationFinished: {
            pendingProgressSteps_ = 0;
            updateStatistics();
            // A stopped run shows the share of its request that it simulated; a stopped scan the share
            // of its runs' slices that the bar has stepped through.
            ScanProgress scan;
            const bool scanning = readScanProgress(scan);
            // Four cases. A running scan, or a single run that ran to the end, fills the bar (a
            // scan only at its last run). A single run stopped after 50 of 200 slices shows 50 of
            // 200. A stopped scan leaves the bar as stepped.
            if (scanning ? !scan.stopped : !worker->stoppedShort())
                setProgressPosition(static_cast<std::uint32_t>(worker->timeSlices));
            else if (!scanning)
                setProgressPosition(worker->getCompletedSlices());
            // Re-enables the hold item that prepareTrajectoryPlots greyed for the run.
            if (worker->simulation.trajectoryPointBuffer.isEnabled() && quillonDialogObject != nullptr)
                EnableMenuItem(GetMenu(quillonDialogObject->getWindow()), kHoldTrajectories,
                               MF_BYCOMMAND | MF_ENABLED);
            enableButtons(true);
            break;
        }
        default:
            break;
    }
}

// Must be called only with a worker present; onSimulationMessage checks this. The extent is the
// largest of each region's smallest side: regions of 100×200×50 Å and 300×300×80 Å give 80 Å.
// Without regions, or with a non-finite result, it is 1 Å.
void qelResultSimulDlg::prepareTrajectoryPlots() {
    const SolidSimulation& simulation = simulationThreadObject->simulation;
    const TrajectoryPointBuffer& buffer = simulation.trajectoryPointBuffer;
    if (!buffer.isEnabled()) return;
    if (quillonDialogObject != nullptr)
        EnableMenuItem(GetMenu(quillonDialogObject->getWindow()), kHoldTrajectories,
                       MF_BYCOMMAND | MF_GRAYED);
    // Wide enough for the thinnest side of the largest region.
    double extent = 0.0;
    for (int r = 0; r < simulation.specimen.getNumberOfRegions(); ++r) {
        const double* extents = simulation.specimen.getRegion(r).getExtents_A();
        extent = std::max(extent, std::min({extents[0], extents[1], extents[2]}));
    }
    trajectoryExtent_A = std::isfinite(extent) && extent > 0.0 ? extent : 1.0;
    // At least one point is kept, so the capacity is never zero.
    trajectoryPoints.resize(std::max(buffer.getCapacityHint(), 1));
    trajectoryPoints.setLength(0);
    for (int p = 0; p < kProjections; ++p) {
        // Reserving to the point capacity lets drawTrajectory resize these vectors without
        // reallocating, up to that count.
        projectedPoints[p].reserve(static_cast<size_t>(trajectoryPoints.capacity()));
        // The axis labels are the second coordinate in nanometres.
        const double extent_nm = trajectoryExtent_A / 10.0;
        // The plot's labels run from +extent_nm to -extent_nm; 80 Å gives 8 nm.
        trajectoryPlots[p] = std::make_unique<qelPlot>(window_, &trajectoryBitmaps[p], plotSettings[0],
                                                       plotSettings[1], extent_nm, -extent_nm, 0, 0, 1);
        if (!trajectoryPlots[p]->initialize(window_, &trajectoryBitmaps[p], plotSettings[0], plotSettings[1],
                                            kTrajectoryPlotSize, kTrajectoryPlotSize)) {
            // A failed initialisation leaves the flag at 0, so nothing is drawn or shown, even for
            // the projections already built.
            trajectoryPlotsReady = 0;
            return;
        }
        clearTrajectoryPlot(p);
    }
    trajectoryPlotsReady = 1;
}

void qelResultSimulDlg::clearTrajectoryPlot(int projection) {
    // Erases to the background and redraws the Y axis in grey; the plot must exist.
    trajectoryBitmaps[projection].erase(kTrajectoryBackground);
    trajectoryPlots[projection]->drawAxisY(RGB(127, 127, 127), 1);
}

// Draws nothing when the buffer cannot be taken for display.
void qelResultSimulDlg::drawTrajectory() {
    if (!trajectoryPlotsReady) return;
    TrajectoryPointBuffer& buffer = simulationThreadObject->simulation.trajectoryPointBuffer;
    if (!buffer.takeForDisplay()) return;
    // The points are the display's until it hands the buffer back.
    const stcVec<stcPoint>& recorded = buffer.getPoints();
    const int count = recorded.length();
    if (count > trajectoryPoints.capacity()) trajectoryPoints.resize(count);
    trajectoryPoints.setLength(count);
    // The points are copied out so the buffer can be handed back at once, before any drawing.
    for (int i = 0; i < count; ++i) trajectoryPoints[i] = recorded[i];
    buffer.releaseForDisplay();
    if (count == 0) return;

    // A trajectory whose last point has negative z is drawn red, any other blue.
    const bool endedAboveSurface = trajectoryPoints[count - 1].z < 0.0;
    const COLORREF colour = endedAboveSurface ? RGB(255, 0, 0) : RGB(0, 0, 255);
    for (int p = 0; p < kProjections; ++p) {
        qelPlot& plot = *trajectoryPlots[p];
        // Maps -extent..+extent onto the plot: a width of 400 px with 80 Å gives 2.5 px/Å, so x =
        // -80 falls at the margin and x = 0 at margin + 200.
        const double scaleX = plot.getPlotWidth() / (2.0 * trajectoryExtent_A);
        const double scaleY = plot.getPlotHeight() / (2.0 * trajectoryExtent_A);
        std::vector<POINT>& points = projectedPoints[p];
        points.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const stcPoint& point = trajectoryPoints[i];
            // XY, XZ, YZ: the first coordinate across, the second down.
            const double across = p == 2 ? point.y : point.x;
            // Projection 0 takes (x, y), 1 takes (x, z) and 2 takes (y, z).
            const double down = p == 0 ? point.y : point.z;
            points[static_cast<size_t>(i)] = POINT{
                plot.getMarginX() + static_cast<LONG>(std::round((across + trajectoryExtent_A) * scaleX)),
                plot.getMarginY() + static_cast<LONG>(std::round((down + trajectoryExtent_A) * scaleY))};
        }
        // Without hold, each plot shows only the latest trajectory.
        if (!holdTrajectories) clearTrajectoryPlot(p);
        plot.setLine(1, colour, 1);
        plot.drawCurve(points, colour, 1);
    }
    showTrajectoryWindow();
}

void qelResultSimulDlg::showTrajectoryWindow() {
    // A display index outside 0..2, such as -1 after a second click on the same projection, closes
    // the window.
    if (trajectoryDisplay < 0 || trajectoryDisplay >= kProjections) {
        if (trajectoryWindow != nullptr) trajectoryWindow->closeDialog(0);
        return;
    }
    if (!trajectoryPlotsReady) return;
    static const char* const kNames[kProjections] = {"XY", "XZ", "YZ"};
    const SolidThreadResult* worker = simulationThreadObject;
    char title[128];
    // The title names the projection and the electron count; with no worker the count shows as 0.
    std::snprintf(title, sizeof title, "%s Electron Trajectories Display - Number of Electrons %d",
                  kNames[trajectoryDisplay],
                  worker != nullptr ? static_cast<int>(worker->simulation.getSimulatedElectronCount()) : 0);
    showBitmapWindow(GetModuleHandleA(nullptr), window_, &trajectoryWindow,
                     &trajectoryBitmaps[trajectoryDisplay], title, &trajectoryPlacement, 0, 0.0f, 0.0f,
                     false);
}

void qelResultSimulDlg::updateStatistics(bool force) {
    const long long now = qelTimer::readCounter();
    // Unforced calls within 0.1 s of the last refresh write nothing and keep the old time.
    if (!force && static_cast<double>(now - lastStatisticsTime_) * qelTimer::getSecondsPerTick() <
                      kStatisticsInterval_s)
        return;
    lastStatisticsTime_ = now;

    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);

    // These defaults are what the list shows when there is no worker.
    char elapsed[128] = "00:00:00";
    char electrons[128] = "0";
    std::uint64_t collisions = 0;
    double maximumDepth = 0.0;
    double deposited = 0.0;
    double yield = 0.0;
    std::int32_t voxels = 0;
    double loadEnergy = 0.0;
    double load3d = 0.0;

    SolidThreadResult* worker = simulationThreadObject;
    if (worker != nullptr) {
        const SolidSimulation& simulation = worker->simulation;
        // Before the first run the count is not a run's: nothing has been simulated.
        const std::uint32_t n = worker->everStarted ? simulation.getSimulatedElectronCount() : 0u;
        std::snprintf(electrons, sizeof electrons, "%lu", static_cast<unsigned long>(n));
        ScanProgress scan;
        if (!worker->everStarted) {
            // Before the first run there is no running time to show.
        } else if (readScanProgress(scan)) {
            char runTime[32] = "";
            worker->formatElapsedTime(nullptr, runTime);
            if (scanStartPending) {
                scanStartPending = 0;
                scanStartTime = worker->getStartValue();
            }
            char scanTime[32] = "";
            formatTime(
                static_cast<double>(qelTimer::readCounter() - scanStartTime) * qelTimer::getSecondsPerTick(),
                scanTime);
            std::snprintf(elapsed, sizeof elapsed, "%s   %s", runTime, scanTime);
            // The scan's own electron text follows the run's count.
            if (!scan.electronText.empty()) {
                std::snprintf(electrons, sizeof electrons, "%lu%s", static_cast<unsigned long>(n),
                              scan.electronText.c_str());
            }
        } else {
            worker->formatElapsedTime(nullptr, elapsed);
        }
        // Without a run of these settings the results, and the voxel maps a read left allocated, are an
        // earlier set's, or none.
        if (worker->everStarted) {
            collisions = simulation.electronResults.collisionCount;
            maximumDepth = simulation.electronResults.maximumPositionZ_A;
            deposited = simulation.specimen.getAbsorbedEnergy_keV();
            voxels = countVoxels(simulation);
        }
        // Before the first electron there is no yield to speak of: 0.
        yield = n > 0 ? static_cast<double>(simulation.electronResults.backscatteredCount) / n : 0.0;
        // The memory loads are computed even before any run, with a voxel count of 0.
        loadEnergy = simulation.computeMemoryLoadEnergy(voxels);
        load3d = simulation.computeMemoryLoad3D(voxels);
    }

    qelListView& list = *statisticsList;
    // A list with fewer than two columns has no value column, so nothing is written.
    if (list.getColumnCount() < 2) return;
    const int perSlice = runControl_ != nullptr ? runControl_->getElectronsPerTimeSlice()
                                                : RunControl::kDefaultElectronsPerSlice;
    // Row 0 is left alone while it is being edited, so the refresh does not overwrite the text
    // being typed.
    if (!editingCell) list.setCellValue(kRowElectronsPerSlice, 1, kCellInt, &perSlice);
    list.setCellText(kRowElapsedTime, 1, elapsed);
    list.setCellText(kRowElectronNumber, 1, electrons);
    list.setCellText(kRowCollisions, 1, std::to_string(collisions).c_str());
    list.setCellDouble(kRowMaximumDepth, 1, maximumDepth);
    list.setCellDouble(kRowEnergyDeposited, 1, deposited);
    list.setCellDouble(kRowBseYield, 1, yield);
    list.setCellValue(kRowTotalVoxels, 1, kCellInt, &voxels);
    const unsigned long virtualBytes = low32(static_cast<unsigned long long>(memory.ullAvailVirtual));
    const unsigned long physicalBytes = low32(static_cast<unsigned long long>(memory.ullAvailPhys));
    const unsigned long energyBytes = low32(loadEnergy);
    const unsigned long voxelBytes = low32(load3d);
    list.setCellValue(kRowMemoryVirtual, 1, kCellUnsignedLong, &virtualBytes);
    list.setCellValue(kRowMemoryPhysical, 1, kCellUnsignedLong, &physicalBytes);
    list.setCellValue(kRowMemoryLoadEnergy, 1, kCellUnsignedLong, &energyBytes);
    list.setCellValue(kRowMemoryLoad3d, 1, kCellUnsignedLong, &voxelBytes);
}

// Marks row 0's value column as the editing cell, focuses the list and opens the editor.
void qelResultSimulDlg::startValueEdit() {
    HWND list = statisticsList->getWindow();
    statisticsList->setEditingCell(kRowElectronsPerSlice, 1);
    SetFocus(list);
    statisticsList->editCell(kRowElectronsPerSlice);
}

INT_PTR qelResultSimulDlg::onCustomDraw(NMLVCUSTOMDRAW* draw) {
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    // Rows outside the table are drawn as derived, read-only rows.
    return drawSettingsCell(
        draw, row >= 0 && row < kRowCount ? rowTexts().kinds[static_cast<size_t>(row)] : RowKind::kDerived);
}

INT_PTR qelResultSimulDlg::onNotify(const NMHDR* header) {
    qelListView& list = *statisticsList;
    // The list handles the notification first; the cases below may replace its result.
    INT_PTR result = list.onNotify(header);
    switch (header->code) {
        case LVN_BEGINLABELEDITA: {
            const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
            // Only row 0 may be edited; returning 1 cancels an edit on any other row. editingCell
            // stops updateStatistics from overwriting the value.
            if (result == 0 && info->item.iItem == kRowElectronsPerSlice) {
                editingCell = 1;
            } else {
                result = 1;
            }
            break;
        }
        case LVN_ENDLABELEDITA: {
            const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
            // A null text means the edit was cancelled; otherwise the typed value goes into the
            // run control through row 0's field.
            if (info->item.pszText != nullptr && list.getEditingRow() == kRowElectronsPerSlice &&
                runControl_ != nullptr) {
                readRowValue(list, kRowElectronsPerSlice, kRows[kRowElectronsPerSlice], *runControl_);
            }
            editingCell = 0;
            break;
        }
        case NM_CLICK: {
            const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
            // Only a click on row 0's value column starts an edit.
            if (activate->iItem == kRowElectronsPerSlice && activate->iSubItem == 1)
                PostMessageA(window_, kStartValueEdit, 0, 0);
            break;
        }
        case LVN_GETINFOTIPA: {
            auto* tip = reinterpret_cast<NMLVGETINFOTIPA*>(const_cast<NMHDR*>(header));
            const int row = tip->iItem;
            // The tooltip is truncated to the buffer the list provides; rows outside the table get
            // an empty tip.
            if (tip->pszText != nullptr && tip->cchTextMax > 0) {
                const char* text = row >= 0 && row < kRowCount ? kRows[row].tooltip : nullptr;
                std::snprintf(tip->pszText, static_cast<size_t>(tip->cchTextMax), "%s",
                              text != nullptr ? text : "");
            }
            break;
        }
        case NM_CUSTOMDRAW:
            result = onCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(header)));
            break;
        default:
            break;
    }
    return setDialogNotifyResult(window_, header, result);
}

// Without the main window there is no menu, and the check marks are skipped.
void qelResultSimulDlg::onCommand(int id) {
    HMENU menu = quillonDialogObject != nullptr ? GetMenu(quillonDialogObject->getWindow()) : nullptr;
    switch (id) {
        case kShowTrajectoriesXY:
        case kShowTrajectoriesXZ:
        case kShowTrajectoriesYZ: {
            // The projection ids are two apart: XY gives 0, XZ 1 and YZ 2. Choosing the shown
            // projection again sets -1, which closes the window.
            const int projection = (id - kShowTrajectoriesXY) / 2;
            trajectoryDisplay = trajectoryDisplay == projection ? -1 : projection;
            if (menu != nullptr) {
                for (int other : {kShowTrajectoriesXY, kShowTrajectoriesXZ, kShowTrajectoriesYZ}) {
                    // Only the shown projection is checked; with -1 all three are unchecked.
                    const bool checked = (other - kShowTrajectoriesXY) / 2 == trajectoryDisplay;
                    CheckMenuItem(menu, static_cast<UINT>(other),
                                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
                }
            }
            showTrajectoryWindow();
            break;
        }
        case kHoldTrajectories:
            // Hold keeps earlier trajectories on the plots; drawTrajectory clears them only when
            // hold is off.
            holdTrajectories = holdTrajectories ? 0 : 1;
            if (menu != nullptr)
                CheckMenuItem(menu, kHoldTrajectories,
                              MF_BYCOMMAND | (holdTrajectories ? MF_CHECKED : MF_UNCHECKED));
            break;
        default:
            break;
    }
}

INT_PTR qelResultSimulDlg::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // IDOK never reaches the base procedure and always returns 0.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) return 0;
    const BaseResult base = baseDialogProc(window, message, wParam, lParam);
    if (base.closed) return base.result;
    switch (message) {
        case WM_COMMAND: {
            // Only button clicks are mapped; each is sent to the main window as its own command.
            if (HIWORD(wParam) != BN_CLICKED) break;
            for (const ButtonCommand& button : kButtonCommands) {
                if (button.control == LOWORD(wParam)) {
                    sendCommandToParent(window_, button.command);
                    break;
                }
            }
            break;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Only the statistics list's notifications are handled; onNotify sets the dialog
            // result itself.
            if (header->idFrom == static_cast<UINT_PTR>(IDC_STATUS_STATISTICS)) return onNotify(header);
            break;
        }
        case kStartValueEdit:
            startValueEdit();
            break;
        default:
            break;
    }
    return base.result;
}

HBRUSH qelResultSimulDlg::onCtlColor(HWND, HDC context, UINT message) {
    // The dialog and static controls get a light grey background with transparent text; all other
    // controls use the default colours.
    if (message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) {
        SetBkMode(context, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    }
    return nullptr;
}

void qelResultSimulDlg::onPaint() {
    // Draws sunken frames around the progress bar and the statistics list.
    qelPaint paint(window_, true, kWhite, kBlack);
    paint.drawSunkenFrame(IDC_STATUS_PROGRESS);
    paint.drawSunkenFrame(IDC_STATUS_STATISTICS);
}

bool createResultSimulDlg(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                          SolidSimulation* simulation) {
    // Returns true when createDialogOf reports a nonzero result; the simulation is passed on to
    // it.
    return createDialogOf<qelResultSimulDlg>(instance, IDD_STATUS_VIEW, parent, cell, modal, nullptr,
                                             tooltips, simulation) != 0;
}
