// Post-processing of a run: the electron and line totals per electron, the voxel tallies in
// phi-rho-z form (divided by the intensity of an isolated film one voxel layer thick), the line and
// continuum intensities and the per-electron, detected and broadened spectra of every atom, region
// and the specimen, the simulated detector spectra on request and the value ranges of the tallies.
// A stopped run is continued after undoing the divisions.
#include <algorithm>
#include <vector>

#include "DebugLog.h"
#include "DoubleEpsilon.h"
#include "geometry/SpectrumInterpolation.h"
#include "options/OutputFile.h"
#include "results/OptionsSummaryFile.h"
#include "simulation/SolidSimulation.h"

namespace {

// Index passed to getSize for the thickness of one voxel layer along the depth axis. This
// thickness is the film thickness used by the thin-film divisors.
constexpr int kZAxis = 2;

// n zeroed values; no values for n < 1.
void resetSpectrum(stcVec<>& spectrum, int n) {
    // A count of zero or less, such as zero channels, leaves the vector empty, so any loop bounded
    // by its length does nothing.
    if (n > 0)
        spectrum.create(n);
    else
        spectrum.clear();
}

// value := value / divisor or value * divisor, rounded to single precision like the tally.
float divideValue(float value, double divisor) {
    // The quotient is taken in double and only then rounded to float, so the divisor's precision
    // is kept up to the last step. For example, 3.0f with divisor 4.0 gives 0.75f.
    return static_cast<float>(static_cast<double>(value) / divisor);
}
// Undoes divideValue with the same divisor, up to single-precision rounding. restoreRawXrayTallies
// uses it to turn phi-rho-z maps back into raw tallies.
float multiplyValue(float value, double divisor) {
    return static_cast<float>(static_cast<double>(value) * divisor);
}

// The scaling inlined into the loops over every tally entry (a call per value made it a pass
// slower than the walk over the entries itself).
template <class Scale>
void scaleTallies(Region& region, const stcVec<>& T, const std::vector<double>& groupDivisors, Scale scale) {
    // T holds one continuum divisor per energy window, and l indexes T and both columns of each
    // entry alike.
    const double* t = T.data();
    region.getVoxelSpace().forEachEntry([&](std::int32_t, std::int32_t, const stcVoxelEntryPtr& entry) {
        // Only the first n columns are touched, so a short entry or a short T is never read past
        // its end. For example, with T of length 100 and 80 generated values, windows 80 to 99
        // stay unscaled.
        const std::int32_t n = std::min({T.length(), entry.getGeneratedLength(), entry.getEmittedLength()});
        float* generated = entry.getGenerated();
        float* emitted = entry.getEmitted();
        // Selects rather than skips, so that the loop runs in vector registers; a window whose divisor
        // is below epsilon keeps its values.
        for (std::int32_t l = 0; l < n; ++l) {
            // A window whose thin-film divisor is zero (no continuum generated there) fails this
            // test and keeps its raw value. Its value is never divided by zero.
            const bool used = t[l] >= kDoubleEpsilon;
            generated[l] = used ? scale(generated[l], t[l]) : generated[l];
            emitted[l] = used ? scale(emitted[l], t[l]) : emitted[l];
        }
    });
    // groupDivisors holds kShellGroupsUsed entries per atom, so it limits the atoms scaled. If it
    // was filled for fewer atoms than the region now has, the extra atoms are left as they are.
    const int atoms = std::min<int>(region.getNumberOfAtoms(),
                                    static_cast<int>(groupDivisors.size()) / Atom::kShellGroupsUsed);
    for (int a = 0; a < atoms; ++a) {
        Atom& atom = region.getAtom(a);
        // This atom's block of divisors runs from a*kShellGroupsUsed up to the next atom's block.
        const double* groups = &groupDivisors[a * Atom::kShellGroupsUsed];
        // The test is decided once per atom, not once per entry. Divide and multiply apply the
        // same test, so both passes touch exactly the same values.
        bool used[Atom::kShellGroupsUsed];
        for (int g = 0; g < Atom::kShellGroupsUsed; ++g)
            used[g] = atom.getXrayResults().hasShell(g) && groups[g] >= kDoubleEpsilon;
        atom.getVoxelSpace().forEachEntry([&](std::int32_t, std::int32_t, const stcVoxelEntryPtr& entry) {
            // An atom's generated columns are indexed by shell group.
            for (int g = 0; g < Atom::kShellGroupsUsed && g < entry.getGeneratedLength(); ++g)
                if (used[g]) entry.generated(g) = scale(entry.generated(g), groups[g]);
            // Emitted columns are indexed by line. Each line is scaled by the divisor of its shell
            // group, so all lines of one shell share one divisor.
            for (int line = 0; line < kNumberOfXrayLines && line < entry.getEmittedLength(); ++line) {
                const int g = Atom::getShellGroup(line);
                if (used[g]) entry.emitted(line) = scale(entry.emitted(line), groups[g]);
            }
        });
    }
}

}  // namespace

