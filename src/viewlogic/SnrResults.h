#pragma once
// The results of an energy scan of the signal-to-noise view: per element of the specimen, and for the
// specimen as a whole, the ratio of peak to background of every channel at every beam energy of the
// grid. Plain C++ without Win32, so that the arithmetic is tested natively.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "geometry/stcMtxQD.h"
#include "geometry/stcVec.h"
#include "options/FileStatus.h"
#include "options/OutputFile.h"
#include "viewlogic/SavedRunSettings.h"
#include "viewlogic/SimulationScan.h"
#include "viewlogic/SpecimenElements.h"

class SolidSimulation;
class Specimen;

// What an energy scan runs over and how it computes its ratios.
struct SnrScanSettings {
    enum SpectraKind { kFullSpectra = 0, kEdsSpectra = 1 };
    double startEnergy_keV = 1.0;
    double endEnergy_keV = 20.0;
    int energyCount = 100;
    int spectraKind = kFullSpectra;
    // 0 and 10: the run's broadened spectra over its channels; 20 and 30: peaks of the detected line
    // intensities over the continuum emitted toward the detector, over the spectra window; 100 and 110:
    // the same peaks over the counts of the line windows. 10, 30 and 110 take the background under a
    // peak as it was before small values were dropped.
    int mode = 20;
};

// One distinct element of the specimen, or (symbol empty) the specimen itself.
struct SnrEntry : ElementAtoms {
    bool enabled = true;
    std::unique_ptr<OutputFile> mapFile;  // being written during a scan; whole once it completes
    stcMtxQD snr;                         // one row per scan energy, one column per channel
};

class SnrResults : public SimulationScan {
  public:
    SnrResults() = default;
    ~SnrResults();
    SnrResults(const SnrResults&) = delete;
    SnrResults& operator=(const SnrResults&) = delete;

    // One entry per distinct element symbol, in the order of regions and atoms, every one enabled; the
    // specimen entry enabled. Closes any open map file.
    void setupElements(const Specimen& specimen);
    int getElementCount() const { return static_cast<int>(elements_.size()); }
    const SnrEntry& getElement(int i) const { return elements_[static_cast<size_t>(i)]; }
    SnrEntry& getElement(int i) { return elements_[static_cast<size_t>(i)]; }
    const SnrEntry& getSpecimen() const { return specimen_; }
    SnrEntry& getSpecimen() { return specimen_; }
    // Element `i`, or the specimen for the index after the last element (and any index outside).
    const SnrEntry& getEntry(int i) const;
    SnrEntry& getEntry(int i);
    // The name the list and the titles show: the element's name, or "* Specimen".
    std::string getEntryName(int i) const;

    // The map files of a scan still in progress go (the view goes with the program): an earlier file
    // of the same name stays.
    void abandonMapFiles();
    // Success, or the first map file of the last scan that could not be written, and why.
    const FileStatus& getMapFileStatus() const { return mapFileStatus_; }

    // The run's channels at the grid's highest energy: a run has as many channels as its beam energy
    // fills, so a lower energy's spectra leave the upper channels empty.
    static int getRunChannelCount(const SolidSimulation& simulation, const SnrScanSettings& grid);
    // Columns of the ratio matrices: the run channels (modes 0 and 10), else the spectra window over
    // the background bin of the line windows.
    static int getChannelCount(const SolidSimulation& simulation, const SnrScanSettings& grid);
    // Index of the grid point nearest to `energy`, within the grid.
    static int getEnergyIndex(const SnrScanSettings& grid, double energy_keV);

    // The settings of the scan to begin next.
    void prepare(const SnrScanSettings& settings) { next_ = settings; }

    // The scan over the prepared settings. Sizes and zeroes the matrices (false, nothing else
    // changed, when they cannot be allocated), starts the map files of the enabled entries beside the
    // run's base file name, puts the beam at the first energy and switches off result files,
    // trajectories and (for full spectra) the EDS spectra for the scan's duration; the line windows
    // are counted for modes 100 and above.
    bool beginScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    // Writes each finished run's spectra to the map files and its ratio rows at the grid index of its
    // energy, then sets the next energy, or finishes the files and gives the settings back after the
    // last. A map file that cannot be written is left out and told by getMapFileStatus.
    ScanStep advanceScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    // Finishes the files at once with the runs taken in so far: the run in flight is not added.
    void stopScan() override;
    void endScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    // "   (index/count)" of the energy being run; none once the scan has given the settings back.
    bool getProgress(const SolidSimulation& simulation, ScanProgress& progress) const override;
    bool isScanning() const { return lifecycle_.isRunning(); }
    const SnrScanSettings& getScanSettings() const { return scanned_; }
    // The grid index of the run being made, or of the last one made once the scan has ended.
    int getCurrentIndex() const { return currentIndex_; }

    // The ratio rows of grid index `row` of every enabled entry, from the finished run.
    void computeRows(const SolidSimulation& simulation, int row);
    // The spectra the map files keep, one value per run channel: the sum of the element's atoms'
    // broadened line spectra; for the specimen its broadened total or (EDS) its simulated spectrum.
    void getMapSpectrum(const SolidSimulation& simulation, int entry, stcVec<>& out) const;
    // Peak and background of one entry for a ratio row, `channels` values each.
    void getPeakAndBackground(const SolidSimulation& simulation, int entry, int channels, stcVec<>& peak,
                              stcVec<>& background) const;

    // A non-black grey level spread from the darkest non-black level `darkest` to white; black stays.
    static int stretchGrey(int darkest, int level);
    // Matrix `matrix` summed over groups of `bin` adjacent columns (the last group may be narrower).
    static void binColumns(const stcMtx& matrix, int bin, stcMtxQD& out);

    // The energy of grid point `index`: start + index (end - start) / (count - 1); start alone for a
    // grid of fewer than two energies.
    static double getGridEnergy(double start, double end, int count, int index);

    // The ratio of one channel row: 0 where the peak is 0, P / sqrt(B) where the background is
    // positive; where a peak has no background the row's largest value M plus M / 256 stands in, so
    // such channels show as the brightest; when M is not positive (no channel has both) they become 0.
    static void computeRow(const double* peak, const double* background, int channels, double* out);

  private:
    void writeMapSpectra(const SolidSimulation& simulation);
    void commitMapFiles();
    // Keeps the first failure that `failures` saw.
    void noteMapFileFailures(const OutputFailureRecorder& failures);
    void getElementPeak(const SolidSimulation& simulation, const SnrEntry& entry, int channels,
                        stcVec<>& peak) const;
    void getBackground(const SolidSimulation& simulation, const SnrEntry* entry, int channels,
                       stcVec<>& background) const;

    std::vector<SnrEntry> elements_;
    SnrEntry specimen_;
    SnrScanSettings next_;
    SnrScanSettings scanned_;
    ScanLifecycle lifecycle_;
    int currentIndex_ = 0;
    int mapChannels_ = 1;  // values of every record of the map files
    FileStatus mapFileStatus_ = FileStatus::success();
};
