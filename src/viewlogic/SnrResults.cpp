/*
 * Computes and keeps the signal-to-noise results of an energy scan. beginScan sizes one ratio
 * matrix per enabled entry, opens their map files and puts the beam at the first grid energy. Each
 * advanceScan then takes a finished run: it writes the run's spectra to the map files and fills
 * the ratio row at the grid index nearest the beam energy through computeRows,
 * getPeakAndBackground and computeRow. It then sets the next energy or ends the scan. scanned_ is
 * copied from next_ at the start, so a later prepare does not disturb a running scan; lifecycle_
 * decides whether a finished run is taken.
 */
#include "viewlogic/SnrResults.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/MapFileHeader.h"
#include "geometry/SpectrumInterpolation.h"
#include "results/Specimen.h"
#include "simulation/SolidSimulation.h"

namespace {

// Values of the modes 20 and above smaller than this are dropped.
constexpr double kSmallestValue = 1e-20;
// The continuum's window values per channel width, as the peaks are counted.
constexpr double kContinuumScale = 511.0;

// The loop zeroes every value whatever resize kept, so a vector reused across entries holds
// nothing of an earlier one.
void zeroed(stcVec<>& v, int n) {
    v.resize(n, true, 0.0);
    for (int k = 0; k < v.length(); ++k) v[k] = 0.0;
}

// out[k] += source[k] over the channels both hold.
void addInto(stcVec<>& out, const stcVec<>& source) {
    // Channels past the shorter vector stay as they are: a lower-energy run's shorter spectrum
    // leaves the upper channels of out at 0.
    const int n = std::min(out.length(), source.length());
    for (int k = 0; k < n; ++k) out[k] += source[k];
}

// Negative values are below the threshold too, so they also become 0.
void dropSmall(stcVec<>& v) {
    for (int k = 0; k < v.length(); ++k)
        if (v[k] < kSmallestValue) v[k] = 0.0;
}

// The modes whose background under a peak is kept as it was before dropSmall, as
// SnrScanSettings::mode describes.
bool takesBackgroundUnderPeaks(int mode) {
    return mode == 10 || mode == 30 || mode == 110;
}

}  // namespace

// The files of an unfinished scan are dropped uncommitted rather than committed.
SnrResults::~SnrResults() {
    abandonMapFiles();
}

// Reset without commit, unlike commitMapFiles.
void SnrResults::abandonMapFiles() {
    for (SnrEntry& entry : elements_) entry.mapFile.reset();
    specimen_.mapFile.reset();
}

// Index getElementCount() reaches the specimen entry through getEntry. Each file is reset after
// its commit, so a second call commits nothing.
void SnrResults::commitMapFiles() {
    OutputFailureRecorder failures;
    for (int i = 0; i <= getElementCount(); ++i) {
        SnrEntry& entry = getEntry(i);
        if (entry.mapFile != nullptr) entry.mapFile->commit();
        entry.mapFile.reset();
    }
    noteMapFileFailures(failures);
}

// The status is replaced only while it is still success, so the first failure of a scan is the one
// kept.
void SnrResults::noteMapFileFailures(const OutputFailureRecorder& failures) {
    if (mapFileStatus_.ok()) mapFileStatus_ = failures.status("file");
}

// Each group is moved into the ElementAtoms base of a new entry, which keeps its default enabled
// flag and no map file; the specimen's matrix is emptied.
void SnrResults::setupElements(const Specimen& specimen) {
    abandonMapFiles();
    elements_.clear();
    for (ElementAtoms& group : groupAtomsByElement(specimen)) {
        elements_.emplace_back();
        static_cast<ElementAtoms&>(elements_.back()) = std::move(group);
    }
    specimen_.name = "Specimen";
    specimen_.enabled = true;
    specimen_.snr = stcMtxQD();
}

// A negative index, or one at or past the element count, gives the specimen entry.
const SnrEntry& SnrResults::getEntry(int i) const {
    return i >= 0 && i < getElementCount() ? elements_[static_cast<size_t>(i)] : specimen_;
}

SnrEntry& SnrResults::getEntry(int i) {
    return i >= 0 && i < getElementCount() ? elements_[static_cast<size_t>(i)] : specimen_;
}

std::string SnrResults::getEntryName(int i) const {
    return i >= 0 && i < getElementCount() ? elements_[static_cast<size_t>(i)].name : "* Specimen";
}

// E.g. start 1, end 20, count 100: index 99 gives 1 + 99 * 19 / 99 = 20, the end exactly.
double SnrResults::getGridEnergy(double start, double end, int count, int index) {
    if (count < 2) return start;
    return start + index * (end - start) / (count - 1);
}