// Divides the electron and x-ray totals by the simulated electron count N. Storing N lets
// denormalizeThinFilmXrayIntensities multiply the atoms' totals back.
void SolidSimulation::normalizeResults() {
    const std::uint32_t N = simulationParameters.numberElectrons;
    electronResults.normalize(N, microscope.incidentEnergy_keV, electron.absorbedEnergy_keV);
    xrayResults.normalize(specimen.getRegions(), specimen.getNumberOfRegions(), N);
    // The totals are divided in place; a continued run multiplies them back first.
    atomTotalsDivisor_ = N;
}

// Thin-film division comes first because computeSpectra reads the shell ionizations and continuum
// values it leaves. Simulated detector spectra are made only when both the caller and the results
// selection ask for them; otherwise the result is plain success.
FileStatus SolidSimulation::computeXrayResults(bool simulatedSpectra) {
    LOG_INFO("SolidSimulation::computeXrayResults") << "computeXrayResults";
    computeThinFilmXrayIntensities();
    computeSpectra();
    if (!simulatedSpectra || !resultsParameters.isComputeXraySimulatedSpectrum())
        return FileStatus::success();
    return computeSimulatedSpectra(simulationParameters.getNumberChannels(), false);
}

void SolidSimulation::computeThinFilmXrayIntensities() {
    LOG_INFO("SolidSimulation::computeThinFilmXrayIntensities") << "computeThinFilmXrayIntensities";
    // Maps already in phi-rho-z form (a second post-processing without new electrons) go back to
    // raw tallies first, so that they are never divided twice.
    restoreRawXrayTallies();

    const double E0 = microscope.incidentEnergy_keV;
    const std::int32_t windows = simulationParameters.numberEnergyWindows;
    const int regionCount = specimen.getNumberOfRegions();
    // The film's piece: electrons of E0 entering as the beam's electrons do, with nothing absorbing
    // on the way to the detector (no photon path).
    PieceTerms film;
    // The film is hit at E0. Its direction is the beam direction with x and y negated and z kept,
    // and its detector angles come from that electron.
    film.energy.setEnergy(E0);
    Electron beamElectron;
    const stcPoint& beam = microscope.beamDirection;
    beamElectron.direction = {-beam.x, -beam.y, beam.z};
    beamElectron.computeAngleToBeam(photonDirection_);
    film.sinAngleToDetector = beamElectron.sinAngleToDetector;
    film.cosAngleToDetector = beamElectron.cosAngleToDetector;
    // One divisor set per region. A region without atoms keeps an empty set, which
    // restoreRawXrayTallies skips.
    thinFilm_.assign(regionCount, ThinFilmDivisors());
    for (int r = 0; r < regionCount; ++r) {
        Region& region = specimen.getRegion(r);
        if (region.getNumberOfAtoms() == 0) continue;
        // N electrons crossing one voxel layer.
        const double f = simulationParameters.numberElectrons * region.getVoxelSpace().getSize(kZAxis);
        // Cross sections must be set before computeCharacteristicGeneration, which reads them from
        // atomPieceTerms_.
        computeThinFilmCrossSections(region, E0);
        computeContinuumGeneration(region, 0, windows - 1, E0, f, film);
        computeCharacteristicGeneration(region, E0, f);

        ThinFilmDivisors& divisors = thinFilm_[r];
        // The divisors are copied out, so restoring later multiplies by exactly the values used to
        // divide, whatever the region holds by then.
        divisors.continuum = region.getContinuumGenerated();
        // Groups default to zero. An atom without a shell therefore gets a divisor below epsilon,
        // and its values for that shell are never scaled.
        divisors.groups.assign(region.getNumberOfAtoms() * Atom::kShellGroupsUsed, 0.0);
        for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
            const Atom& atom = region.getAtom(a);
            for (int g = 0; g < Atom::kShellGroupsUsed; ++g)
                if (atom.getXrayResults().hasShell(g))
                    divisors.groups[a * Atom::kShellGroupsUsed + g] = atom.getShellIonizations()[g];
        }
        // The region is divided right after its own divisors are computed. thinFilmApplied_ is
        // only set once every region is done.
        scaleXrayTallies(region, divisors, true);
    }
    thinFilmApplied_ = true;
}

