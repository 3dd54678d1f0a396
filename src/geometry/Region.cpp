/*
 * Holds one material of the specimen: up to kMaximumAtoms atoms kept in ascending order of atomic
 * number, the densities and mean values derived from their mass fractions, the macroscopic cross
 * sections used to sample free paths and pick a scattering atom, and the voxel grids into which
 * continuum and line X-rays are booked and from which the text exports are made. Edits through
 * addElement or removeElement only change the atom list, and update() must then run to refresh
 * every derived value in a fixed order. updateIncidentCrossSections or updateCrossSections must
 * run before the matching free-path or scattering call. setupResultMaps must run before any
 * deposit.
 */
#include "geometry/Region.h"

#include <algorithm>
#include <cmath>

#include "DoubleEpsilon.h"
#include "PhysicalConstants.h"
#include "TextFormat.h"
#include "geometry/ElectronSpeed.h"
#include "geometry/ProfilePosition.h"
#include "geometry/SpectrumText.h"
#include "geometry/VoxelWalk.h"
#include "geometry/stcLine.h"
#include "models/Element.h"
#include "models/Ran3.h"
#include "models/xray/MassAbsorptionCoefficient.h"

namespace {

// 1 cm is 1e8 A, so 1 cm^3 is 1e24 A^3; dividing a count per cm^3 by this gives a count per A^3.
constexpr double kCubicAngstromPerCm3 = 1e24;  // A^3 per cm^3

// Writes the matrix transposed: each output line holds column j of every row, tab-separated, so a
// map with 3 rows and 2 columns gives 2 lines of 3 values.
void writeMapBody(std::ostream& out, const stcMtxQD& map) {
    for (int j = 0; j < map.cols(); ++j) {
        for (int i = 0; i < map.rows(); ++i) printText(out, "%e\t", map.getRow(i)[j]);
        printText(out, "\n");
    }
}

// Each row is position in nm, generated, emitted; emitted is indexed with generated's length, so
// it must be at least as long.
void writeProfileBody(std::ostream& out, int axis, double voxelSize_A, const stcVec<>& generated,
                      const stcVec<>& emitted) {
    const std::int32_t n = generated.length();
    for (std::int32_t i = 0; i < n; ++i)
        printText(out, "%e\t%e\t%e\n", computeProfilePosition_nm(axis, voxelSize_A, n, i), generated[i],
                  emitted[i]);
    printText(out, "\n");
}

// 0, 1 and 2 are X, Y and Z, as in computeProfilePosition_nm; the same test checks plane indices.
bool isAxis(int axis) {
    return axis >= 0 && axis <= 2;
}

// Every block with `all`, each followed by a blank line; else the one asked for.
template <class WriteBlock>
void writeBlocks(std::ostream& out, bool all, int one, int count, WriteBlock writeBlock) {
    // A single block gets no trailing blank lines, and `one` is not range-checked here; each block
    // writer rejects an index out of range.
    if (!all) {
        writeBlock(one);
        return;
    }
    for (int k = 0; k < count; ++k) {
        writeBlock(k);
        printText(out, "\n\n");
    }
}

}  // namespace

Region::Region() {
    // replaceVolume true, so a new region starts with the default box volume.
    reset(true);
}

// The delegation gives a fully reset region before copyFrom fills it.
Region::Region(const Region& other) : Region() {
    copyFrom(other);
}

Region::~Region() = default;

