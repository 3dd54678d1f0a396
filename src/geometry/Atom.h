#pragma once
// One element of one region: its element data, its own model block with the per-element constants,
// its share of the region's composition, its elastic cross sections, its X-ray tallies, the line
// absorption matrix and the voxel tally of generated and emitted X-rays. The region creates, orders
// and deletes its atoms and fills the composition fields; the transport writes the per-step values.
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "geometry/AtomData.h"
#include "geometry/AtomXrayResults.h"
#include "geometry/qelVoxelSpace1DPtr.h"
#include "geometry/stcMtxQD.h"
#include "models/AtomModels.h"
#include "models/RandomNumberGenerator.h"
#include "models/RegionEnergyLossModel.h"

class Atom {
  public:
    // Shell groups of the voxel tally and the step ionisations: 0 K, 1 L (subshell L3), 2 M (M5).
    static constexpr int kShellGroupSlots = 5;
    static constexpr int kShellGroupsUsed = 3;

    // The element data of Z and the model constants of the pure element. Z outside 1..96 gives an
    // "Undefined" atom with every number 0.
    explicit Atom(int atomicNumber);
    // Copies the model block, the composition fields, the cross sections, the X-ray tallies and the
    // line matrix; the deposited energy, the spectrum summary, the voxel tally and the step values
    // start empty.
    Atom(const Atom& other);
    Atom& operator=(const Atom&) = delete;
    virtual ~Atom();

    // Composition, cross sections, tallies, deposited energy and spectrum summary back to 0.
    void reset();

    const AtomData& getAtomData() const { return data_; }
    double getAtomicNumber() const { return data_.getAtomicNumber(); }
    AtomModels& getModels() { return models_; }
    const AtomModels& getModels() const { return models_; }

    double getAtomicFraction() const { return atomicFraction_; }
    void setAtomicFraction(double x) { atomicFraction_ = x; }
    double getMassFraction() const { return massFraction_; }
    void setMassFraction(double w) { massFraction_ = w; }
    double getNumberDensity_1_A3() const { return numberDensity_1_A3_; }
    void setNumberDensity_1_A3(double n) { numberDensity_1_A3_ = n; }
    double getMolesPerGram() const { return molesPerGram_; }  // w / A
    void setMolesPerGram(double value) { molesPerGram_ = value; }
    double getStoppingWeight() const { return stoppingWeight_; }  // w Z / A
    void setStoppingWeight(double value) { stoppingWeight_ = value; }
    // What the region's stopping-power sums read of this atom.
    StoppingAtom getStoppingAtom() const;

    double getDepositedEnergy_keV() const { return depositedEnergy_keV_; }
    void addDepositedEnergy_keV(double dE) { depositedEnergy_keV_ += dE; }

    AtomXrayResults& getXrayResults() { return xrayResults_; }
    const AtomXrayResults& getXrayResults() const { return xrayResults_; }

    // Spectrum summary, written by the atom-spectrum step after a run.
    std::int32_t getSpectrumLineCount() const { return spectrumLineCount_; }
    double getSpectrumDetectedTotal() const { return spectrumDetectedTotal_; }
    double getSpectrumEnergyWeightedTotal() const { return spectrumEnergyWeightedTotal_; }
    void setSpectrumSummary(std::int32_t lineCount, double detectedTotal, double energyWeightedTotal);

    // One row per region of the specimen, one column per line: the region's linear absorption
    // coefficient (1/A) at this element's line energy. Sized by the specimen.
    stcMtxQD& getLineAbsorptionMatrix() { return lineAbsorption_; }
    const stcMtxQD& getLineAbsorptionMatrix() const { return lineAbsorption_; }
    qelVoxelSpace1DPtr& getVoxelSpace() { return voxels_; }
    const qelVoxelSpace1DPtr& getVoxelSpace() const { return voxels_; }