// E.g. peak {4, 0, 2} and background {4, 1, 0} give {2, 0, -1}; the largest is 2, so the -1
// becomes 2 + 2/256 = 2.0078125. When every entry is -1, the largest is -1 and they all become 0.
void SnrResults::computeRow(const double* peak, const double* background, int channels, double* out) {
    double largest = 0.0;
    bool first = true;
    for (int k = 0; k < channels; ++k) {
        if (peak[k] == 0.0) {
            out[k] = 0.0;
        } else if (background[k] == 0.0) {
            out[k] = -1.0;
        } else {
            out[k] = peak[k] / std::sqrt(background[k]);
        }
        if (first || out[k] > largest) largest = out[k];
        first = false;
    }
    // A row with no channel that has both a peak and a background keeps no positive ratio to stand in
    // for the missing ones: a negative entry would make the row unprintable as an image.
    const double standIn = largest > 0.0 ? largest + largest / 256.0 : 0.0;
    for (int k = 0; k < channels; ++k)
        if (out[k] < 0.0) out[k] = standIn;
}

// A copy of the parameters is used, so the simulation's own maximum energy is not changed; the
// highest grid energy gives the longest run.
int SnrResults::getRunChannelCount(const SolidSimulation& simulation, const SnrScanSettings& grid) {
    SimulationParameters highest = simulation.simulationParameters;
    highest.setMaximumEnergy_keV(std::max(grid.startEnergy_keV, grid.endEnergy_keV));
    return highest.getNumberChannels();
}

// E.g. a 10 keV window over 0.02 keV bins gives 500 columns. A bin that is zero, negative or NaN
// gives 0, and beginScan then refuses the scan.
int SnrResults::getChannelCount(const SolidSimulation& simulation, const SnrScanSettings& grid) {
    if (grid.mode <= 10) return getRunChannelCount(simulation, grid);
    const double bin = simulation.lineWindows.getBackgroundBinSize_keV();
    if (!(bin > 0.0)) return 0;
    return static_cast<int>(simulation.lineWindows.getSpectraWindowSize_keV() / bin);
}

// E.g. start 1, end 20, count 100 and a beam at 5 keV: (5 - 1) / 0.1919... = 20.84 rounds to 21.
// The clamp keeps energies off the grid within 0..count-1; equal ends or a single point give 0.
int SnrResults::getEnergyIndex(const SnrScanSettings& grid, double energy_keV) {
    if (grid.energyCount < 2 || grid.endEnergy_keV == grid.startEnergy_keV) return 0;
    const double step = (grid.endEnergy_keV - grid.startEnergy_keV) / (grid.energyCount - 1);
    const double index = std::round((energy_keV - grid.startEnergy_keV) / step);
    return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(grid.energyCount - 1)));
}

// The matrices are sized before the map files, scanned_ or the simulation change, so a refusal
// leaves those untouched.
bool SnrResults::beginScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    const SnrScanSettings& settings = next_;
    const int channels = getChannelCount(simulation, settings);
    if (settings.energyCount < 1 || channels < 1) return false;
    for (int i = 0; i <= getElementCount(); ++i) {
        SnrEntry& entry = getEntry(i);
        if (!entry.enabled) continue;
        if (!entry.snr.create(settings.energyCount, channels, false)) return false;
        entry.snr.fill(0.0);
    }
    abandonMapFiles();
    scanned_ = settings;
    const std::string base = simulation.simulationParameters.getBaseFilename();
    // Records take the channel count of the highest energy, so every run writes the same length;
    // the record length is at least 1.
    mapChannels_ = std::max(getRunChannelCount(simulation, settings), 1);
    mapFileStatus_ = FileStatus::success();
    OutputFailureRecorder failures;
    for (int i = 0; i <= getElementCount(); ++i) {
        SnrEntry& entry = getEntry(i);
        if (!entry.enabled) continue;
        // A file that cannot be made leaves its entry without one; the ratios are kept all the same.
        auto file = std::make_unique<OutputFile>();
        // An entry keeps its file only when both the open and the header succeed: energyCount
        // records of mapChannels_ values are announced.
        if (file->open(base + "_" + entry.symbol + "_SNR_.map",
                       "SNR map file is: ", "SnrResults::beginScan") &&
            writeMapFileHeader(*file, settings.energyCount, mapChannels_, settings.energyCount, 1, "wb"))
            entry.mapFile = std::move(file);
    }
    noteMapFileFailures(failures);
    currentIndex_ = 0;
    // The run settings, the beam energy among them, are saved before switchOff and the beam change
    // below, so the end of the scan can give them back.
    lifecycle_.begin(simulation, SavedRunSettings::kBeamEnergy, computeEdsSpectra);
    SavedRunSettings::switchOff(simulation, computeEdsSpectra,
                                settings.spectraKind != SnrScanSettings::kFullSpectra);
    // Modes 100 and above read the line windows' counts, so those are switched on and marked for
    // recounting.
    if (settings.mode >= 100) {
        simulation.snrEnabled = true;
        simulation.lineWindowsStale = true;
    }
    simulation.microscope.incidentEnergy_keV = settings.startEnergy_keV;
    return true;
}

