#pragma once
// The sample under the beam: region 0, the specimen's own box, and up to 255 further regions inside
// it, each a convex volume with its elements. Besides the region list it keeps the specimen-wide
// tallies of a run: energy deposited per voxel, where electrons leave through the six faces of the
// voxel grid (count and energy), the transmitted angles with the bright-field, dark-field and
// high-angle dark-field counts, the absorbed energy, the specimen spectra and the simulated detector
// spectra.
//
// Lengths in angstrom, energies in keV, angles in radians.
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

#include "RelaxedAtomic.h"
#include "geometry/Region.h"
#include "geometry/qelVoxelSpace1D.h"
#include "geometry/stcMtxQD.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"
#include "models/RandomNumberGenerator.h"
#include "results/XraySimulatedSpectraResults.h"

class Specimen {
  public:
    static constexpr int kMaximumRegions = 256;
    static constexpr int kFaceCount = 6;
    static constexpr int kAngularDetectorCount = 5;

    // Predefined arrangements of the regions (laid out by applyTopology); not stored in files.
    enum Topology {
        kTopologyNone = 0,
        kTopologyGridRectangle,
        kTopologyStackX,
        kTopologyStackY,
        kTopologyStackZ,
        kTopologyRandomGaussianSpheres,
        kTopologyRandomLogNormalPoissonSpheres,
        kTopologyCount
    };

    // The specimen spectra, sums of the regions' spectra: three groups (per electron,
    // emitted-detected, detected) of total, lines and bremsstrahlung.
    enum Spectrum {
        kTotalPerElectron,
        kLinesPerElectron,
        kContinuumPerElectron,
        kTotalEmittedDetected,
        kLinesEmittedDetected,
        kContinuumEmittedDetected,
        kTotalDetected,
        kLinesDetected,
        kContinuumDetected,
        kSpectrumCount
    };

    // The maps of the electrons leaving through face 4 (all nx x ny).
    enum TransmissionMap {
        kExitAngleMap,
        kBrightFieldMap,
        kDarkFieldMap,
        kHighAngleMap,
        kTransmissionMapCount
    };

    // One region (the default box), topology 0, the process-wide generator.
    Specimen();
    // The same with n regions (see setNumberOfRegions).
    explicit Specimen(int n);
    Specimen(const Specimen&) = delete;
    Specimen& operator=(const Specimen&) = delete;
    virtual ~Specimen();

    // Region list. Every change of count except setNumberOfRegions and clearRegions lays the regions
    // out again by the current topology; requests for fewer than 1 or more than 256 regions change
    // nothing.
    // n empty regions (region 0 keeps its volume); false and no change for n outside 1..256.
    bool setNumberOfRegions(int n);
    // setNumberOfRegions, then the layout when it succeeded.
    void resetRegions(int n);
    // Appends n empty regions; nothing for n < 1 or a total above 256.
    void addRegions(int n);
    // Deletes region index (1 <= index < count) and closes the gap; region 0 cannot be removed.
    void removeRegion(int index);
    // Only region 0 remains, emptied of its elements; its volume is kept.
    void clearRegions();
    // Lays the regions out by the topology; 0 and unknown values leave them as they are.
    void applyTopology();
    // Deep copy of the other's regions, volumes, compositions, absorbed energy and topology; the
    // tallies, maps and spectra are not copied. Copying a specimen into itself changes nothing.
    void copy(const Specimen& other);
    // The number of elements over all regions.
    int countRegionElements() const;
    // The atomic numbers of the atoms, region by region: what the absorption data must cover
    // (findElementBeyondMacData).
    std::vector<std::vector<double>> getAtomicNumbersByRegion() const;

    int getNumberOfRegions() const { return regionCount_; }
    Region& getRegion(int index) { return *regions_[index]; }
    const Region& getRegion(int index) const { return *regions_[index]; }
    // Slots 0 .. count - 1 of the region list.
    Region* const* getRegions() const { return regions_; }
    int getTopology() const { return topology_; }
    void setTopology(int topology) { topology_ = topology; }
    // The topology's name; null for values outside 0..6.
    static const char* getTopologyName(int topology);

    // Layouts (see applyTopology); each returns at once when there are too few regions.
    void layoutGridRectangle();
    void layoutStackX();
    void layoutStackY();
    void layoutStackZ();
    void layoutRandomGaussianSpheres();
    void layoutRandomLogNormalPoissonSpheres();

    // Geometry queries of the transport.
    // The deepest region whose volume contains the point; -1 outside the specimen box. Needs the
    // region tree of the run; after a region was deleted, 0 or -1 until the tree is built again.
    int findRegion(const stcPoint& point) const;
    // The face (0 X max, 1 X min, 2 Y max, 3 Y min, 4 Z max, 5 Z min) through which an electron at
    // `position` moving along `direction` leaves the energy grid, and the cell (i, j) of that face's
    // maps; -1 when the position lies outside the grid or the direction leaves through no face.
    int computeExitFace(const stcPoint& position, const stcPoint& direction, int& i, int& j) const;
    // The plane of a face's maps: 2 (YZ) for faces 0-1, 1 (XZ) for 2-3, 0 (XY) for 4-5.
    static int getSinkPlane(int face);
    // The face's coordinate on the energy grid, in nm as the views and the sink exports give it; 0 for
    // other faces.
    double getSinkPosition(int face) const;
    // Names of the faces and of the angular detector kinds; null for other indices.
    static const char* getFaceName(int face);
    static const char* getAngularDetectorName(int kind);

