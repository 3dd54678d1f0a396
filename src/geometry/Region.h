#pragma once
// One homogeneous part of the specimen: a convex volume filled with a mixture of up to 96 elements
// given by mass fractions. From the composition it derives atomic fractions, number densities, the
// mean atomic number and weight and the mass and atomic densities; for the transport it samples free
// paths, chooses the scattering atom with the scattering angles, and computes energy losses and
// ranges; for the X-ray side it gives absorption coefficients, keeps the continuum voxel tally and
// deposits each step's X-rays into its own and its atoms' tallies. Region 0 is the specimen itself.
//
// Mass fractions are used as entered: a region whose fractions sum to 0.5 has half the number
// densities. Atoms stay in ascending order of atomic number and every sum runs in that order.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>

#include "ValueRange.h"
#include "geometry/Atom.h"
#include "geometry/RegionXrayResults.h"
#include "geometry/ScatteringAngles.h"
#include "geometry/qelVolume.h"
#include "geometry/qelVoxelSpace1DPtr.h"
#include "geometry/stcMtxQD.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"
#include "models/RandomNumberGenerator.h"
#include "models/RegionEnergyLossModel.h"
#include "models/RegionModels.h"

// The number of mean free paths of a free path drawn from the uniform number u in [0, 1):
// -ln(u x 0.989999 + 1e-6). The mapping keeps it between about 0.01 and 13.8, so that no step is 0 or
// unbounded. Every free path of the program goes through it.
inline double meanFreePaths(double u) {
    return -std::log(u * 0.989999 + 1e-6);
}

class Region {
  public:
    static constexpr int kMaximumAtoms = 96;
    // Mass fractions are used as given: a sum below 1 thins the region out. Analysed compositions
    // often total a little above 100 %, and with the computed density a uniform excess cancels; a sum
    // above 1.01 is taken for a typing error. Above kRoundedMassFractionSum a run notes the excess in
    // the debug log.
    static constexpr double kMaximumMassFractionSum = 1.01;
    static constexpr double kRoundedMassFractionSum = 1.0 + 1e-6;
    // A user density (g/cm3) replaces the computed one: down to the gas of a low-vacuum chamber
    // (air at 1 Pa: 1.2e-8 g/cm3) and far below. Lengths grow as the inverse of the density and the run
    // scales with them (the same collisions at 1e-290 as at 1, in a sphere or box of up to 1e305 A).
    // What bounds the floor is the run's total path. The longest one (Z 85 at 1000 keV, Bethe's loss
    // scaled by a thousandth, in a region the electrons never leave) is 2.35e11 A / density per
    // electron, which keeps the total finite for 4294967295 electrons down to 5.6e-288. Nothing solid
    // is denser than 100 g/cm3.
    static constexpr ValueRange kUserDensityRange_g_cm3 = closedRange(1e-287, 100.0);

    // The spectrum vectors filled after a run. Per energy window: the first six; per channel: the
    // others (per electron, detected without broadening, detected with the detector's broadening).
    enum Spectrum {
        kGeneratedContinuum,
        kEmittedContinuum,
        kGeneratedContinuumDose,
        kGeneratedContinuumDetected,
        kEmittedContinuumDose,
        kEmittedContinuumDetected,
        kEmittedTotal,
        kEmittedLines,
        kEmittedContinuumChannels,
        kDetectedTotal,
        kDetectedLines,
        kDetectedContinuum,
        kBroadenedTotal,
        kBroadenedLines,
        kBroadenedContinuum,
        kSpectrumCount
    };

    // The default box volume, no atoms, default models.
    Region();
    // A region like the other (see copyFrom).
    Region(const Region& other);
    Region& operator=(const Region&) = delete;
    virtual ~Region();

    // No atoms (they are deleted), the derived fields, user density and totals 0; with replaceVolume
    // the volume becomes the default box.
    void reset(bool replaceVolume);
    // reset(true).
    void clear();
    // Copies the composition, the atoms (with the other region's elastic scaling factor), the volume
    // and the densities, then update(). The model block keeps its defaults; tallies and spectra are
    // not copied.
    void copyFrom(const Region& other);

