#pragma once
// The results of a beam-position scan: per element of the specimen the detected emitted and generated
// intensity of every line and the generated intensity of every shell, and for the specimen the
// maximum intensity, the backscattered ratio and the bright-field, dark-field and high-angle
// dark-field signals, each one value per grid position. Also the scan's own steps (begin, after each
// run, stop) and the images, line scans and text blocks made from the maps. Plain C++ without Win32,
// so that the arithmetic is tested natively.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/stcMtxQD.h"
#include "geometry/stcVec.h"
#include "options/MapParameters.h"

class SolidSimulation;
class Specimen;

// One distinct element of the specimen. The atoms are kept as (region, atom) indexes, resolved
// against the run's specimen when a run is added, so that a specimen read since cannot leave the
// entry pointing at deleted atoms.
struct MapElementMaps {
    static constexpr int kLines = 9;
    static constexpr int kShells = 5;
    struct AtomSlot {
        int region = 0;
        int atom = 0;
    };
    std::string name;    // the element's name, shown in the element list and the titles
    std::string symbol;  // atoms of the same symbol share the entry
    std::vector<AtomSlot> atoms;
    stcMtxQD emittedLineMaps[kLines];
    stcMtxQD generatedLineMaps[kLines];
    stcMtxQD shellMaps[kShells];
};

class MapResults {
  public:
    enum SpecimenMap {
        kMaximumIntensity,
        kBackscatteredRatio,
        kBrightField,
        kDarkField,
        kHighAngleDarkField
    };
    static constexpr int kSpecimenMaps = 5;
    static constexpr int kSpecimenRows = 7;
    static constexpr int kImageKinds = 32;
    static constexpr int kMapsPerElement = 2 * MapElementMaps::kLines + MapElementMaps::kShells;
    // Line scans: along X (1) or along Y (0).
    static constexpr int kScanInY = 0;
    static constexpr int kScanInX = 1;

    // What the per-run step of a scan did.
    enum class ScanStep { kNextRun, kComplete, kAlreadyEnded };

    // Element entries. allocateElements fails (false, nothing changed) for count <= 0 or an atom
    // capacity below 1; otherwise the old entries go and `count` empty entries are reserved, each for up to
    // `atomCapacity` atoms; the element count is 0.
    bool allocateElements(int count, int atomCapacity);
    void clearElements();
    // One entry per distinct element symbol, in the order of regions and atoms; a specimen without
    // atoms leaves no entry.
    void setupElements(const Specimen& specimen);
    int getElementCount() const { return static_cast<int>(elements_.size()); }
    const MapElementMaps& getElement(int i) const { return elements_[i]; }
    MapElementMaps& getElement(int i) { return elements_[i]; }
    const stcMtxQD& getSpecimenMap(int k) const { return specimenMaps_[k]; }
    stcMtxQD& getSpecimenMap(int k) { return specimenMaps_[k]; }

    // Every map nX x nY of the scan grid and zeroed; false when the maps could not be allocated.
    bool resetMaps();
    void zeroMaps();
    // Bytes of the maps of a scan over `grid` with `elementCount` elements.
    static double computeMapBytes(const MapParameters& grid, int elementCount);
    double computeMapBytes() const { return computeMapBytes(parameters, getElementCount()); }

    // Writes cell (ix, iy) of every map from the run's results; nothing outside the grid.
    void addRun(const SolidSimulation& simulation, int ix, int iy);

    // The scan. beginScan sizes and clears the maps (false, and nothing else changed, when they
    // cannot be allocated), takes the grid, saves the beam position and the trajectory flag, puts the
    // beam at the first position and switches off result files, trajectories and (unless the map is
    // made from EDS spectra) the EDS spectra for the scan's duration. advanceScan, after each finished
    // run, adds it at the beam's grid position and moves the beam to the next position (kNextRun:
    // the caller starts that run) or ends the scan (kComplete). stopScan marks the scan complete at
    // once; the run in flight is not added, and the settings are given back at its end
    // (advanceScan then reports kAlreadyEnded), because the worker may not be touched while it runs.
    // endScan gives the settings back at once, for a scan whose next run could not start.
    bool beginScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra);
    ScanStep advanceScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra);
    void stopScan();
    void endScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra);
    bool isScanning() const { return scanning_; }
    // A finished or stopped scan has results to show.
    bool isScanComplete() const { return scanComplete_; }
    // Forgets the last scan (a new specimen): nothing is shown until the next one is complete.
    void forgetScan() { scanComplete_ = false; }
    // The grid of the last scan, which every display and export uses: the grid being edited takes
    // effect at the next scan.
    const MapParameters& getScannedGrid() const { return scanned_; }
    // The grid indexes of the beam's position during a scan.
    void getBeamIndexes(const SolidSimulation& simulation, int& ix, int& iy) const;

    // Images and line scans of a row (elements first, then the seven specimen rows) and a kind
    // (0-31), over the scanned grid. Rows or kinds outside their range give zeros and an empty title.
    void getImage(int row, int kind, stcMtxQD& out, std::string* title) const;
    void getLineScan(int row, int kind, int direction, int ix, int iy, stcVec<>& out,
                     std::string* title) const;
    // Adds row iy (scan in X) or column ix (scan in Y) of the maps first..last - 1 into out.
    void sumLineScan(const stcMtxQD* const* first, const stcMtxQD* const* last, int direction, int ix, int iy,
                     stcVec<>& out) const;
    // The abscissae of a line scan, nm.
    void getLineScanPositions(stcVec<>& out, int direction) const;
    // The position of grid index `index` on X (scan in X) or Y, in angstrom.
    double getGridPosition_A(int direction, int index) const;

    // Text blocks; false when the file could not be written.
    bool writeImageText(std::FILE* file, int row, int kind) const;
    bool writeLineScanText(std::FILE* file, int ix, int iy, int row, int kind, int direction) const;

    // The names of the rows and the kinds, as the lists show them.
    std::string getRowName(int row) const;
    static std::string getKindName(int kind);

    MapParameters parameters;  // the grid being edited

  private:
    struct Selection;
    bool selectMaps(int row, int kind, Selection& selection) const;
    template <typename Action>
    bool forEachMap(Action action);
    bool holdsGrid(const stcMtxQD& map) const;
    void restoreRun(SolidSimulation& simulation, unsigned char& computeEdsSpectra);

    std::vector<MapElementMaps> elements_;
    stcMtxQD specimenMaps_[kSpecimenMaps];
    MapParameters scanned_;
    bool scanComplete_ = false;
    bool scanning_ = false;  // a scan's settings are in force: they are given back at its end
    double savedBeamX_A_ = 0.0;
    double savedBeamY_A_ = 0.0;
    bool savedTrajectoryFlag_ = false;
    int atomCapacity_ = 1;
};
