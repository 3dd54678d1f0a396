// The work along one straight piece of an electron's path through a material region: continuous
// energy loss, the photon path toward the detector, inner-shell ionisations and characteristic
// lines with their absorption, the continuum per energy window with its absorption, and the voxel
// deposits of energy and X-rays; then, for an electron that leaves, the exit maps.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Check.h"
#include "DoubleEpsilon.h"
#include "ExpNegative.h"
#include "geometry/VoxelWalk.h"
#include "simulation/SolidSimulation.h"

void SolidSimulation::depositEnergyAndXrays(double x, const LineSegment* segment) {
    QUILLON_DCHECK(currentRegion == &specimen.getRegion(currentRegionIndex));
    Region& region = *currentRegion;
    const double E2 =
        region.computeEnergyLoss(x, electron.currentEnergy.energy_keV, electron.currentEnergy.beta);
    electron.previousEnergy = electron.currentEnergy;
    electron.currentEnergy.setEnergyFloored(E2);
    const double E1 = electron.previousEnergy.energy_keV;
    const double dE = E1 - E2;

    electron.absorbedEnergy_keV += dE;
    specimen.addAbsorbedEnergy_keV(dE);
    region.addDepositedEnergy_keV(dE);
    chooseDepositingAtom(region, E1, dE);

    if (x < FLT_EPSILON) return;
    piece_.energy = electron.previousEnergy;
    piece_.sinAngleToDetector = electron.sinAngleToDetector;
    piece_.cosAngleToDetector = electron.cosAngleToDetector;
    computePhotonPath(currentRegionIndex, x, segment);
    computeIonizations(region, E1, x);
    generalizedWalk.addStep(E2, x);

    // Both ends outside the energy grid: the piece leaves no voxel entry, continuum or line.
    const qelVoxelSpace1D& grid = specimen.getEnergyVoxelSpace();
    std::int32_t ix, iy, iz;
    if (!grid.computeIndices(electron.previousPosition, ix, iy, iz) &&
        !grid.computeIndices(electron.position, ix, iy, iz))
        return;
    // Ends above the surface by more than rounding: the same.
    const double tolerance = region.getExtents_A()[2] * kDoubleEpsilon;
    for (stcPoint* end : {&electron.previousPosition, &electron.position}) {
        if (end->z < 0.0) {
            if (std::fabs(end->z) < tolerance)
                end->z = 0.0;
            else
                return;
        }
    }

    // Where the energy and the X-rays would walk the same voxels from the same point, one walk books
    // both, after the X-rays are computed; each tally receives its deposits in the same order.
    const bool oneWalk = canWalkVoxelsOnce(region, x);
    if (!oneWalk) depositEnergyInVoxels(x);
    std::int32_t D = static_cast<std::int32_t>(E1 / energyWindowWidth);
    D = std::min(D, simulationParameters.numberEnergyWindows);
    if (snrEnabled) countLineWindows(region, E1, x);
    if (D == 0) {
        if (E1 > cutoffEnergy) {
            D = 1;
        } else {
            if (oneWalk) depositEnergyInVoxels(x);
            return;
        }
    }
    computeContinuumGeneration(region, 0, D - 1, E1, x, piece_);
    computeCharacteristicGeneration(region, E1, x);
    computeEmittedLines(region);
    if (oneWalk)
        walkVoxels(x, &region, E1, D);
    else
        depositXraysInRegionVoxels(region, x, E1, D);
}

void SolidSimulation::chooseDepositingAtom(Region& region, double E1, double dE) {
    const int n = region.getNumberOfAtoms();
    if (n == 1) {
        region.getAtom(0).addDepositedEnergy_keV(dE);
        return;
    }
    region.updateCrossSections(E1);
    const double target = randomNumberGenerator->getRandomNumber() * region.getMacroscopicCrossSection_1_A();
    // When rounding left the sum below the target, no atom takes the energy.
    const int chosen = region.findAtomByCrossSection(target, false);
    if (chosen < n) region.getAtom(chosen).addDepositedEnergy_keV(dE);
}