    // Adds an atom of Z with mass fraction w, keeping the ascending order; nothing for Z outside
    // 1..96, an element already present or a full region. Callers follow with update().
    void addElement(int atomicNumber, double massFraction);
    bool hasElement(int atomicNumber) const;
    // Deletes the atom at the index and closes the gap; nothing for a bad index.
    void removeElement(int index);

    // Recomputes the composition. False when there are no atoms (everything derived is cleared) or
    // the fractions give no composition; the fields computed before the failing step keep their new
    // values.
    bool update();
    // Stores the flag and updates when it changes.
    void setUseUserDensity(bool flag);
    bool getUseUserDensity() const { return useUserDensity_ != 0; }
    double getUserDensity_g_cm3() const { return userDensity_g_cm3_; }
    void setUserDensity_g_cm3(double density) { userDensity_g_cm3_ = density; }

    // The steps of update(), each usable alone.
    double computeTotalMassFraction() const;
    bool computeAtomicFractions();
    bool computeMassDensity();
    void computeNumberDensities();
    void computeStoppingWeights();
    void computeMeanAtomicNumber();
    void computeMeanAtomicWeight();
    bool computeAtomicDensity();
    void updateModels();

    // Transport (E in keV). The sampling operations need at least one atom: a region without atoms
    // is vacuum to the transport.
    void updateIncidentCrossSections(double E0_keV);
    void updateCrossSections(double energy_keV);
    // meanFreePaths(u) / Sigma for the caller's uniform number u (the transport draws it from ran3);
    // infinite when Sigma is 0.
    double sampleFreePathAtIncidentEnergy(double u) const;
    double sampleFreePath(double u) const;
    // Chooses the atom by n sigma against one number of the generator, then the polar angle from the
    // atom and the azimuth from ran3: the same draws whatever the number of atoms.
    void chooseAtomAndScatterAtIncidentEnergy(ScatteringAngles& angles, double E0_keV) const;
    void chooseAtomAndScatter(ScatteringAngles& angles, double energy_keV) const;
    // The atom that a number `target` in [0, Sigma) picks by n sigma: the first whose running sum of
    // n sigma (at E0 when `incident`, else at the last energy) reaches the target; the number of
    // atoms when rounding leaves the whole sum below it.
    int findAtomByCrossSection(double target, bool incident) const;
    // The energy after a path of L angstrom; 0 when the model gives a gain or a loss above E.
    double computeEnergyLoss(double path_A, double energy_keV, double beta) const;
    double computeMacroscopicCrossSection(double energy_keV) const;
    // Range (A) by integrating the stopping power from E / 1024 up to E in 1024 steps.
    double computeElectronRange(double energy_keV) const;

    // Absorption (1/A) and run set-up.
    void computeWindowAbsorptionCoefficients(const stcVec<>& windowEnergies_keV);
    void computeAbsorptionCoefficients(const stcVec<>& energies_keV, stcVec<>& coefficients) const;
    // Row k of the target atom's line matrix receives this region's absorption at its lines.
    void addLineAbsorption(std::int32_t regionIndex, Atom& target) const;
    // Sizes the tallies and the per-window vectors of a run and lays the voxel grids (the specimen
    // then gives every grid of the run the common size and origin).
    void setupResultMaps(std::int32_t windows, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                         double E0_keV);
    // Lines over all atoms with a non-zero emitted detected intensity and a line energy.
    std::int32_t countCharacteristicLines() const;

    // The current step's X-rays into the region's and its atoms' voxel tallies, windows a..b. Along
    // the step, each crossed voxel gets the share of the step inside it; at the midpoint, the voxel
    // of the midpoint gets it whole. Nothing outside the region's volume or the grid.
    void depositXraysAlongStep(std::int32_t firstWindow, std::int32_t lastWindow, const stcPoint& start,
                               const stcPoint& direction, double energy_keV, double length_A);
    void depositXraysAtMidpoint(std::int32_t firstWindow, std::int32_t lastWindow, const stcPoint& start,
                                const stcPoint& end, double energy_keV);
    // The share `fraction` of the current step's X-rays into voxel (ix, iy, iz) of the region's and
    // its atoms' tallies: one crossed voxel of depositXraysAlongStep, for a caller that walks the
    // step itself.
    void depositXraysInVoxel(std::int32_t firstWindow, std::int32_t lastWindow, std::int32_t ix,
                             std::int32_t iy, std::int32_t iz, double energy_keV, double fraction);

