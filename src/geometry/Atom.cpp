/*
 * Holds one element of a region and its share of the run. Construction reads the element data and
 * initialises the model block, and the region fills the composition fields and line absorption
 * rows. setupForRun prepares the X-ray sets and voxel grid for the incident energy, and the
 * deposit methods scale the step arrays the transport writes into a voxel entry. The random number
 * generator is the shared process-wide instance.
 */
#include "geometry/Atom.h"

#include <algorithm>

#include "TextFormat.h"
#include "geometry/SpectrumText.h"
#include "models/xray/MassAbsorptionCoefficient.h"

Atom::Atom(int atomicNumber) : data_(atomicNumber) {
    reset();
    initializeModels();
}

// reset() runs first because it is the only place generator_ is set and it zeroes what the copy
// leaves out; the copied fields then overwrite its zeros.
Atom::Atom(const Atom& other) : data_(other.data_), models_(other.models_) {
    reset();
    atomicFraction_ = other.atomicFraction_;
    massFraction_ = other.massFraction_;
    molesPerGram_ = other.molesPerGram_;
    numberDensity_1_A3_ = other.numberDensity_1_A3_;
    stoppingWeight_ = other.stoppingWeight_;
    xrayResults_ = other.xrayResults_;
    lineAbsorption_ = stcMtxQD(other.lineAbsorption_);
    crossSectionIncident_A2_ = other.crossSectionIncident_A2_;
    crossSection_A2_ = other.crossSection_A2_;
    initializeModels();
}

Atom::~Atom() = default;

void Atom::initializeModels() {
    models_.initialize(data_.getAtomicNumber(), data_.getAtomicWeight_g_mol(), data_.getMassDensity_g_cm3());
}

void Atom::reset() {
    atomicFraction_ = 0.0;
    massFraction_ = 0.0;
    numberDensity_1_A3_ = 0.0;
    molesPerGram_ = 0.0;
    stoppingWeight_ = 0.0;
    xrayResults_.reset();
    crossSectionIncident_A2_ = 0.0;
    crossSection_A2_ = 0.0;
    depositedEnergy_keV_ = 0.0;
    setSpectrumSummary(0, 0.0, 0.0);
    // generator_ has no member initialiser, so both constructors rely on this line before any
    // draw.
    generator_ = &RandomNumberGenerator::getInstance();
}

StoppingAtom Atom::getStoppingAtom() const {
    StoppingAtom s;
    s.meanIonizationPotential_keV =
        models_.getMeanIonizationPotentialModel().getMeanIonizationPotential_keV();
    s.joyLuoK = models_.getEnergyLossModel().getJoyLuoK();
    s.stoppingWeight = stoppingWeight_;
    return s;
}

void Atom::setSpectrumSummary(std::int32_t lineCount, double detectedTotal, double energyWeightedTotal) {
    spectrumLineCount_ = lineCount;
    spectrumDetectedTotal_ = detectedTotal;
    spectrumEnergyWeightedTotal_ = energyWeightedTotal;
}

double Atom::computePolarAngle_rad(double energy_keV) const {
    // R from the atom's generator; the Browning branch draws from the model's.
    const double R = generator_->getRandomNumber();
    return models_.getCollisionModel().computePolarAngle_rad(data_.getAtomicNumber(), energy_keV, R);
}