// atomPieceTerms_ is indexed by the atom's position within the region. It is overwritten for each
// region, so the generation calls must follow before the next region.
void SolidSimulation::computeThinFilmCrossSections(Region& region, double E0) {
    // The ionisation cross sections of the atoms at E0, where the characteristic generation reads
    // them; unlike a piece of path, the thin film adds nothing to the atoms' vacancy totals.
    const XRayCSCharacteristicModel& model = physicalModel.getXRayCSCharacteristicModel();
    for (int a = 0; a < region.getNumberOfAtoms(); ++a) {
        const Atom& atom = region.getAtom(a);
        const int Z = static_cast<int>(atom.getAtomicNumber());
        double* shellCrossSections = atomPieceTerms_[a].shellCrossSections_A2;
        for (int g = 0; g < Atom::kShellGroupsUsed; ++g) {
            // A group whose subshell this atom's results lack gets a zero cross section.
            const int subshell = Atom::getShellGroupSubshell(g);
            shellCrossSections[g] = atom.getXrayResults().hasSubshell(subshell)
                                        ? model.computeCrossSection(E0, Z, subshell)
                                        : 0.0;
        }
    }
}

// Restores raw tallies, then multiplies the atoms' line totals back by the electron count stored
// at normalisation.
void SolidSimulation::denormalizeThinFilmXrayIntensities() {
    restoreRawXrayTallies();
    // The atoms' line totals were divided in place by the electrons of the stopped part; the new
    // electrons add raw counts to them, and the next normalisation divides by the full number.
    if (atomTotalsDivisor_ > 0) {
        for (int r = 0; r < specimen.getNumberOfRegions(); ++r) {
            Region& region = specimen.getRegion(r);
            for (int a = 0; a < region.getNumberOfAtoms(); ++a)
                region.getAtom(a).getXrayResults().denormalize(atomTotalsDivisor_);
        }
        atomTotalsDivisor_ = 0;
    }
}

void SolidSimulation::restoreRawXrayTallies() {
    // Without a preceding division there is nothing to undo. This also makes repeated calls
    // harmless.
    if (!thinFilmApplied_) return;
    // Regions beyond the stored divisor sets were never divided and are skipped.
    const int regionCount = std::min<int>(specimen.getNumberOfRegions(), static_cast<int>(thinFilm_.size()));
    for (int r = 0; r < regionCount; ++r) {
        Region& region = specimen.getRegion(r);
        if (region.getNumberOfAtoms() == 0) continue;
        scaleXrayTallies(region, thinFilm_[r], false);
    }
    thinFilmApplied_ = false;
}

// divide picks division (making phi-rho-z maps) or multiplication (restoring raw tallies) with the
// same divisors.
void SolidSimulation::scaleXrayTallies(Region& region, const ThinFilmDivisors& divisors, bool divide) {
    // Lambdas, not the functions themselves: each is a type of its own, so each loop gets its own
    // copy with the scaling inlined.
    if (divide)
        scaleTallies(region, divisors.continuum, divisors.groups,
                     [](float value, double divisor) { return divideValue(value, divisor); });
    else
        scaleTallies(region, divisors.continuum, divisors.groups,
                     [](float value, double divisor) { return multiplyValue(value, divisor); });
}