void SolidSimulation::computePhotonPath(std::int32_t regionIndex, double x, const LineSegment* segment) {
    const stcPoint emission =
        segment ? segment->entryPoint +
                      ((segment->exitDistance - segment->entryDistance) / 2.0) * electron.direction
                : electron.previousPosition + (x / 2.0) * electron.direction;
    PieceTerms& piece = piece_;
    piece.photonSegmentCount =
        regionTree.intersectLineWithRegions(&specimen.getRegion(regionIndex).getVolume(), regionIndex,
                                            emission, photonDirection_, photonSegments);
    piece.absorbingCount = 0;
    for (int k = 0; k < piece.photonSegmentCount; ++k) {
        const LineSegment& s = photonSegments[k];
        if (specimen.getRegion(s.regionIndex).getNumberOfAtoms() == 0) continue;
        piece.absorbingRegions[piece.absorbingCount] = s.regionIndex;
        piece.absorbingLengths_A[piece.absorbingCount] = s.exitDistance - s.entryDistance;
        ++piece.absorbingCount;
    }
}

void SolidSimulation::computeLineAbsorptionExponents(const Atom& atom, const PieceTerms& piece,
                                                     double* exponents) const {
    std::fill_n(exponents, kNumberOfXrayLines, 0.0);
    const stcMtxQD& mu = atom.getLineAbsorptionMatrix();
    for (int k = 0; k < piece.absorbingCount; ++k) {
        const double* row = mu[piece.absorbingRegions[k]];
        const double L = piece.absorbingLengths_A[k];
        for (int line = 0; line < kNumberOfXrayLines; ++line)
            if (row[line] > 0.0) exponents[line] += L * row[line];
    }
}

void SolidSimulation::computeIonizations(Region& region, double E1, double x) {
    const XRayCSCharacteristicModel& model = physicalModel.getXRayCSCharacteristicModel();
    for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
        Atom& atom = region.getAtom(a);
        AtomXrayResults& xray = atom.getXrayResults();
        const int Z = static_cast<int>(atom.getAtomicNumber());
        const double c = x * atom.getNumberDensity_1_A3();
        AtomPieceTerms& terms = atomPieceTerms_[a];
        std::fill_n(terms.shellCrossSections_A2, Atom::kShellGroupsUsed, 0.0);

        xray.resetStepVacancies();
        for (const int subshell : xray.getSubshells()) {
            const double sigma = model.computeCrossSection(E1, Z, subshell);
            for (int g = 0; g < Atom::kShellGroupsUsed; ++g)
                if (Atom::getShellGroupSubshell(g) == subshell) terms.shellCrossSections_A2[g] = sigma;
            xray.setPrimaryVacancies(subshell, sigma * c);
        }
        xray.computeVacancies();
        xray.computeGeneratedIntensities();

        // Every line's factor, for the emitted lines of the piece as well; a path through no
        // absorbing material leaves a line whole, exactly what exp(-0) gives.
        computeLineAbsorptionExponents(atom, piece_, terms.lineExponents);
        for (int line = 0; line < kNumberOfXrayLines; ++line)
            terms.lineFactors[line] =
                terms.lineExponents[line] == 0.0 ? 1.0 : std::exp(-terms.lineExponents[line]);
        XrayLineValues factors;
        for (const int line : xray.getLines()) factors.set(line, terms.lineFactors[line]);
        xray.computeEmittedIntensities(factors);
        xray.accumulateVacancies();
    }
}

void SolidSimulation::computeCharacteristicGeneration(Region& region, double E1, double x) {
    for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
        Atom& atom = region.getAtom(a);
        const AtomXrayResults& xray = atom.getXrayResults();
        const double c = x * atom.getNumberDensity_1_A3();
        double* groups = atom.getShellIonizations();
        const double* shellCrossSections = atomPieceTerms_[a].shellCrossSections_A2;
        for (int g = 0; g < Atom::kShellGroupsUsed; ++g) {
            groups[g] = 0.0;
            if (xray.hasShell(g) &&
                E1 >= atom.getAtomData().getIonizationEnergy_keV(Atom::getShellGroupSubshell(g)))
                groups[g] = shellCrossSections[g] * c;
        }
    }
}

void SolidSimulation::computeEmittedLines(Region& region) {
    for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
        Atom& atom = region.getAtom(a);
        const double* groups = atom.getShellIonizations();
        double* emitted = atom.getLineEmissions();
        const double* lineFactors = atomPieceTerms_[a].lineFactors;
        std::fill_n(emitted, kNumberOfXrayLines, 0.0);
        for (int g = 0; g < Atom::kShellGroupsUsed; ++g) {
            if (!(groups[g] > 0.0)) continue;
            for (int line = kXrayLineGroups[g].firstLine; line <= kXrayLineGroups[g].lastLine; ++line)
                emitted[line] = groups[g] * lineFactors[line];
        }
    }
}