// Atoms are released but their slots remain, as null pointers. With replaceVolume false the volume
// survives, which update relies on when the last atom has gone.
void Region::reset(bool replaceVolume) {
    for (std::unique_ptr<Atom>& atom : atoms_) atom.reset();
    atomCount_ = 0;
    meanAtomicNumber_ = 0.0;
    meanAtomicWeight_g_mol_ = 0.0;
    useUserDensity_ = 0;
    userDensity_g_cm3_ = 0.0;
    computedDensity_g_cm3_ = 0.0;
    density_g_cm3_ = 0.0;
    atomicDensity_1_A3_ = 0.0;
    sigmaIncident_1_A_ = 0.0;
    sigma_1_A_ = 0.0;
    std::fill_n(extents_A_, 3, 0.0);
    std::fill_n(voxelSteps_A_, 3, 0.0);
    depositedEnergy_keV_ = 0.0;
    setDetectedTotals(0, 0.0, 0.0);
    photonsToSimulate_ = 0.0;
    detectedCharacteristicTotal_ = 0.0;
    detectedContinuumTotal_ = 0.0;
    setSavedDetectedTotals(0, 0.0, 0.0);
    generator_ = &RandomNumberGenerator::getInstance();
    if (replaceVolume) volume_.setDefaultVolume(qelVolumeConvex::kBox);
}

void Region::clear() {
    reset(true);
}

void Region::copyFrom(const Region& other) {
    // Self-copy returns early, since clear() would otherwise destroy the atoms about to be copied.
    if (this == &other) return;
    clear();
    // Each copied atom takes the other region's cross-section scaling factor, not the one of this
    // region's models.
    const double scaling = other.models_.getAtomModels().getCrossSectionModel().getScalingFactor();
    for (int i = 0; i < other.atomCount_; ++i) {
        atoms_[i] = std::make_unique<Atom>(*other.atoms_[i]);
        atoms_[i]->getModels().getCrossSectionModel().setScalingFactor(scaling);
    }
    atomCount_ = other.atomCount_;
    volume_.copy(other.volume_);
    // The bounding sphere is derived from the copied volume rather than copied.
    volume_.boundingSphere.radius = volume_.getBoundingRadius();
    volume_.boundingSphere.centre = volume_.getCenter();
    // The density settings are copied before update so that computeMassDensity picks the same user
    // or computed density.
    useUserDensity_ = other.useUserDensity_;
    userDensity_g_cm3_ = other.userDensity_g_cm3_;
    computedDensity_g_cm3_ = other.computedDensity_g_cm3_;
    density_g_cm3_ = other.density_g_cm3_;
    atomicDensity_1_A3_ = other.atomicDensity_1_A3_;
    update();
}

void Region::addElement(int atomicNumber, double massFraction) {
    // An invalid or duplicate atomic number, or a full list, is ignored silently; nothing is
    // recomputed, so update must follow.
    if (!isValidAtomicNumber(atomicNumber) || hasElement(atomicNumber) || atomCount_ >= kMaximumAtoms) return;
    auto atom = std::make_unique<Atom>(atomicNumber);
    atom->setMassFraction(massFraction);
    atom->getModels().getCrossSectionModel().setScalingFactor(
        models_.getAtomModels().getCrossSectionModel().getScalingFactor());
    // Insertion keeps the ascending order of atomic number.
    int i = atomCount_;
    // Insertion shift: with Z 6 and 26 present, adding 14 starts at i = 2, moves 26 to slot 2,
    // stops at 6 and places 14 in slot 1, giving 6, 14, 26.
    while (i > 0 && atoms_[i - 1]->getAtomicNumber() > atom->getAtomicNumber()) {
        atoms_[i] = std::move(atoms_[i - 1]);
        --i;
    }
    atoms_[i] = std::move(atom);
    ++atomCount_;
}

bool Region::hasElement(int atomicNumber) const {
    if (!isValidAtomicNumber(atomicNumber)) return false;
    for (int i = 0; i < atomCount_; ++i)
        if (static_cast<int>(atoms_[i]->getAtomicNumber()) == atomicNumber) return true;
    return false;
}

void Region::removeElement(int index) {
    if (index < 0 || index >= atomCount_ || !atoms_[index]) return;
    // Shifting left keeps the ascending order; the last slot is then emptied. Derived values stay
    // stale until update.
    for (int i = index; i + 1 < atomCount_; ++i) atoms_[i] = std::move(atoms_[i + 1]);
    atoms_[atomCount_ - 1].reset();
    --atomCount_;
}