// While the scan runs, the index is that of the beam energy, i.e. the run in flight. Once it has
// ended, it is the last run taken. E.g. index 0 of 100 gives "   (1/100)".
bool SnrResults::getProgress(const SolidSimulation& simulation, ScanProgress& progress) const {
    if (!lifecycle_.isRunning()) return false;
    const int index = lifecycle_.isEnded()
                          ? currentIndex_
                          : getEnergyIndex(scanned_, simulation.microscope.incidentEnergy_keV);
    progress.atFirst = index == 0;
    progress.atLast = index >= scanned_.energyCount - 1;
    progress.points = std::max(scanned_.energyCount, 1);
    char text[64];
    std::snprintf(text, sizeof text, "   (%d/%d)", index + 1, scanned_.energyCount);
    progress.electronText = text;
    return true;
}

// After a Stop, takesRun refuses the run, so no row or record is written for it. The index comes
// from the beam energy rather than a counter, and the map record is written before the ratio rows.
ScanStep SnrResults::advanceScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    if (!lifecycle_.takesRun(simulation, computeEdsSpectra)) return ScanStep::kAlreadyEnded;
    const int index = getEnergyIndex(scanned_, simulation.microscope.incidentEnergy_keV);
    currentIndex_ = index;
    writeMapSpectra(simulation);
    computeRows(simulation, index);
    // The last grid point commits the files and gives the settings back through endScan; otherwise
    // the beam moves to the next grid point.
    if (index >= scanned_.energyCount - 1) {
        endScan(simulation, computeEdsSpectra);
        return ScanStep::kComplete;
    }
    simulation.microscope.incidentEnergy_keV =
        getGridEnergy(scanned_.startEnergy_keV, scanned_.endEnergy_keV, scanned_.energyCount, index + 1);
    return ScanStep::kNextRun;
}

// Commits only when lifecycle_.stop() returns true. The settings come back later, when advanceScan
// sees the run in flight end.
void SnrResults::stopScan() {
    if (lifecycle_.stop()) commitMapFiles();
}

// Does nothing once the lifecycle has stopped running, so a call after a completed scan changes
// nothing.
void SnrResults::endScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) {
    if (!lifecycle_.isRunning()) return;
    commitMapFiles();
    lifecycle_.end(simulation, computeEdsSpectra);
}

// Only entries that still hold a file are written; a failed file is committed and dropped, so the
// runs after it skip that entry.
void SnrResults::writeMapSpectra(const SolidSimulation& simulation) {
    stcVec<> spectrum;
    const int runChannels = mapChannels_;
    OutputFailureRecorder failures;
    for (int i = 0; i <= getElementCount(); ++i) {
        SnrEntry& entry = getEntry(i);
        if (entry.mapFile == nullptr) continue;
        getMapSpectrum(simulation, i, spectrum);
        // Every record has the length the header announced.
        spectrum.resize(runChannels, false);
        entry.mapFile->write(reinterpret_cast<const char*>(spectrum.data()),
                             static_cast<std::streamsize>(sizeof(double) * static_cast<size_t>(runChannels)));
        if (!entry.mapFile->good()) {
            // The commit reports the file and the cause, and leaves an earlier file of its name.
            entry.mapFile->commit();
            entry.mapFile.reset();
        }
    }
    noteMapFileFailures(failures);
}