void SolidSimulation::computeContinuumGeneration(Region& region, std::int32_t first, std::int32_t last,
                                                 double E1, double x, const PieceTerms& piece) {
    const XRayCSBremsstrahlungModel& model = physicalModel.getXRayCSBremsstrahlungModel();
    const EnergyTerms& terms = piece.energy;
    const double sinTheta = piece.sinAngleToDetector, cosTheta = piece.cosAngleToDetector;
    double* const generated = region.getContinuumGenerated().data();
    double* const emitted = region.getContinuumEmitted().data();
    const int windows = simulationParameters.numberEnergyWindows;
    // Windows outside the piece's range hold nothing.
    std::fill(generated, generated + first, 0.0);
    std::fill(emitted, emitted + first, 0.0);
    std::fill(generated + last + 1, generated + windows, 0.0);
    std::fill(emitted + last + 1, emitted + windows, 0.0);
    // The vector loops below run over whole blocks of eight windows where the array allows it: the
    // values of the windows past `last` are computed and left unused, which costs less than the
    // element-by-element remainder of a loop whose body is an exponential or a division.
    const std::int32_t blockEnd = std::min(windows - 1, first + ((last - first + 8) / 8) * 8 - 1);
    // The cross sections of each atom over the windows first, so that what depends on the energy and
    // the element alone is computed once per atom, not once per window.
    const int atoms = region.getNumberOfAtoms();
    QUILLON_DCHECK(atoms * windows <= stepContinuumCrossSections_A2_.capacity());
    for (int a = 0; a < atoms; ++a) {
        const Atom& atom = region.getAtom(a);
        model.computeCrossSections(E1, &windowCentres[first], blockEnd - first + 1, atom.getAtomicNumber(),
                                   terms.betaGamma, terms.tPlusOne, terms.beta, sinTheta, cosTheta,
                                   &stepContinuumCrossSections_A2_[a * windows + first]);
    }
    // Sums and exponents built window by window in the order of the atoms and of the photon path's
    // segments, as running sums over arrays that the compiler can vectorise; the first term of a sum
    // is stored, not added to a zero (the same value).
    if (atoms == 0) {
        std::fill(generated + first, generated + last + 1, 0.0);
    } else {
        for (int a = 0; a < atoms; ++a) {
            const double n = region.getAtom(a).getNumberDensity_1_A3();
            const double* sigma = &stepContinuumCrossSections_A2_[a * windows];
            if (a == 0)
                for (std::int32_t i = first; i <= last; ++i) generated[i] = n * sigma[i];
            else
                for (std::int32_t i = first; i <= last; ++i) generated[i] += n * sigma[i];
        }
        for (std::int32_t i = first; i <= last; ++i) generated[i] *= x;
    }
    if (piece.photonSegmentCount == 0 || piece.absorbingCount == 0) {
        // No absorbing material toward the detector: the continuum leaves whole.
        std::copy(generated + first, generated + last + 1, emitted + first);
        return;
    }
    double* const exponent = stepContinuumExponents_.data();
    double* const factor = stepContinuumFactors_.data();
    for (int k = 0; k < piece.absorbingCount; ++k) {
        const double* mu = specimen.getRegion(piece.absorbingRegions[k]).getAbsorptionCoefficients().data();
        const double L = piece.absorbingLengths_A[k];
        if (k == 0)
            for (std::int32_t i = first; i <= blockEnd; ++i) exponent[i] = mu[i] > 0.0 ? L * mu[i] : 0.0;
        else
            for (std::int32_t i = first; i <= blockEnd; ++i)
                if (mu[i] > 0.0) exponent[i] += L * mu[i];
    }
    for (std::int32_t i = first; i <= blockEnd; ++i) factor[i] = expNegative(exponent[i]);
    for (std::int32_t i = first; i <= last; ++i)
        emitted[i] = exponent[i] >= kDoubleEpsilon ? generated[i] * factor[i] : generated[i];
}

void SolidSimulation::countLineWindows(const Region& region, double E1, double x) {
    if (region.getNumberOfAtoms() == 0) return;
    lineWindows.countGenerated(region, E1, x, physicalModel.getXRayCSBremsstrahlungModel(), piece_.energy,
                               piece_.sinAngleToDetector, piece_.cosAngleToDetector);
    countLineWindowsEmitted(E1);
}

void SolidSimulation::countLineWindowsEmitted(double E1) {
    lineWindows.countEmitted(E1, photonSegments);
}