// Order matters. Region continuum totals come first, then each atom's lines, then sumRegionSpectra
// adds the atoms onto the region, and the specimen sums the regions last.
void SolidSimulation::computeSpectra() {
    LOG_INFO("SolidSimulation::computeSpectra") << "computeSpectra";
    const std::int32_t channels = simulationParameters.getNumberChannels();
    for (int r = 0; r < specimen.getNumberOfRegions(); ++r) {
        Region* region = &specimen.getRegion(r);
        computeRegionSpectra(region, channels);
        for (int a = 0; a < region->getNumberOfAtoms(); ++a)
            computeAtomSpectra(region, &region->getAtom(a), channels);
        sumRegionSpectra(region, channels);
    }
    sumSpecimenSpectra(channels);
}

void SolidSimulation::computeLineIntensities(Atom* atom) {
    AtomXrayResults& xray = atom->getXrayResults();
    stcVec<>& generated = xray.getGeneratedIntensities();
    stcVec<>& generatedDetected = xray.getGeneratedDetectedIntensities();
    stcVec<>& emitted = xray.getEmittedIntensities();
    stcVec<>& emittedDetected = xray.getEmittedDetectedIntensities();
    // All four vectors restart at zero, so a line skipped below reports zero.
    for (stcVec<>* v : {&generated, &generatedDetected, &emitted, &emittedDetected})
        resetSpectrum(*v, kNumberOfXrayLines);

    const int Z = static_cast<int>(atom->getAtomicNumber());
    // These are the thin-film ionisations the atom's group tallies were divided by. Multiplying
    // the column sums by them again yields counts.
    const double* thinFilm = atom->getShellIonizations();
    stcVec<> groupSums, lineSums;
    // groupSums has one sum per shell group and lineSums one sum per line, each taken over every
    // voxel.
    atom->getVoxelSpace().sumColumns(Atom::kShellGroupsUsed, kNumberOfXrayLines, groupSums, lineSums);
    const double N = simulationParameters.numberElectrons;
    const double beamElectrons = microscope.computeNumberOfElectrons();
    const XRayDetector& detector = microscope.detector;
    for (int line = 0; line < kNumberOfXrayLines; ++line) {
        const int a = Atom::getShellGroup(line);
        // !(x > 0) also rejects NaN, and lines of a shell with no positive thin-film ionisation
        // stay zero.
        if (!xray.hasShell(a) || !(thinFilm[a] > 0.0)) continue;
        const double E = getXrayLineEnergy_keV(static_cast<unsigned>(Z), toXrayLine(line));
        // A negative energy marks a line with no known energy for this element.
        if (E < 0.0) continue;
        const double d = AtomXrayResults::computeLineFactor(Z, line, a);
        if (!(d > 0.0) || !(detector.computeDetectedIntensity(E, static_cast<unsigned>(a)) > 0.0)) continue;

        // Detected intensity is the per-electron value times the beam's electron count, the
        // detector solid angle and the efficiency at the line energy.
        const double k = beamElectrons * detector.computeSolidAngle() * detector.computeEfficiency(E);
        // For example, d = 0.5, a thin-film value of 2, N = 1000 and a line sum of 400 give 0.5 *
        // 2 / 1000 * 400 = 0.4 per electron.
        emitted[line] = d * thinFilm[a] / N * (line < lineSums.length() ? lineSums[line] : 0.0);
        emittedDetected[line] = k * emitted[line];
        // The generated value uses the shell group's sum, so every line of a group shares the same
        // voxel sum.
        generated[line] = d * thinFilm[a] / N * (a < groupSums.length() ? groupSums[a] : 0.0);
        generatedDetected[line] = k * generated[line];
    }
}

