#pragma once
// The results of a beam-position scan: per element of the specimen the detected emitted and generated
// intensity of every line and the generated intensity of every shell, and for the specimen the
// maximum intensity, the backscattered ratio and the bright-field, dark-field and high-angle
// dark-field signals, each one value per grid position. Also the scan itself (a SimulationScan over
// the beam positions of the grid) and the images, line scans and text blocks made from the maps.
// Plain C++ without Win32, so that the arithmetic is tested natively.
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/stcMtxQD.h"
#include "geometry/stcVec.h"
#include "options/MapParameters.h"
#include "viewlogic/SavedRunSettings.h"
#include "viewlogic/SimulationScan.h"
#include "viewlogic/SpecimenElements.h"

class SolidSimulation;
class Specimen;

// The maps of one distinct element of the specimen.
struct MapElementMaps : ElementAtoms {
    static constexpr int kLines = 9;
    static constexpr int kShells = 5;
    stcMtxQD emittedLineMaps[kLines];
    stcMtxQD generatedLineMaps[kLines];
    stcMtxQD shellMaps[kShells];
};

class MapResults : public SimulationScan {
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

    // The scan. Sizes and clears the maps (false, and nothing else changed, when they cannot be
    // allocated), takes the grid, puts the beam at the first position and switches off result files,
    // trajectories and (unless the map is made from EDS spectra) the EDS spectra for the scan's
    // duration.
    bool beginScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    // Adds each finished run at the beam's grid position and moves the beam to the next position, or
    // gives the settings back after the last.
    ScanStep advanceScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    // Marks the scan complete at once: the run in flight is not added.
    void stopScan() override;
    void endScan(SolidSimulation& simulation, unsigned char& computeEdsSpectra) override;
    bool isScanning() const { return lifecycle_.isRunning(); }
    // A finished or stopped scan has results to show.
    bool isScanComplete() const { return lifecycle_.isEnded(); }
    // Forgets the last scan (a new specimen): nothing is shown until the next one is complete.
    void forgetScan() { lifecycle_.forgetEnd(); }
    // The grid of the last scan, which every display and export uses: the grid being edited takes
    // effect at the next scan.
    const MapParameters& getScannedGrid() const { return scanned_; }
    // The grid indexes of the beam's position during a scan.
    void getBeamIndexes(const SolidSimulation& simulation, int& ix, int& iy) const;
    // Where the scan is on the scanned grid: the beam's indexes while it runs, else the position it
    // had reached (the last after a complete scan, the one in flight after a Stop); the counts at
    // least 1.
    struct GridPosition {
        int ix = 0;
        int iy = 0;
        int nX = 1;
        int nY = 1;
    };
    GridPosition getScanPosition(const SolidSimulation& simulation) const;
    // "   (ix/nX, iy/nY)" of that position.
    bool getProgress(const SolidSimulation& simulation, ScanProgress& progress) const override;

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

    // Text blocks; false when the stream could not take them.
    bool writeImageText(std::ostream& out, int row, int kind) const;
    bool writeLineScanText(std::ostream& out, int ix, int iy, int row, int kind, int direction) const;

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

    std::vector<MapElementMaps> elements_;
    stcMtxQD specimenMaps_[kSpecimenMaps];
    MapParameters scanned_;
    // The grid position of the run in flight, kept after the scan ends: the beam itself is given
    // back to its place before the scan.
    int reachedX_ = 0;
    int reachedY_ = 0;
    ScanLifecycle lifecycle_;
    int atomCapacity_ = 1;
};