// The steps depend on one another: atomic fractions feed the means, the mass density feeds the
// number densities, those feed the atomic density, and the means feed the models. A false return
// leaves the values of the steps already done in place.
bool Region::update() {
    // With no atoms the derived values are zeroed but the volume is kept.
    if (atomCount_ == 0) {
        reset(false);
        return false;
    }
    // The mass fractions need not sum to 1; only a total above epsilon is required, and the atomic
    // fractions are normalised below.
    if (computeTotalMassFraction() <= kDoubleEpsilon) return false;
    for (int i = 0; i < atomCount_; ++i) {
        Atom& a = *atoms_[i];
        a.setMolesPerGram(a.getMassFraction() / a.getAtomData().getAtomicWeight_g_mol());
    }
    if (!computeAtomicFractions()) return false;
    if (!computeMassDensity()) return false;
    computeNumberDensities();
    computeStoppingWeights();
    computeMeanAtomicNumber();
    computeMeanAtomicWeight();
    if (!computeAtomicDensity()) return false;
    updateModels();
    return true;
}

void Region::setUseUserDensity(bool flag) {
    const std::uint8_t value = flag ? 1 : 0;
    // Only a change of the flag triggers the recomputation.
    if (value == useUserDensity_) return;
    useUserDensity_ = value;
    update();
}

double Region::computeTotalMassFraction() const {
    return sumOverAtoms([](const Atom& a) { return a.getMassFraction(); });
}

// x_i = (w_i / A_i) / sum(w_j / A_j). Example: w = 0.5 and 0.5 with A = 12 and 24 gives 0.0417 and
// 0.0208, S = 0.0625, fractions 2/3 and 1/3.
bool Region::computeAtomicFractions() {
    const double S = sumOverAtoms(
        [](const Atom& a) { return a.getMassFraction() / a.getAtomData().getAtomicWeight_g_mol(); });
    if (!(S > 0.0)) return false;
    for (int i = 0; i < atomCount_; ++i) {
        Atom& a = *atoms_[i];
        a.setAtomicFraction(a.getMassFraction() / a.getAtomData().getAtomicWeight_g_mol() / S);
    }
    return true;
}

bool Region::computeMassDensity() {
    const double T = sumOverAtoms(
        [](const Atom& a) { return a.getMassFraction() / a.getAtomData().getMassDensity_g_cm3(); });
    if (!(T > 0.0)) return false;
    computedDensity_g_cm3_ = 1.0 / T;
    density_g_cm3_ = useUserDensity_ != 0 ? userDensity_g_cm3_ : computedDensity_g_cm3_;
    return true;
}

// n_i = rho N_A w_i / A_i / 1e24. Example: pure silicon, rho 2.33, A 28.0855 gives 4.996e22 per
// cm^3, that is 0.04996 per A^3.
void Region::computeNumberDensities() {
    for (int i = 0; i < atomCount_; ++i) {
        Atom& a = *atoms_[i];
        a.setNumberDensity_1_A3(density_g_cm3_ * kAvogadro * a.getMassFraction() /
                                a.getAtomData().getAtomicWeight_g_mol() / kCubicAngstromPerCm3);
    }
}

// Weight w_i Z_i / A_i; stoppingAtoms_ is filled at the same index as atoms_, so both keep the
// atomic-number order.
void Region::computeStoppingWeights() {
    for (int i = 0; i < atomCount_; ++i) {
        Atom& a = *atoms_[i];
        a.setStoppingWeight(a.getMassFraction() / a.getAtomData().getAtomicWeight_g_mol() *
                            a.getAtomicNumber());
        stoppingAtoms_[i] = a.getStoppingAtom();
    }
}

void Region::computeMeanAtomicNumber() {
    meanAtomicNumber_ =
        sumOverAtoms([](const Atom& a) { return a.getAtomicFraction() * a.getAtomicNumber(); });
}

void Region::computeMeanAtomicWeight() {
    meanAtomicWeight_g_mol_ = sumOverAtoms(
        [](const Atom& a) { return a.getAtomicFraction() * a.getAtomData().getAtomicWeight_g_mol(); });
}