void SolidSimulation::computeAtomSpectra(Region* /*region*/, Atom* atom, std::int32_t channels) {
    // Channel width, for example 20 keV over 2000 channels gives 0.01 keV.
    const double w = microscope.incidentEnergy_keV / channels;
    computeLineIntensities(atom);
    AtomXrayResults& xray = atom->getXrayResults();
    stcVec<>& perElectron = xray.getEmittedLineSpectrum();
    stcVec<>& detected = xray.getDetectedLineSpectrum();
    stcVec<>& broadened = xray.getDetectedBroadenedLineSpectrum();
    for (stcVec<>* v : {&perElectron, &detected, &broadened}) resetSpectrum(*v, channels);

    const int Z = static_cast<int>(atom->getAtomicNumber());
    const stcVec<>& emitted = xray.getEmittedIntensities();
    const stcVec<>& emittedDetected = xray.getEmittedDetectedIntensities();
    const XRayDetector& detector = microscope.detector;
    std::int32_t count = 0;
    double detectedTotal = 0.0, energyWeightedTotal = 0.0;
    for (int line = 0; line < kNumberOfXrayLines; ++line) {
        if (!xray.hasShell(Atom::getShellGroup(line))) continue;
        const double E = getXrayLineEnergy_keV(static_cast<unsigned>(Z), toXrayLine(line));
        if (!(E > 0.0)) continue;
        // Each line is added as an unbroadened peak to the per-electron and detected spectra, and
        // as a detector Gaussian to the broadened one.
        XRayDetector::addUnbroadenedPeak(perElectron, E, emitted[line], w);
        XRayDetector::addUnbroadenedPeak(detected, E, emittedDetected[line], w);
        detector.addGaussianPeak(broadened, E, emittedDetected[line], w);
        detectedTotal += emittedDetected[line];
        energyWeightedTotal += E * emittedDetected[line];
        ++count;
    }
    // The summary is kept on the atom; sumRegionSpectra adds it to the region's totals.
    atom->setSpectrumSummary(count, detectedTotal, energyWeightedTotal);
    // Only the per-electron spectrum becomes a density per keV; the detected spectra stay per
    // channel.
    perElectron.divide(w);
}

void SolidSimulation::computeRegionSpectra(Region* region, std::int32_t channels) {
    const std::int32_t windows = simulationParameters.numberEnergyWindows;
    stcVec<>& generatedPerElectron = region->getSpectrum(Region::kGeneratedContinuum);
    stcVec<>& emittedPerElectron = region->getSpectrum(Region::kEmittedContinuum);
    stcVec<>& generatedDose = region->getSpectrum(Region::kGeneratedContinuumDose);
    stcVec<>& generatedDetected = region->getSpectrum(Region::kGeneratedContinuumDetected);
    stcVec<>& emittedDose = region->getSpectrum(Region::kEmittedContinuumDose);
    stcVec<>& emittedDetected = region->getSpectrum(Region::kEmittedContinuumDetected);
    for (stcVec<>* v : {&generatedPerElectron, &emittedPerElectron, &generatedDose, &generatedDetected,
                        &emittedDose, &emittedDetected})
        resetSpectrum(*v, windows);
    const qelVoxelSpace1DPtr& tally = region->getVoxelSpace();
    stcVec<> generatedSums, emittedSums;
    tally.sumColumns(windows, windows, generatedSums, emittedSums);
    for (std::int32_t i = 0; i < windows; ++i) {
        const double G = i < generatedSums.length() ? generatedSums[i] : 0.0;
        const double M = i < emittedSums.length() ? emittedSums[i] : 0.0;
        // All three per-window vectors start from the voxel column sums and are scaled separately
        // below.
        generatedPerElectron[i] = generatedDose[i] = generatedDetected[i] = G;
        emittedPerElectron[i] = emittedDose[i] = emittedDetected[i] = M;
    }

    const double N = simulationParameters.numberElectrons;
    const double B = microscope.computeNumberOfElectrons();
    const double O = microscope.detector.computeSolidAngle();
    // T is the thin-film continuum the tallies were divided by, so multiplying by it restores
    // counts. Windows past its length get zero.
    const stcVec<>& T = region->getContinuumGenerated();
    double detectedTotal = 0.0, energyWeightedTotal = 0.0;
    for (std::int32_t i = 0; i < windows; ++i) {
        const double t = i < T.length() ? T[i] : 0.0;
        generatedPerElectron[i] *= t / N;
        generatedDose[i] *= B * t / N;
        generatedDetected[i] *= O * B * t / N;
        emittedPerElectron[i] *= t / N;
        emittedDose[i] *= B * t / N;
        emittedDetected[i] *= O * B * t / N;
        detectedTotal += emittedDetected[i];
        energyWeightedTotal += windowCentres[i] * emittedDetected[i];
    }
    // The count is zero because the continuum has no lines. sumRegionSpectra starts from these
    // totals.
    region->setDetectedTotals(0, detectedTotal, energyWeightedTotal);

    const double w = microscope.incidentEnergy_keV / channels;
    resetSpectrum(channelEnergies, channels);
    // Channel centres, for example 0.005, 0.015 and so on for w = 0.01.
    for (std::int32_t i = 0; i < channels; ++i) channelEnergies[i] = (i + 0.5) * w;

    stcVec<>& continuumPerElectron = region->getSpectrum(Region::kEmittedContinuumChannels);
    stcVec<>& continuumDetected = region->getSpectrum(Region::kDetectedContinuum);
    stcVec<>& continuumBroadened = region->getSpectrum(Region::kBroadenedContinuum);
    interpolateSpectrum(windowCentres, emittedPerElectron, channelEnergies, continuumPerElectron);
    interpolateSpectrum(windowCentres, emittedDetected, channelEnergies, continuumDetected);
    interpolateSpectrum(windowCentres, emittedDetected, channelEnergies, continuumBroadened);
    // The detected continuum is taken to per-channel values by w, then weighted by the detector
    // efficiency at each channel centre.
    continuumDetected.scale(w);
    for (std::int32_t i = 0; i < continuumDetected.length(); ++i)
        continuumDetected[i] *= microscope.detector.computeEfficiency((i + 0.5) * w);

    // The broadened continuum is rebuilt by spreading the detected continuum with the detector's
    // Gaussian.
    resetSpectrum(continuumBroadened, continuumDetected.length());
    microscope.detector.addGaussianContinuum(continuumBroadened, continuumDetected, w);

    region->getSpectrum(Region::kEmittedTotal) = continuumPerElectron;
    region->getSpectrum(Region::kDetectedTotal) = continuumDetected;
    region->getSpectrum(Region::kBroadenedTotal) = continuumBroadened;
}