    // Values of the current step, written by the transport: ionisations per shell group (slots 0 K,
    // 1 L3, 2 M5) and emissions per line.
    double* getShellIonizations() { return shellIonizations_; }
    const double* getShellIonizations() const { return shellIonizations_; }
    double* getLineEmissions() { return lineEmissions_; }
    const double* getLineEmissions() const { return lineEmissions_; }

    // Elastic cross sections (A^2) at the incident and at the current energy, stored by the region.
    double getCrossSectionAtIncidentEnergy_A2() const { return crossSectionIncident_A2_; }
    void setCrossSectionAtIncidentEnergy_A2(double sigma) { crossSectionIncident_A2_ = sigma; }
    double getCrossSection_A2() const { return crossSection_A2_; }
    void setCrossSection_A2(double sigma) { crossSection_A2_ = sigma; }

    RandomNumberGenerator& getRandomNumberGenerator() const { return *generator_; }

    // The atom's total elastic cross section at E (keV), with its scaling factor.
    double computeTotalCrossSection_A2(double energy_keV) const {
        return models_.getCrossSectionModel().computeTotalCrossSection_A2(energy_keV);
    }
    // Polar angle of an elastic collision at E: one number from the atom's generator, then the
    // sampler of the collision model choice (0 for an unknown choice, after the draw).
    double computePolarAngle_rad(double energy_keV) const;

    // Prepares the X-ray tallies and the voxel tally of a run at incident energy E0.
    void setupForRun(std::int32_t nx, std::int32_t ny, std::int32_t nz, double E0_keV);
    // Adds the absorbing atom's share of region k's linear absorption at each line this atom emits:
    // MAC(line energy, absorbing Z) x absorbing mass fraction x factor (the region passes its density
    // x 1e-8, giving 1/A). Nothing for a row or column outside the matrix.
    void addRegionLineAbsorption(std::int32_t regionIndex, double factor, const Atom& absorbing);
    // Adds the step's ionisations and emissions, times the fraction, to voxel (ix, iy, iz) for every
    // shell group the atom holds and E reaches. A fraction of 0 adds nothing and creates no entry.
    void depositXraysAlongStep(std::int32_t ix, std::int32_t iy, std::int32_t iz, double energy_keV,
                               double fraction);
    void depositXraysAtMidpoint(std::int32_t ix, std::int32_t iy, std::int32_t iz, double energy_keV);

    // The detected line spectrum, spread by the detector response, as text: a heading, then per
    // channel the energy and the value (0 written as 0.1 for logarithmic plots).
    void writeSpectraText(std::ostream& out, int regionIndex, double E0_keV) const;

    // Shell group of a line: 0 for lines 0-3, 1 for 4-7, 2 for 8 (kXrayLineGroups).
    static int getShellGroup(int line) { return getXrayLineGroup(line); }
    // The subshell whose ionisation energy is the edge of a shell group: 0, 3 or 8.
    static int getShellGroupSubshell(int group) { return kXrayLineGroups[group].subshell; }

  private:
    void initializeModels();

    AtomData data_;
    AtomModels models_;
    double atomicFraction_ = 0.0;
    double massFraction_ = 0.0;
    double numberDensity_1_A3_ = 0.0;
    double molesPerGram_ = 0.0;
    double stoppingWeight_ = 0.0;
    double depositedEnergy_keV_ = 0.0;
    AtomXrayResults xrayResults_;
    std::int32_t spectrumLineCount_ = 0;
    double spectrumDetectedTotal_ = 0.0;
    double spectrumEnergyWeightedTotal_ = 0.0;
    stcMtxQD lineAbsorption_;
    qelVoxelSpace1DPtr voxels_;
    double shellIonizations_[kShellGroupSlots] = {};
    double lineEmissions_[kNumberOfXrayLines] = {};
    double crossSectionIncident_A2_ = 0.0;
    double crossSection_A2_ = 0.0;
    RandomNumberGenerator* generator_;  // process-wide, not owned
};