// Sized at the larger of the record length and this run's channels, so no value of the run's
// spectrum is cut before writeMapSpectra resizes it.
void SnrResults::getMapSpectrum(const SolidSimulation& simulation, int entry, stcVec<>& out) const {
    zeroed(out, std::max(mapChannels_, simulation.simulationParameters.getNumberChannels()));
    const Specimen& specimen = simulation.specimen;
    if (entry >= 0 && entry < getElementCount()) {
        // Atoms not found in this run's specimen add nothing.
        for (const SnrEntry::AtomSlot& slot : getElement(entry).atoms)
            if (const Atom* atom = ElementAtoms::findAtom(specimen, slot))
                addInto(out, atom->getXrayResults().getDetectedBroadenedLineSpectrum());
        return;
    }
    if (scanned_.spectraKind == SnrScanSettings::kEdsSpectra) {
        addInto(out, specimen.getSimulatedSpectra().getTotalSpectrum());
    } else {
        addInto(out, specimen.getSpectrum(Specimen::kTotalDetected));
    }
}

// Modes 0 and 10 average the atoms' broadened line spectra. The other modes add a broadened peak
// for each line whose shell the atom has and whose energy is positive, at a width of window over
// channels: e.g. 10 keV over 500 channels gives 0.02 keV.
void SnrResults::getElementPeak(const SolidSimulation& simulation, const SnrEntry& entry, int channels,
                                stcVec<>& peak) const {
    zeroed(peak, channels);
    const Specimen& specimen = simulation.specimen;
    int atoms = 0;
    const double width = simulation.lineWindows.getSpectraWindowSize_keV() / std::max(channels, 1);
    const XRayDetector& detector = simulation.microscope.detector;
    stcVec<> unusedBackground(channels);
    for (const SnrEntry::AtomSlot& slot : entry.atoms) {
        const Atom* found = ElementAtoms::findAtom(specimen, slot);
        if (found == nullptr) continue;
        const Atom& atom = *found;
        const AtomXrayResults& xray = atom.getXrayResults();
        ++atoms;
        if (scanned_.mode <= 10) {
            addInto(peak, xray.getDetectedBroadenedLineSpectrum());
            continue;
        }
        const stcVec<>& detected = xray.getEmittedDetectedIntensities();
        const unsigned Z = static_cast<unsigned>(atom.getAtomicNumber());
        for (int line = 0; line < kNumberOfXrayLines && line < detected.length(); ++line) {
            if (!xray.hasShell(Atom::getShellGroup(line))) continue;
            const double E = getXrayLineEnergy_keV(Z, toXrayLine(line));
            if (!(E > 0.0)) continue;
            // Ka1 and La go through the call that also builds a background, which is discarded
            // here.
            if (line == kLineKa1 || line == kLineLa) {
                double backgroundSum = 0.0;
                detector.addBroadenedPeakWithBackground(peak, unusedBackground, E, detected[line],
                                                        backgroundSum, width);
            } else {
                detector.addBroadenedPeak(peak, E, detected[line], width);
            }
        }
    }
    // Only modes 0 and 10 divide by the atoms found; the other modes keep the sum and drop values
    // below 1e-20.
    if (scanned_.mode <= 10) {
        if (atoms > 0) peak.divide(static_cast<double>(atoms));
    } else {
        dropSmall(peak);
    }
}

// Modes 0 and 10 take the specimen's detected continuum. Modes 20 up to 99 sum the regions'
// emitted continuum at the window centres and interpolate it to channel centres width*(k+0.5),
// scaled by width/511. Modes 100 and above take the line window counts.
void SnrResults::getBackground(const SolidSimulation& simulation, const SnrEntry* entry, int channels,
                               stcVec<>& background) const {
    zeroed(background, channels);
    const Specimen& specimen = simulation.specimen;
    if (scanned_.mode <= 10) {
        addInto(background, specimen.getSpectrum(Specimen::kContinuumDetected));
        return;
    }
    if (scanned_.mode < 100) {
        const double width = simulation.lineWindows.getSpectraWindowSize_keV() / std::max(channels, 1);
        stcVec<> emitted(simulation.windowCentres.length());
        for (int r = 0; r < specimen.getNumberOfRegions(); ++r)
            addInto(emitted, specimen.getRegion(r).getSpectrum(Region::kEmittedContinuumDetected));
        stcVec<> centres(channels);
        for (int k = 0; k < channels; ++k) centres[k] = width * (k + 0.5);
        if (emitted.length() > 0)
            interpolateSpectrum(simulation.simulationParameters.spectraInterpolationType, emitted,
                                simulation.windowCentres, background, centres);
        for (int k = 0; k < background.length(); ++k) background[k] *= width / kContinuumScale;
        return;
    }
    // The line windows' emitted counts, bin by bin into channels of the bin size; the specimen's are
    // those of every element.
    const LineWindows& windows = simulation.lineWindows;
    const double bin = windows.getBackgroundBinSize_keV();
    for (int e = 0; e < windows.getElementWindowCount() && e < windows.getElementCount(); ++e) {
        const Atom* first =
            windows.getElementAtoms(e).getCount() > 0 ? windows.getElementAtoms(e).atoms[0] : nullptr;
        // For a null entry (the specimen) every element window counts; for an element, only
        // windows whose first atom has its symbol.
        if (entry != nullptr && (first == nullptr || first->getAtomData().getSymbol() != entry->symbol))
            continue;
        const LineWindows::ElementWindow& window = windows.getElementWindow(e);
        for (int line = 0; line < kNumberOfXrayLines; ++line) {
            const stcVec<>& counts = window.emittedTotal[line];
            for (int m = 0; m < counts.length(); ++m) {
                // E.g. a line window starting at 1.5 keV with a 0.5 keV bin puts count 3 in
                // channel (1.5 + 1.5) / 0.5 = 6. Counts outside 0..channels-1 are dropped.
                const int k = static_cast<int>((window.start_keV[line] + m * bin) / bin);
                if (k >= 0 && k < channels) background[k] += counts[m];
            }
        }
    }
}