// Harmonic mean 1 / sum(x_i / n_i); atoms with zero number density are skipped so they cannot
// divide by zero.
bool Region::computeAtomicDensity() {
    double U = 0.0;
    for (int i = 0; i < atomCount_; ++i) {
        const double n = atoms_[i]->getNumberDensity_1_A3();
        if (n != 0.0) U += atoms_[i]->getAtomicFraction() / n;
    }
    if (!(U > 0.0)) return false;
    atomicDensity_1_A3_ = 1.0 / U;
    return true;
}

void Region::updateModels() {
    // Needs the means and density computed before, which is why update calls it last.
    models_.getAtomModels().initialize(meanAtomicNumber_, meanAtomicWeight_g_mol_, density_g_cm3_);
    models_.getEnergyLossModel().setMassDensity(density_g_cm3_);
}

// The incident-energy sum is kept apart from the per-step one, so stepping at other energies does
// not overwrite it. Both give Sigma = sum sigma_i n_i in 1/A.
void Region::updateIncidentCrossSections(double E0_keV) {
    for (int i = 0; i < atomCount_; ++i)
        atoms_[i]->setCrossSectionAtIncidentEnergy_A2(atoms_[i]->computeTotalCrossSection_A2(E0_keV));
    sigmaIncident_1_A_ = sumOverAtoms(
        [](const Atom& a) { return a.getCrossSectionAtIncidentEnergy_A2() * a.getNumberDensity_1_A3(); });
}

void Region::updateCrossSections(double energy_keV) {
    for (int i = 0; i < atomCount_; ++i)
        atoms_[i]->setCrossSection_A2(atoms_[i]->computeTotalCrossSection_A2(energy_keV));
    sigma_1_A_ =
        sumOverAtoms([](const Atom& a) { return a.getCrossSection_A2() * a.getNumberDensity_1_A3(); });
}

double Region::sampleFreePathAtIncidentEnergy(double u) const {
    // Valid only after updateIncidentCrossSections has set the sum.
    return meanFreePaths(u) / sigmaIncident_1_A_;
}

double Region::sampleFreePath(double u) const {
    return meanFreePaths(u) / sigma_1_A_;
}

void Region::chooseAtomAndScatterAtIncidentEnergy(ScatteringAngles& angles, double E0_keV) const {
    chooseAtomAndScatter(angles, E0_keV, true);
}

void Region::chooseAtomAndScatter(ScatteringAngles& angles, double energy_keV) const {
    chooseAtomAndScatter(angles, energy_keV, false);
}

// The atom is picked in proportion to its share sigma_i n_i. Example: shares 0.3 and 0.1, total
// 0.4, random 0.9 gives target 0.36, above 0.3 and not above 0.4, so atom 1. With no atoms, the
// angles are left untouched.
void Region::chooseAtomAndScatter(ScatteringAngles& angles, double energy_keV, bool incident) const {
    if (atomCount_ == 0) return;
    const double target = generator_->getRandomNumber() * (incident ? sigmaIncident_1_A_ : sigma_1_A_);
    // When rounding left the sum below the target, the last atom scatters.
    const int chosen = std::min(findAtomByCrossSection(target, incident), atomCount_ - 1);

    const double theta = atoms_[chosen]->computePolarAngle_rad(energy_keV);
    // The azimuth is uniform in [0, 2 pi) and comes from ran3, not from generator_.
    const double phi = 2.0 * PI * ran3();
    angles.theta = theta;
    angles.phi = phi;
    angles.cosTheta = std::cos(theta);
    angles.sinTheta = std::sin(theta);
    angles.cosPhi = std::cos(phi);
    angles.sinPhi = std::sin(phi);
}

// Returns the first atom whose cumulative share reaches the target, or atomCount_ when none does;
// the caller clamps that.
int Region::findAtomByCrossSection(double target, bool incident) const {
    double cumulative = 0.0;
    for (int i = 0; i < atomCount_; ++i) {
        const Atom& a = *atoms_[i];
        cumulative += (incident ? a.getCrossSectionAtIncidentEnergy_A2() : a.getCrossSection_A2()) *
                      a.getNumberDensity_1_A3();
        if (!(target > cumulative)) return i;
    }
    return atomCount_;
}