// Totals start as copies of the continuum parts and then receive every atom's line spectra. The
// running totals start from those computeRegionSpectra stored, so this call must follow it in the
// same pass.
void SolidSimulation::sumRegionSpectra(Region* region, std::int32_t channels) {
    region->getSpectrum(Region::kEmittedTotal) = region->getSpectrum(Region::kEmittedContinuumChannels);
    region->getSpectrum(Region::kDetectedTotal) = region->getSpectrum(Region::kDetectedContinuum);
    region->getSpectrum(Region::kBroadenedTotal) = region->getSpectrum(Region::kBroadenedContinuum);
    stcVec<>& perElectronLines = region->getSpectrum(Region::kEmittedLines);
    stcVec<>& detectedLines = region->getSpectrum(Region::kDetectedLines);
    stcVec<>& broadenedLines = region->getSpectrum(Region::kBroadenedLines);
    for (stcVec<>* v : {&perElectronLines, &detectedLines, &broadenedLines}) resetSpectrum(*v, channels);

    std::int32_t count = 0;
    double detectedTotal = region->getDetectedTotal();
    double energyWeightedTotal = region->getEnergyWeightedDetectedTotal();
    for (int a = 0; a < region->getNumberOfAtoms(); ++a) {
        const Atom& atom = region->getAtom(a);
        const AtomXrayResults& xray = atom.getXrayResults();
        count += atom.getSpectrumLineCount();
        detectedTotal += atom.getSpectrumDetectedTotal();
        energyWeightedTotal += atom.getSpectrumEnergyWeightedTotal();
        region->getSpectrum(Region::kEmittedTotal) += xray.getEmittedLineSpectrum();
        perElectronLines += xray.getEmittedLineSpectrum();
        region->getSpectrum(Region::kDetectedTotal) += xray.getDetectedLineSpectrum();
        detectedLines += xray.getDetectedLineSpectrum();
        region->getSpectrum(Region::kBroadenedTotal) += xray.getDetectedBroadenedLineSpectrum();
        broadenedLines += xray.getDetectedBroadenedLineSpectrum();
    }
    region->setDetectedTotals(count, detectedTotal, energyWeightedTotal);
    // The same totals are also kept as the saved totals.
    region->setSavedDetectedTotals(count, detectedTotal, energyWeightedTotal);
}