void SnrResults::getPeakAndBackground(const SolidSimulation& simulation, int entry, int channels,
                                      stcVec<>& peak, stcVec<>& background) const {
    const bool element = entry >= 0 && entry < getElementCount();
    if (element) {
        getElementPeak(simulation, getElement(entry), channels, peak);
        getBackground(simulation, &getElement(entry), channels, background);
    } else if (scanned_.spectraKind == SnrScanSettings::kEdsSpectra) {
        zeroed(peak, channels);
        addInto(peak, simulation.specimen.getSimulatedSpectra().getTotalSpectrum());
        zeroed(background, channels);
        addInto(background, simulation.specimen.getSpectrum(Specimen::kContinuumDetected));
        return;
    } else {
        // Only mode 0 takes the specimen's total for its peak; the other modes sum the peaks of
        // every element, enabled or not.
        if (scanned_.mode == 0) {
            zeroed(peak, channels);
            addInto(peak, simulation.specimen.getSpectrum(Specimen::kTotalDetected));
        } else {
            zeroed(peak, channels);
            stcVec<> one;
            for (int i = 0; i < getElementCount(); ++i) {
                getElementPeak(simulation, getElement(i), channels, one);
                addInto(peak, one);
            }
        }
        getBackground(simulation, nullptr, channels, background);
    }
    if (scanned_.mode > 10) {
        // The unadjusted background stays under the peaks of the modes that ask for it.
        stcVec<> unadjusted(background);
        dropSmall(background);
        if (takesBackgroundUnderPeaks(scanned_.mode))
            for (int k = 0; k < channels && k < peak.length(); ++k)
                if (peak[k] != 0.0) background[k] = unadjusted[k];
    }
}

// The column count comes from the entry's matrix, so each row matches the size beginScan gave it;
// disabled entries and rows outside the matrix are skipped.
void SnrResults::computeRows(const SolidSimulation& simulation, int row) {
    stcVec<> peak;
    stcVec<> background;
    for (int i = 0; i <= getElementCount(); ++i) {
        SnrEntry& entry = getEntry(i);
        if (!entry.enabled || row < 0 || row >= entry.snr.rows()) continue;
        const int channels = entry.snr.cols();
        getPeakAndBackground(simulation, i, channels, peak, background);
        computeRow(peak.data(), background.data(), channels, entry.snr[row]);
    }
}

// The column count rounds up: e.g. 10 columns in bins of 4 give 3, the last summing 2. A bin below
// 1 counts as 1, and a failed allocation leaves out empty.
void SnrResults::binColumns(const stcMtx& matrix, int bin, stcMtxQD& out) {
    bin = std::max(bin, 1);
    const int rows = matrix.rows();
    const int cols = (matrix.cols() + bin - 1) / bin;
    if (rows < 1 || cols < 1 || !out.create(rows, cols, false)) {
        out.clear();
        return;
    }
    out.fill(0.0);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < matrix.cols(); ++j) out[i][j / bin] += matrix.getValue(i, j);
}

// E.g. darkest 64: level 1 gives 64, level 128 gives 64 + 192 * 128 / 256 = 160, and level 255
// gives 64 + 191 = 255. Level 0 or below stays black.
int SnrResults::stretchGrey(int darkest, int level) {
    if (level <= 0) return 0;
    return std::min(255, darkest + (256 - darkest) * level / 256);
}