void SolidSimulation::depositEnergyInVoxels(double x) {
    if (!(x > 0.0)) return;
    if (voxelMidpointMode) {
        // The whole loss in the voxel of the piece's midpoint, the same point as the X-rays'.
        const stcPoint& start = electron.previousPosition;
        specimen.getEnergyVoxelSpace().depositAtPoint(
            (electron.position - start) * 0.5 + start,
            electron.previousEnergy.energy_keV - electron.currentEnergy.energy_keV);
        return;
    }
    walkVoxels(x, nullptr, 0.0, 0);
}

bool SolidSimulation::canWalkVoxelsOnce(const Region& region, double x) const {
    return !voxelMidpointMode && x > 0.0 && regionSharesEnergyGrid_[currentRegionIndex] != 0 &&
           region.getVolume().containsPoint(electron.previousPosition);
}

// The energy along the piece into the voxels it crosses and, with a region, the X-rays of windows
// 0..D-1 as Region::depositXraysAlongStep books them. The piece then starts in the region's volume
// and the region's grid is the energy grid, so that walk would start where this one starts and
// visit the same voxels with the same lengths; it stops at the first voxel whose piece leaves the
// volume, while the energy goes on to the end of the grid.
void SolidSimulation::walkVoxels(double x, Region* region, double E1, std::int32_t D) {
    qelVoxelSpace1D& grid = specimen.getEnergyVoxelSpace();
    const double dE = electron.previousEnergy.energy_keV - electron.currentEnergy.energy_keV;
    const stcPoint P = electron.previousPosition;
    const stcPoint& direction = electron.direction;
    VoxelWalk walk(grid);
    const bool inGrid = walk.start(P, direction, x);
    if (walk.startedOutside())
        internalDumpResults.addIndexFault(walk.getStartIndex(0), walk.getStartIndex(1), walk.getStartIndex(2),
                                          grid);
    if (!inGrid) return;
    const double shortest = walk.getShortestPiece();
    // The X-rays' fractions are shares of what is left of the piece from where it enters the grid.
    const double d = x - walk.getEntryDistance();
    bool xrays = region != nullptr && shortest < x && d > 0.0;
    const bool leaves =
        walk.run([&](std::int32_t ix, std::int32_t iy, std::int32_t iz, double t, double piece) {
            if (float* value = grid.getEntry(ix, iy, iz)) *value += static_cast<float>(piece / x * dE);
            ++internalDumpResults.voxelSteps;
            if (xrays) {
                if (region->getVolume().containsPoint(P + (t + shortest) * direction))
                    region->depositXraysInVoxel(0, D - 1, ix, iy, iz, E1, piece / d);
                else
                    xrays = false;
            }
            return true;
        });
    // Leaving the grid for more than a rounding's length before the piece ends: the rest is lost.
    if (leaves && x - walk.getExitDistance() > shortest)
        internalDumpResults.addIndexFault(walk.getIndex(0), walk.getIndex(1), walk.getIndex(2), grid);
    internalDumpResults.zeroLengthNudges += static_cast<std::uint32_t>(walk.getSkippedPieces());
}

void SolidSimulation::depositXraysInRegionVoxels(Region& region, double x, double E1, std::int32_t D) {
    const stcPoint start = electron.previousPosition;
    if (voxelMidpointMode)
        region.depositXraysAtMidpoint(0, D - 1, start, electron.position, E1);
    else
        region.depositXraysAlongStep(0, D - 1, start, electron.direction, E1, x);
}

void SolidSimulation::recordExitSinks(const stcPoint& point, double E) {
    int row = 0, column = 0;
    const int face = specimen.computeExitFace(point, electron.direction, row, column);
    if (face < 0) return;
    specimen.getEnergySinkMap(face)[row][column] += E;
    specimen.getElectronSinkMap(face)[row][column] += 1.0;
    if (face != stcVoxelSpace::kFaceZMax) return;
    const double angle = std::acos(std::clamp(electron.direction.z, -1.0, 1.0));
    specimen.getTransmissionMap(Specimen::kExitAngleMap)[row][column] += angle;
    const XRayDetector& detector = microscope.detector;
    const auto within = [angle](const double range[2]) { return range[0] <= angle && angle <= range[1]; };
    if (within(detector.brightFieldRange_rad))
        specimen.getTransmissionMap(Specimen::kBrightFieldMap)[row][column] += 1.0;
    if (within(detector.darkFieldRange_rad))
        specimen.getTransmissionMap(Specimen::kDarkFieldMap)[row][column] += 1.0;
    if (within(detector.haadfRange_rad))
        specimen.getTransmissionMap(Specimen::kHighAngleMap)[row][column] += 1.0;
}