// Returns the remaining energy, not the loss. The model's dE is expected negative: E = 10 keV with
// dE = -0.2 gives 9.8, while a positive dE or a loss above the energy, such as -12, gives 0.
double Region::computeEnergyLoss(double path_A, double energy_keV, double beta) const {
    const double dE =
        models_.getEnergyLossModel().computeEnergyLoss_keV(path_A, energy_keV, beta, getStoppingAtoms());
    if (dE > 0.0 || -dE > energy_keV) return 0.0;
    return energy_keV + dE;
}

double Region::computeMacroscopicCrossSection(double energy_keV) const {
    return sumOverAtoms([energy_keV](const Atom& a) {
        return a.computeTotalCrossSection_A2(energy_keV) * a.getNumberDensity_1_A3();
    });
}

// Integrates dE / (dE/ds) with 1024 steps of h = E / 1024 from h up to E, so E = 0 is never
// evaluated. Example: E = 10 keV gives h of about 0.00977 keV.
double Region::computeElectronRange(double energy_keV) const {
    const double h = energy_keV * 0.0009765625;
    const StoppingAtomList atoms = getStoppingAtoms();
    double sum = 0.0;
    for (int i = 1; i <= 1024; ++i) {
        const double E = i * h;
        const double beta = computeSpeed_m_s(E) / kSpeedOfLight_m_s;
        // The path of 1 A makes the model's result a loss per angstrom. It is negative, so the sum
        // is negative and is negated on return.
        sum += h / models_.getEnergyLossModel().computeEnergyLoss_keV(1.0, E, beta, atoms);
    }
    return -sum;
}

void Region::computeWindowAbsorptionCoefficients(const stcVec<>& windowEnergies_keV) {
    // Zeroed first, so an empty region or windows beyond the shorter length keep zero absorption.
    absorption_1_A_.zero();
    if (atomCount_ == 0) return;
    const int n = std::min(absorption_1_A_.length(), windowEnergies_keV.length());
    for (int i = 0; i < n; ++i)
        absorption_1_A_[i] =
            computeMac_cm2_g(windowEnergies_keV[i]) * density_g_cm3_ * kCentimetresPerAngstrom;
}

void Region::computeAbsorptionCoefficients(const stcVec<>& energies_keV, stcVec<>& coefficients) const {
    // With no atoms or a failed resize, the output keeps whatever it held before.
    if (atomCount_ == 0) return;
    if (!coefficients.resize(energies_keV.length(), true, 0.0)) return;
    const double factor = density_g_cm3_ * kCentimetresPerAngstrom;
    for (int i = 0; i < energies_keV.length(); ++i)
        coefficients[i] = factor * computeMac_cm2_g(energies_keV[i]);
}

double Region::computeMac_cm2_g(double energy_keV) const {
    // The mixture coefficient is the mass-fraction-weighted sum of the elements' coefficients.
    return sumOverAtoms([energy_keV](const Atom& a) {
        return Mac_cm2_g(energy_keV, a.getAtomicNumber()) * a.getMassFraction();
    });
}

void Region::addLineAbsorption(std::int32_t regionIndex, Atom& target) const {
    // Each atom of this region adds its absorption, with the same density factor, to the target
    // atom's line absorption for this region index.
    for (int j = 0; j < atomCount_; ++j)
        target.addRegionLineAbsorption(regionIndex, density_g_cm3_ * kCentimetresPerAngstrom, *atoms_[j]);
}