// The order of this table matches the Specimen spectrum indices 0 to kSpectrumCount-1.
void SolidSimulation::sumSpecimenSpectra(std::int32_t channels) {
    // Specimen spectrum k is the sum of the regions' spectra of the same group and part.
    static constexpr Region::Spectrum kRegionSpectrum[Specimen::kSpectrumCount] = {
        Region::kEmittedTotal,   Region::kEmittedLines,   Region::kEmittedContinuumChannels,
        Region::kDetectedTotal,  Region::kDetectedLines,  Region::kDetectedContinuum,
        Region::kBroadenedTotal, Region::kBroadenedLines, Region::kBroadenedContinuum};
    for (int k = 0; k < Specimen::kSpectrumCount; ++k)
        resetSpectrum(specimen.getSpectrum(static_cast<Specimen::Spectrum>(k)), channels);
    std::int32_t count = 0;
    double detectedTotal = 0.0, energyWeightedTotal = 0.0;
    for (int r = 0; r < specimen.getNumberOfRegions(); ++r) {
        const Region& region = specimen.getRegion(r);
        // A region's line count is the sum of its atoms' counts from sumRegionSpectra.
        count += region.getLineCount();
        detectedTotal += region.getDetectedTotal();
        energyWeightedTotal += region.getEnergyWeightedDetectedTotal();
        for (int k = 0; k < Specimen::kSpectrumCount; ++k)
            specimen.getSpectrum(static_cast<Specimen::Spectrum>(k)) +=
                region.getSpectrum(kRegionSpectrum[k]);
    }
    specimen.setDetectedTotals(count, detectedTotal, energyWeightedTotal);
}

void SolidSimulation::interpolateSpectrum(const stcVec<>& windowEnergies, const stcVec<>& windowValues,
                                          const stcVec<>& targetEnergies, stcVec<>& out) const {
    // The output length is the channel count of the parameters, not the length of targetEnergies.
    // Note that the library function takes the values before the energies.
    resetSpectrum(out, simulationParameters.getNumberChannels());
    ::interpolateSpectrum(simulationParameters.spectraInterpolationType, windowValues, windowEnergies, out,
                          targetEnergies);
}

// The recorder gathers output-file failures from the region spectra, which can write files unless
// noFiles is set. Its status is what is returned.
FileStatus SolidSimulation::computeSimulatedSpectra(std::int32_t channels, bool noFiles) {
    LOG_INFO("SolidSimulation::computeSimulatedSpectra") << "computeSimulatedSpectra";
    OutputFailureRecorder failures;
    XraySimulatedSpectraResults& simulated = specimen.getSimulatedSpectra();
    Region* const* regions = specimen.getRegions();
    const int regionCount = specimen.getNumberOfRegions();
    const double E0 = microscope.incidentEnergy_keV;
    // Photon numbers use the channel width E0 / channels.
    simulated.computePhotonNumbers(simulationParameters.numberPhotons, E0 / channels, regionCount, regions,
                                   microscope.detector);
    simulated.computeRegionSpectra(noFiles, E0, microscope.detector, simulationParameters, regionCount,
                                   regions);
    simulated.computeTotalSpectrum(channels, regionCount, regions);
    return failures.status();
}

// Value ranges are computed for the specimen energy map, each region's map and each atom's map,
// after their final values are set.
void SolidSimulation::computeVoxelRanges() {
    specimen.getEnergyVoxelSpace().computeValueRange();
    for (int r = 0; r < specimen.getNumberOfRegions(); ++r) {
        Region& region = specimen.getRegion(r);
        region.getVoxelSpace().computeValueRange();
        for (int a = 0; a < region.getNumberOfAtoms(); ++a)
            region.getAtom(a).getVoxelSpace().computeValueRange();
    }
}