    // Text exports of the views (lengths in nm). With `all`, every window (or line) in turn, each
    // block followed by a blank line.
    void writeContinuumPhiRhoText(std::ostream& out, const stcVec<>& windowEnergies_keV, int regionIndex,
                                  int axis, const char* axisLabel, int window, bool all) const;
    void writeContinuumMapText(std::ostream& out, const stcVec<>& windowEnergies_keV, bool emitted,
                               int regionIndex, int layer, int plane, const char* planeLabel, int window,
                               bool all) const;
    void writeLinePhiRhoText(std::ostream& out, int regionIndex, int atomIndex, int axis,
                             const char* axisLabel, int line, bool all) const;
    void writeLineMapText(std::ostream& out, bool emitted, int regionIndex, int atomIndex, int layer,
                          int plane, const char* planeLabel, int line, bool all) const;
    void writeSpectraText(std::ostream& out, int regionIndex, double E0_keV, bool eds) const;

    // Composition.
    qelVolume& getVolume() { return volume_; }
    const qelVolume& getVolume() const { return volume_; }
    RegionModels& getModels() { return models_; }
    const RegionModels& getModels() const { return models_; }
    std::int32_t getNumberOfAtoms() const { return atomCount_; }
    Atom& getAtom(int i) { return *atoms_[i]; }
    const Atom& getAtom(int i) const { return *atoms_[i]; }
    double getMeanAtomicNumber() const { return meanAtomicNumber_; }
    double getMeanAtomicWeight_g_mol() const { return meanAtomicWeight_g_mol_; }
    double getComputedDensity_g_cm3() const { return computedDensity_g_cm3_; }
    double getMassDensity_g_cm3() const { return density_g_cm3_; }
    double getAtomicDensity_1_A3() const { return atomicDensity_1_A3_; }
    double getMacroscopicCrossSectionAtIncidentEnergy_1_A() const { return sigmaIncident_1_A_; }
    double getMacroscopicCrossSection_1_A() const { return sigma_1_A_; }

    // Tallies of a run.
    const double* getExtents_A() const { return extents_A_; }
    void setExtents_A(const stcPoint& extents);
    const double* getVoxelSteps_A() const { return voxelSteps_A_; }
    void setVoxelSteps_A(const stcPoint& steps);
    stcVec<>& getAbsorptionCoefficients() { return absorption_1_A_; }
    const stcVec<>& getAbsorptionCoefficients() const { return absorption_1_A_; }
    stcVec<>& getContinuumGenerated() { return continuumGenerated_; }
    const stcVec<>& getContinuumGenerated() const { return continuumGenerated_; }
    stcVec<>& getContinuumEmitted() { return continuumEmitted_; }
    const stcVec<>& getContinuumEmitted() const { return continuumEmitted_; }
    qelVoxelSpace1DPtr& getVoxelSpace() { return voxels_; }
    const qelVoxelSpace1DPtr& getVoxelSpace() const { return voxels_; }
    double getDepositedEnergy_keV() const { return depositedEnergy_keV_; }
    void addDepositedEnergy_keV(double dE) { depositedEnergy_keV_ += dE; }
    RegionXrayResults& getXrayResults() { return xrayResults_; }
    const RegionXrayResults& getXrayResults() const { return xrayResults_; }