void Region::setupResultMaps(std::int32_t windows, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                             double E0_keV) {
    // Every atom's grids are set up with the same counts and energy. With windows 0 the continuum
    // vectors are emptied rather than created.
    for (int i = 0; i < atomCount_; ++i) atoms_[i]->setupForRun(nx, ny, nz, E0_keV);
    for (stcVec<>* v : {&absorption_1_A_, &continuumGenerated_, &continuumEmitted_}) {
        if (windows > 0)
            v->create(windows);
        else
            v->clear();
    }
    // The grid is a cube of side R, derived from the electron range at the incident energy, so
    // voxel steps and sizes differ between axes only when nx, ny and nz differ.
    const double R = models_.getAtomModels().getElectronRangeModel().computeGridRange_A(E0_keV);
    const stcPoint extents{R, R, R};
    setExtents_A(extents);
    setVoxelSteps_A(stcVoxelSpace::computeVoxelSteps(extents, nx, ny, nz));
    voxels_.setupRegion(windows, nx, ny, nz, stcVoxelSpace::computeVoxelSize(extents, nx, ny, nz));
}

std::int32_t Region::countCharacteristicLines() const {
    std::int32_t count = 0;
    for (int i = 0; i < atomCount_; ++i) {
        const Atom& a = *atoms_[i];
        const stcVec<>& detected = a.getXrayResults().getEmittedDetectedIntensities();
        const unsigned int Z = static_cast<unsigned int>(a.getAtomicNumber());
        // A line counts only when it was detected and has a nonzero tabulated energy; lines past
        // the vector's end are not counted.
        for (int line = 0; line < kNumberOfXrayLines && line < detected.length(); ++line)
            if (detected[line] != 0.0 && getXrayLineEnergy_keV(Z, toXrayLine(line)) != 0.0) ++count;
    }
    return count;
}

void Region::setExtents_A(const stcPoint& extents) {
    extents_A_[0] = extents.x;
    extents_A_[1] = extents.y;
    extents_A_[2] = extents.z;
}

void Region::setVoxelSteps_A(const stcPoint& steps) {
    voxelSteps_A_[0] = steps.x;
    voxelSteps_A_[1] = steps.y;
    voxelSteps_A_[2] = steps.z;
}

void Region::setDetectedTotals(std::int32_t lineCount, double detectedTotal, double energyWeightedTotal) {
    lineCount_ = lineCount;
    detectedTotal_ = detectedTotal;
    energyWeightedDetectedTotal_ = energyWeightedTotal;
}

void Region::setSavedDetectedTotals(std::int32_t lineCount, double detectedTotal,
                                    double energyWeightedTotal) {
    savedLineCount_ = lineCount;
    savedDetectedTotal_ = detectedTotal;
    savedEnergyWeightedDetectedTotal_ = energyWeightedTotal;
}

void Region::depositXraysAlongStep(std::int32_t firstWindow, std::int32_t lastWindow, const stcPoint& start,
                                   const stcPoint& direction, double energy_keV, double length_A) {
    VoxelWalk walk(voxels_);
    // A piece shorter than this is not booked; a probe this far into a voxel tells whether its piece
    // still lies in the volume.
    const double shortest = walk.getShortestPiece();
    double d = length_A;
    // A step no longer than the shortest piece books nothing.
    if (shortest >= d) return;

    stcPoint P = start;
    // From a start outside the volume, the step is clipped to its entry point; a line that misses
    // the volume books nothing.
    if (!volume_.containsPoint(P)) {
        LineSegment crossing;
        if (volume_.intersectLine(stcLine(P, direction, d), crossing) == 0) return;
        P = crossing.entryPoint;
        d -= crossing.entryDistance;
    }
    if (!walk.start(P, direction, d)) return;
    // The fractions are shares of what is left of the step from where it enters the grid.
    d -= walk.getEntryDistance();
    // Example: a step of 10 A entering the grid after 2 A leaves d = 8, so a piece of 2 A books a
    // fraction of 0.25.
    if (!(d > 0.0)) return;

    walk.run([&](std::int32_t ix, std::int32_t iy, std::int32_t iz, double t, double piece) {
        // A voxel whose probe point lies outside the volume gets no deposit, and the callback
        // answers false to the walk.
        if (!volume_.containsPoint(P + (t + shortest) * direction)) return false;
        depositXraysInVoxel(firstWindow, lastWindow, ix, iy, iz, energy_keV, piece / d);
        return true;
    });
}