    // Run set-up, in this order.
    // Every region's tallies and the specimen's maps, sized for the grid and zeroed. The absorbed
    // energy is left alone: it starts from 0 when the specimen is built or copied.
    void setupResultMaps(std::int32_t windows, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                         double E0_keV);
    void computeAbsorptionCoefficients(const stcVec<>& windowEnergies_keV);
    // Every atom's line matrix: row k the absorption of its lines in the material of region k.
    void setupLineMatrices();
    // One voxel size for every tally of the run, from the largest electron range among the regions
    // with elements (but no wider than their volumes), and the origin at the beam position. False,
    // with a log record and nothing changed, when no region has elements or a count is not positive.
    bool setupVoxelSpaces(std::int32_t nx, std::int32_t ny, std::int32_t nz, const stcPoint& origin);
    // The extent that setupVoxelSpaces will give the grids of a run at beam energy E0 (angstrom from
    // the beam axis in X and Y, down from the surface in Z), known before the run is set up; false
    // when it would refuse.
    bool computeGridExtent_A(double E0_keV, stcPoint& extent) const;

    // Text exports of the result views, to a file the caller opened; lengths in nm.
    void writeEnergyLossProfileText(std::ostream& out, int axis, const char* axisLabel) const;
    void writeEnergyLossMapText(std::ostream& out, std::int32_t layer, int plane, const char* planeLabel,
                                int layerAxis, const char* layerAxisLabel, bool allLayers) const;
    // Each range is {minimum, maximum} in radians.
    void writeAngularDetectorText(std::ostream& out, int kind, const double brightFieldRange[2],
                                  const double darkFieldRange[2], const double highAngleRange[2],
                                  bool all) const;
    void writeElectronSinkText(std::ostream& out, int face, bool all) const;
    void writeEnergySinkText(std::ostream& out, int face, bool all) const;
    // The detected total spectrum, or with `eds` the simulated detector spectrum.
    void writeSpectraText(std::ostream& out, double E0_keV, bool eds) const;

    // Tallies of a run.
    Region& getOwnRegion() { return ownRegion_; }
    const Region& getOwnRegion() const { return ownRegion_; }
    qelVoxelSpace1D& getEnergyVoxelSpace() { return energyVoxels_; }
    const qelVoxelSpace1D& getEnergyVoxelSpace() const { return energyVoxels_; }
    stcMtxQD& getEnergySinkMap(int face) { return energySinkMaps_[face]; }
    const stcMtxQD& getEnergySinkMap(int face) const { return energySinkMaps_[face]; }
    stcMtxQD& getElectronSinkMap(int face) { return electronSinkMaps_[face]; }
    const stcMtxQD& getElectronSinkMap(int face) const { return electronSinkMaps_[face]; }
    stcMtxQD& getTransmissionMap(TransmissionMap k) { return transmissionMaps_[k]; }
    const stcMtxQD& getTransmissionMap(TransmissionMap k) const { return transmissionMaps_[k]; }
    double getAbsorbedEnergy_keV() const { return absorbedEnergy_keV_; }
    void addAbsorbedEnergy_keV(double dE) { absorbedEnergy_keV_ += dE; }
    void setAbsorbedEnergy_keV(double E) { absorbedEnergy_keV_ = E; }
    std::int32_t getLineCount() const { return lineCount_; }
    double getDetectedTotal() const { return detectedTotal_; }
    double getEnergyWeightedDetectedTotal() const { return energyWeightedDetectedTotal_; }
    void setDetectedTotals(std::int32_t lineCount, double detectedTotal, double energyWeightedTotal);
    stcVec<>& getSpectrum(Spectrum k) { return spectra_[k]; }
    const stcVec<>& getSpectrum(Spectrum k) const { return spectra_[k]; }
    XraySimulatedSpectraResults& getSimulatedSpectra() { return simulatedSpectra_; }
    const XraySimulatedSpectraResults& getSimulatedSpectra() const { return simulatedSpectra_; }
    RandomNumberGenerator& getRandomNumberGenerator() const { return *generator_; }

  private:
    enum class GridExtent { kFound, kNoRegion, kNone };
    // The grid extent from each region's range along an axis, rangeOf_A(region, axis).
    template <class RangeOf>
    GridExtent findGridExtent(RangeOf rangeOf_A, stcPoint& extent) const;
    void initialize();
    // Deletes the region of slot index (1 .. count - 1), nulls the slot and drops the region tree's
    // lists from region 0.
    void deleteRegion(int index);
    void layoutStack(int axis);
    // Gives regions 1 .. n - 1 random non-overlapping spheres inside the container.
    void placeRandomSpheres();
    void writeAngularDetectorBlock(std::ostream& out, int kind, const double brightFieldRange[2],
                                   const double darkFieldRange[2], const double highAngleRange[2]) const;
    void writeSinkText(std::ostream& out, int face, bool all, bool energy) const;
    void writeSinkBlock(std::ostream& out, int face, bool energy) const;

    Region ownRegion_;
    std::int32_t regionCount_ = 1;
    // Slot 0 is the own region; slots 1 .. count - 1 are owned; the rest are null.
    Region* regions_[kMaximumRegions + 1] = {};
    std::int32_t topology_ = kTopologyNone;
    qelVoxelSpace1D energyVoxels_;
    stcMtxQD energySinkMaps_[kFaceCount];
    stcMtxQD electronSinkMaps_[kFaceCount];
    stcMtxQD transmissionMaps_[kTransmissionMapCount];
    RelaxedAtomic<double> absorbedEnergy_keV_ = 0.0;  // read by the graphical program during a run
    std::int32_t lineCount_ = 0;
    double detectedTotal_ = 0.0;
    double energyWeightedDetectedTotal_ = 0.0;
    stcVec<> spectra_[kSpectrumCount];
    XraySimulatedSpectraResults simulatedSpectra_;
    RandomNumberGenerator* generator_;  // process-wide, not owned
};