void Atom::setupForRun(std::int32_t nx, std::int32_t ny, std::int32_t nz, double E0_keV) {
    // The sets describe this run's incident energy; shells and lines reached only by an earlier,
    // higher energy must not be listed again.
    xrayResults_.clear();
    // A shell is kept only when its edge is above 0 and E0 reaches it: with E0 = 5 keV, a K edge
    // of 9 keV and an L3 edge of 0.9 keV, K is left out and L kept.
    xrayResults_.initializeSubshells(E0_keV, data_.getIonizationEnergy_keV(kSubshellK),
                                     data_.getIonizationEnergy_keV(kSubshellL3),
                                     data_.getIonizationEnergy_keV(kSubshellM5));
    xrayResults_.initializeLineFactors(E0_keV, static_cast<int>(data_.getAtomicNumber()));
    // Zeroed so a deposit made before the transport writes this run's step values adds nothing.
    std::fill_n(shellIonizations_, kShellGroupSlots, 0.0);
    std::fill_n(lineEmissions_, kNumberOfXrayLines, 0.0);

    // Voxel size comes from a cube of side R, the range at E0, and the three voxel counts.
    const double R = models_.getElectronRangeModel().computeGridRange_A(E0_keV);
    voxels_.setupAtom(kShellGroupSlots, kNumberOfXrayLines, nx, ny, nz,
                      stcVoxelSpace::computeVoxelSize({R, R, R}, nx, ny, nz));
}

void Atom::addRegionLineAbsorption(std::int32_t regionIndex, double factor, const Atom& absorbing) {
    if (regionIndex < 0 || regionIndex >= lineAbsorption_.rows() ||
        lineAbsorption_.cols() < kNumberOfXrayLines || lineAbsorption_.isDiagonal())
        return;
    double* row = lineAbsorption_.getRow(regionIndex);
    const unsigned int Z = static_cast<unsigned int>(data_.getAtomicNumber());
    for (int line = 0; line < kNumberOfXrayLines; ++line) {
        if (!xrayResults_.hasShell(getShellGroup(line))) continue;
        const double E_keV = getXrayLineEnergy_keV(Z, toXrayLine(line));
        // The negated test also skips a NaN energy. Example: MAC 100 cm²/g, mass fraction 0.5 and
        // factor 8e-8 (density 8 g/cm³) add 4e-6 per Å.
        if (!(E_keV > 0.0)) continue;
        row[line] += Mac_cm2_g(E_keV, absorbing.getAtomicNumber()) * absorbing.getMassFraction() * factor;
    }
}

void Atom::depositXraysAlongStep(std::int32_t ix, std::int32_t iy, std::int32_t iz, double energy_keV,
                                 double fraction) {
    if (fraction == 0.0) return;
    // Emitted lines use the fraction rounded to float and sum in double before storing; the
    // generated group multiplies in double and rounds the product.
    const float singleFraction = static_cast<float>(fraction);
    stcVoxelEntryPtr entry;  // looked up once, and only when a group is deposited
    for (int g = 0; g < kShellGroupsUsed; ++g) {
        // Skipped when the atom lacks the shell or the energy is below its edge, e.g. 5 keV
        // against a 9 keV K edge.
        if (!xrayResults_.hasShell(g) || energy_keV < data_.getIonizationEnergy_keV(getShellGroupSubshell(g)))
            continue;
        if (!entry) {
            entry = voxels_.getEntry(ix, iy, iz);
            if (!entry) return;  // outside the grid or out of memory: nothing to add to
        }
        entry.generated(g) += static_cast<float>(fraction * shellIonizations_[g]);
        for (int line = kXrayLineGroups[g].firstLine; line <= kXrayLineGroups[g].lastLine; ++line)
            entry.emitted(line) = static_cast<float>(double(entry.emitted(line)) +
                                                     double(singleFraction) * lineEmissions_[line]);
    }
}

void Atom::depositXraysAtMidpoint(std::int32_t ix, std::int32_t iy, std::int32_t iz, double energy_keV) {
    // With a fraction of exactly 1 the along-step rounding is that of a whole deposit.
    depositXraysAlongStep(ix, iy, iz, energy_keV, 1.0);
}

void Atom::writeSpectraText(std::ostream& out, int regionIndex, double E0_keV) const {
    // The heading reads e.g. "Region[2] Iron Spectra", then a blank line.
    printText(out, "Region[%d] %s %s\n\n", regionIndex, data_.getName().c_str(), "Spectra");
    writeSpectrumChannels(out, xrayResults_.getDetectedBroadenedLineSpectrum(), E0_keV);
}