void Region::depositXraysInVoxel(std::int32_t firstWindow, std::int32_t lastWindow, std::int32_t ix,
                                 std::int32_t iy, std::int32_t iz, double energy_keV, double fraction) {
    // The continuum entries take the fraction as float, while the atoms receive it as double.
    const float w = static_cast<float>(fraction);
    const stcVoxelEntryPtr entry = voxels_.getEntry(ix, iy, iz, lastWindow + 1);
    // Without an entry the continuum is skipped, but the atoms still book their lines.
    if (entry) {
        entry.addToGenerated(firstWindow, lastWindow, continuumGenerated_, w);
        entry.addToEmitted(firstWindow, lastWindow, continuumEmitted_, w);
    }
    for (int i = 0; i < atomCount_; ++i) atoms_[i]->depositXraysAlongStep(ix, iy, iz, energy_keV, fraction);
}

void Region::depositXraysAtMidpoint(std::int32_t firstWindow, std::int32_t lastWindow, const stcPoint& start,
                                    const stcPoint& end, double energy_keV) {
    // The whole step is booked, with weight 1, into the voxel at its midpoint; a midpoint outside
    // the grid books nothing.
    const stcPoint mid = (end - start) * 0.5 + start;
    std::int32_t ix, iy, iz;
    if (!voxels_.computeIndices(mid, ix, iy, iz)) return;
    const stcVoxelEntryPtr entry = voxels_.getEntry(ix, iy, iz, lastWindow + 1);
    if (entry) {
        entry.addToGenerated(firstWindow, lastWindow, continuumGenerated_, 1.0f);
        entry.addToEmitted(firstWindow, lastWindow, continuumEmitted_, 1.0f);
    }
    for (int i = 0; i < atomCount_; ++i) atoms_[i]->depositXraysAtMidpoint(ix, iy, iz, energy_keV);
}

void Region::writeContinuumPhiRhoText(std::ostream& out, const stcVec<>& windowEnergies_keV, int regionIndex,
                                      int axis, const char* axisLabel, int window, bool all) const {
    writeBlocks(out, all, window, windowEnergies_keV.length(), [&](int w) {
        writeContinuumPhiRhoBlock(out, windowEnergies_keV, regionIndex, axis, axisLabel, w);
    });
}

void Region::writeContinuumPhiRhoBlock(std::ostream& out, const stcVec<>& windowEnergies_keV, int regionIndex,
                                       int axis, const char* axisLabel, int window) const {
    // An invalid axis or window writes nothing, not even the header line.
    if (!isAxis(axis) || window < 0 || window >= windowEnergies_keV.length()) return;
    stcVec<> generated, emitted;
    voxels_.projectOnAxis(axis, window, window, false, generated, emitted);
    printText(out, "Region[%d] Continuum PhiRo%s[%4.2f KeV] - %d points\n\n", regionIndex, axisLabel,
              windowEnergies_keV[window], generated.length());
    // Positions use the region's voxel size along the chosen axis.
    writeProfileBody(out, axis, voxels_.getSize(axis), generated, emitted);
}

void Region::writeContinuumMapText(std::ostream& out, const stcVec<>& windowEnergies_keV, bool emitted,
                                   int regionIndex, int /*layer*/, int plane, const char* planeLabel,
                                   int window, bool all) const {
    writeBlocks(out, all, window, windowEnergies_keV.length(), [&](int w) {
        writeContinuumMapBlock(out, windowEnergies_keV, emitted, regionIndex, plane, planeLabel, w);
    });
}