    // Spectra after a run.
    std::int32_t getLineCount() const { return lineCount_; }
    double getDetectedTotal() const { return detectedTotal_; }
    double getEnergyWeightedDetectedTotal() const { return energyWeightedDetectedTotal_; }
    void setDetectedTotals(std::int32_t lineCount, double detectedTotal, double energyWeightedTotal);
    stcVec<>& getSpectrum(Spectrum k) { return spectra_[k]; }
    const stcVec<>& getSpectrum(Spectrum k) const { return spectra_[k]; }
    double getPhotonsToSimulate() const { return photonsToSimulate_; }
    void setPhotonsToSimulate(double photons) { photonsToSimulate_ = photons; }
    double getDetectedCharacteristicTotal() const { return detectedCharacteristicTotal_; }
    void setDetectedCharacteristicTotal(double total) { detectedCharacteristicTotal_ = total; }
    double getDetectedContinuumTotal() const { return detectedContinuumTotal_; }
    void setDetectedContinuumTotal(double total) { detectedContinuumTotal_ = total; }
    std::int32_t getSavedLineCount() const { return savedLineCount_; }
    double getSavedDetectedTotal() const { return savedDetectedTotal_; }
    double getSavedEnergyWeightedDetectedTotal() const { return savedEnergyWeightedDetectedTotal_; }
    void setSavedDetectedTotals(std::int32_t lineCount, double detectedTotal, double energyWeightedTotal);
    // 9 rows (lines) by one column per atom, kept by the atom-spectrum step.
    stcMtxQD& getLineMatrix(int k) { return lineMatrices_[k]; }
    const stcMtxQD& getLineMatrix(int k) const { return lineMatrices_[k]; }
    stcVec<>& getSimulatedSpectrum() { return simulatedSpectrum_; }
    const stcVec<>& getSimulatedSpectrum() const { return simulatedSpectrum_; }

  private:
    void chooseAtomAndScatter(ScatteringAngles& angles, double energy_keV, bool incident) const;
    // Sum of f(atom) over the atoms, in their order.
    template <class F>
    double sumOverAtoms(F f) const {
        double sum = 0.0;
        for (int i = 0; i < atomCount_; ++i) sum += f(*atoms_[i]);
        return sum;
    }
    // The region's mass absorption coefficient: the atoms' own, weighted by mass fraction.
    double computeMac_cm2_g(double energy_keV) const;
    StoppingAtomList getStoppingAtoms() const { return StoppingAtomList(stoppingAtoms_, atomCount_); }
    void writeContinuumPhiRhoBlock(std::ostream& out, const stcVec<>& windowEnergies_keV, int regionIndex,
                                   int axis, const char* axisLabel, int window) const;
    void writeContinuumMapBlock(std::ostream& out, const stcVec<>& windowEnergies_keV, bool emitted,
                                int regionIndex, int plane, const char* planeLabel, int window) const;
    void writeLinePhiRhoBlock(std::ostream& out, int regionIndex, int atomIndex, int axis,
                              const char* axisLabel, int line) const;
    void writeLineMapBlock(std::ostream& out, bool emitted, int regionIndex, int atomIndex, int plane,
                           const char* planeLabel, int line) const;

    qelVolume volume_;
    RegionModels models_;
    std::int32_t atomCount_ = 0;
    std::unique_ptr<Atom> atoms_[kMaximumAtoms];
    // What the stopping-power sums read of each atom, refreshed with the stopping weights.
    StoppingAtom stoppingAtoms_[kMaximumAtoms];
    double meanAtomicNumber_ = 0.0;
    double meanAtomicWeight_g_mol_ = 0.0;
    std::uint8_t useUserDensity_ = 0;
    double userDensity_g_cm3_ = 0.0;
    double computedDensity_g_cm3_ = 0.0;
    double density_g_cm3_ = 0.0;
    double atomicDensity_1_A3_ = 0.0;
    double sigmaIncident_1_A_ = 0.0;
    double sigma_1_A_ = 0.0;
    double extents_A_[3] = {};
    double voxelSteps_A_[3] = {};
    stcVec<> absorption_1_A_;
    stcVec<> continuumGenerated_;
    stcVec<> continuumEmitted_;
    qelVoxelSpace1DPtr voxels_;
    double depositedEnergy_keV_ = 0.0;
    std::int32_t lineCount_ = 0;
    double detectedTotal_ = 0.0;
    double energyWeightedDetectedTotal_ = 0.0;
    RegionXrayResults xrayResults_;
    stcVec<> spectra_[kSpectrumCount];
    double photonsToSimulate_ = 0.0;
    double detectedCharacteristicTotal_ = 0.0;
    double detectedContinuumTotal_ = 0.0;
    std::int32_t savedLineCount_ = 0;
    double savedDetectedTotal_ = 0.0;
    double savedEnergyWeightedDetectedTotal_ = 0.0;
    stcMtxQD lineMatrices_[2];
    stcVec<> simulatedSpectrum_;
    RandomNumberGenerator* generator_;  // process-wide, not owned
};