void Region::writeContinuumMapBlock(std::ostream& out, const stcVec<>& windowEnergies_keV, bool emitted,
                                    int regionIndex, int plane, const char* planeLabel, int window) const {
    // An invalid plane or window writes nothing.
    if (!isAxis(plane) || window < 0 || window >= windowEnergies_keV.length()) return;
    stcMtxQD map;
    std::int32_t count = 0;
    if (emitted)
        voxels_.projectEmittedOnPlane(plane, 0, window, true, map, count);
    else
        voxels_.projectGeneratedOnPlane(plane, 0, window, true, map, count);
    printText(out, "Region[%d] Continuum %s[%4.2f KeV] {%d Voxels}\n\n", regionIndex, planeLabel,
              windowEnergies_keV[window], count);
    writeMapBody(out, map);
}

void Region::writeLinePhiRhoText(std::ostream& out, int regionIndex, int atomIndex, int axis,
                                 const char* axisLabel, int line, bool all) const {
    writeBlocks(out, all, line, kNumberOfXrayLines,
                [&](int l) { writeLinePhiRhoBlock(out, regionIndex, atomIndex, axis, axisLabel, l); });
}

void Region::writeLinePhiRhoBlock(std::ostream& out, int regionIndex, int atomIndex, int axis,
                                  const char* axisLabel, int line) const {
    // An invalid axis or line writes nothing.
    if (!isAxis(axis) || line < 0 || line >= kNumberOfXrayLines) return;
    stcVec<> generated, emitted;
    const char* name = "Void";
    double voxelSize_A = 0.0;
    // For an atom index out of range the header names "Void" and the profile stays empty, so no
    // data rows follow.
    if (atomIndex >= 0 && atomIndex < atomCount_) {
        const Atom& atom = *atoms_[atomIndex];
        name = atom.getAtomData().getName().c_str();
        voxelSize_A = atom.getVoxelSpace().getSize(axis);
        // Generated values are projected for the line's shell group and emitted values for the
        // line itself.
        atom.getVoxelSpace().projectOnAxis(axis, Atom::getShellGroup(line), line, false, generated, emitted);
    }
    printText(out, "Region[%d] %s PhiRo%s[%s] - %d points\n\n", regionIndex, name, axisLabel,
              xrayLineLabels[line], generated.length());
    writeProfileBody(out, axis, voxelSize_A, generated, emitted);
}

void Region::writeLineMapText(std::ostream& out, bool emitted, int regionIndex, int atomIndex, int /*layer*/,
                              int plane, const char* planeLabel, int line, bool all) const {
    writeBlocks(out, all, line, kNumberOfXrayLines, [&](int l) {
        writeLineMapBlock(out, emitted, regionIndex, atomIndex, plane, planeLabel, l);
    });
}

void Region::writeLineMapBlock(std::ostream& out, bool emitted, int regionIndex, int atomIndex, int plane,
                               const char* planeLabel, int line) const {
    if (!isAxis(plane) || line < 0 || line >= kNumberOfXrayLines) return;
    const int group = Atom::getShellGroup(line);
    // The generated map is labelled by shell group, because generation is projected per shell
    // group, and the emitted map by line.
    const char* label = emitted ? xrayLineLabels[line] : shellLabels[group];
    stcMtxQD map;
    std::int32_t count = 0;
    const char* name = "Void";
    if (atomIndex >= 0 && atomIndex < atomCount_) {
        const Atom& atom = *atoms_[atomIndex];
        name = atom.getAtomData().getName().c_str();
        if (emitted)
            atom.getVoxelSpace().projectEmittedOnPlane(plane, 0, line, true, map, count);
        else
            atom.getVoxelSpace().projectGeneratedOnPlane(plane, 0, group, true, map, count);
    }
    printText(out, "Region[%d] %s %s[%s] {%d Voxels}\n\n", regionIndex, name, planeLabel, label, count);
    writeMapBody(out, map);
}

void Region::writeSpectraText(std::ostream& out, int regionIndex, double E0_keV, bool eds) const {
    printText(out, "Region[%d] %s\n\n", regionIndex, eds ? " EDS Spectra" : "Spectra");
    // With eds the simulated detector spectrum is written; otherwise the broadened total spectrum
    // is.
    writeSpectrumChannels(out, eds ? simulatedSpectrum_ : spectra_[kBroadenedTotal], E0_keV);
}
