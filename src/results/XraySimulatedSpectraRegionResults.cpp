/*
 * Builds one region's simulated spectrum through the fixed sequence run by
 * computeSimulatedSpectraRegion. The steps are: detector sizes in Å, the peak table from the
 * atoms' emitted detected intensities, the continuum arrays and their spline interpolation, the
 * cumulative draw tables and characteristic share, attenuation lengths in a cylindrical crystal,
 * the photon loop, and the per-peak outputs. Each step reads fields that earlier steps set, so the
 * order matters. For example, the loop needs the cumulative tables and attenuation lengths, and
 * the outputs need peakResponse_. writeFiles then reports these fields in three files.
 */
#include "results/XraySimulatedSpectraRegionResults.h"

#include <cmath>
#include <fstream>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "geometry/Region.h"
#include "geometry/SpectrumInterpolation.h"
#include "geometry/XRayDetector.h"
#include "models/RandomNumberGenerator.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "models/xray/XrayLine.h"
#include "options/OutputFile.h"
#include "options/ResultFileNames.h"
#include "options/SimulationParameters.h"
#include "options/Version.h"

namespace {

// Mean energy to create one electron-hole pair in silicon (eV).
constexpr double kPairEnergy_eV = 3.78;
// A photoelectron's walk ends below this energy (keV).
constexpr double kWalkEndEnergy_keV = 0.01;
// Far beyond any real walk (a few hundred steps); only a model that stops losing energy inside the crystal
// could reach it, and the walk must end all the same.
constexpr int kMaximumWalkSteps = 1000000;

// Speed over c from the kinetic energy, with t = E / rest energy. For example, E equal to the rest
// energy gives t = 1 and beta = sqrt(3)/2 ≈ 0.866.
double computeBeta(double energy_keV) {
    const double t = energy_keV / kElectronRestEnergy_keV;
    return std::sqrt((t + 2.0) * t) / (t + 1.0);
}

double sumOf(const stcVec<>& values) {
    double sum = 0.0;
    for (const double v : values) sum += v;
    return sum;
}

// Gives 0 past the end of a table, so the writers can print full rows even when a table is shorter
// than the peak or channel count.
double valueOrZero(const stcVec<>& values, int i) {
    return i < values.length() ? values[i] : 0.0;
}

}  // namespace

// Holds references to the detector, the parameters and the region, so these must outlive this
// object. crystal_ is a new Region owned here, and generator_ is the shared generator instance.
XraySimulatedSpectraRegionResults::XraySimulatedSpectraRegionResults(
    double incidentEnergy_keV, const XRayDetector& detector, const SimulationParameters& simulationParameters,
    Region& region, int regionIndex)
    : incidentEnergy_keV_(incidentEnergy_keV),
      detector_(detector),
      simulationParameters_(simulationParameters),
      region_(region),
      regionIndex_(regionIndex),
      crystal_(std::make_unique<Region>()),
      generator_(RandomNumberGenerator::getInstance()) {}

XraySimulatedSpectraRegionResults::~XraySimulatedSpectraRegionResults() = default;

double XraySimulatedSpectraRegionResults::channelWidth_keV() const {
    // Converts the eV width to keV; for example, 10 eV gives 0.01 keV.
    return simulationParameters_.getEnergyChannelWidth_eV() * 0.001;
}

int XraySimulatedSpectraRegionResults::numberChannels() const {
    return simulationParameters_.getNumberChannels();
}

void XraySimulatedSpectraRegionResults::computeSimulatedSpectraRegion() {
    const char* where = "XraySimulatedSpectraRegionResults::computeSimulatedSpectraRegion";
    LOG_INFO(where) << "computeSimulatedSpectraRegion";
    LOG_INFO(where) << "setupDetector";
    setupDetector();
    LOG_INFO(where) << "initializeCharacteristicSyntheticArrays";
    initializeCharacteristicSyntheticArrays();
    LOG_INFO(where) << "initializeContinuumArrays";
    initializeContinuumArrays();
    LOG_INFO(where) << "computePartialContinuumSpectra";
    computePartialContinuumSpectra();
    LOG_INFO(where) << "computeXrayCumulativeProbabilities";
    computeXrayCumulativeProbabilities();
    LOG_INFO(where) << "initializeMassAbsorptionCoefficientArrays";
    initializeMassAbsorptionCoefficientArrays();
    LOG_INFO(where) << "simulatePhotonTrajectories";
    simulatePhotonTrajectories();
    // The simulated counts are used per reference channel as they are: nothing to resample.
    LOG_INFO(where) << "resampleReferenceSpectra";
    LOG_INFO(where) << "computeOutputVariables";
    computeOutputVariables();
}

void XraySimulatedSpectraRegionResults::setupDetector() {
    // Centimetres to Å, a factor of 1e8; for example, a 0.3 cm radius becomes 3e7 Å.
    crystalRadius_A_ = detector_.crystalRadius_cm * 1e8;
    crystalThickness_A_ = detector_.crystalThickness_cm * 1e8;
    crystalDistance_A_ = detector_.crystalDistance_cm * 1e8;
}

void XraySimulatedSpectraRegionResults::initializeCharacteristicSyntheticArrays() {
    peakEnergies_.clear();
    peakIntensities_.clear();
    // The counted lines size both arrays. Lines with zero energy or zero detected intensity are
    // skipped, and the peak >= count test keeps writes inside the arrays. Peaks are numbered atom
    // by atom, then line by line.
    const int count = region_.countCharacteristicLines();
    if (count <= 0) return;
    peakEnergies_.create(count);
    peakIntensities_.create(count);
    int peak = 0;
    for (int i = 0; i < region_.getNumberOfAtoms(); ++i) {
        const Atom& atom = region_.getAtom(i);
        const auto Z = static_cast<unsigned int>(atom.getAtomicNumber());
        const stcVec<>& detected = atom.getXrayResults().getEmittedDetectedIntensities();
        for (int line = 0; line < kNumberOfXrayLines && line < detected.length(); ++line) {
            const double energy_keV = getXrayLineEnergy_keV(Z, toXrayLine(line));
            if (energy_keV == 0.0 || detected[line] == 0.0 || peak >= count) continue;
            peakEnergies_[peak] = energy_keV;
            peakIntensities_[peak] = detected[line];
            ++peak;
        }
    }
}

void XraySimulatedSpectraRegionResults::initializeContinuumArrays() {
    const int n = numberChannels();
    const double w = channelWidth_keV();
    referenceEnergies_.clear();
    syntheticEnergies_.clear();
    interpolatedContinuum_.clear();
    if (referenceEnergies_.create(n)) {
        // Channel centres: with a width of 0.01 keV they are 0.005, 0.015, 0.025 keV and so on.
        for (int j = 0; j < n; ++j) referenceEnergies_[j] = (j + 0.5) * w;
        syntheticEnergies_ = referenceEnergies_;
    }
    // The region's detected continuum becomes the draw table for continuum photons. A drawn index
    // is used against the channel attenuation lengths, so an index beyond the channel count loses
    // the photon.
    continuumCounts_ = region_.getSpectrum(Region::kDetectedContinuum);
    interpolatedContinuum_.create(n);
}

void XraySimulatedSpectraRegionResults::computePartialContinuumSpectra() {
    const stcVec<>& windows = region_.getSpectrum(Region::kEmittedContinuumDetected);
    const int W = windows.length();
    const double maximumEnergy_keV = simulationParameters_.getMaximumEnergy_keV();
    sourceContinuumCount_ = 0;
    if (W <= 0 || !(incidentEnergy_keV_ > 0.0)) return;
    // Only the windows below E0 hold counts: the windows span the maximum energy of the run.
    const double windowsBelowE0 = std::ceil(maximumEnergy_keV * W / incidentEnergy_keV_);
    // Example: W = 100, a maximum of 10 keV and E0 = 20 keV give ceil(50) = 50 windows. A maximum
    // of 30 keV with E0 = 15 keV gives 200, which is capped at W = 100.
    const int m = windowsBelowE0 >= W ? W : static_cast<int>(windowsBelowE0);
    if (m <= 0) return;
    stcVec<> sourceValues(m, windows.data());
    stcVec<> sourceEnergies(m);
    for (int i = 0; i < m; ++i) sourceEnergies[i] = (i + 0.5) * maximumEnergy_keV / m;
    // The first m windows are splined from their centres at (i + 0.5) × maximum / m onto the
    // channel centres held in syntheticEnergies_.
    interpolateSpectrumSpline(sourceValues, sourceEnergies, interpolatedContinuum_, syntheticEnergies_);
    const double sum = sumOf(sourceValues);
    // The sum is truncated into an int32. A negative sum, a NaN sum or one at or above 2^31 - 1 is
    // stored as 0.
    sourceContinuumCount_ = sum >= 0.0 && sum < 2147483647.0 ? static_cast<std::int32_t>(sum) : 0;
}

void XraySimulatedSpectraRegionResults::computeXrayCumulativeProbabilities() {
    const double linesTotal = computeCumulativeProbabilities(peakIntensities_, peakCumulative_);
    const double continuumTotal = computeCumulativeProbabilities(continuumCounts_, continuumCumulative_);
    const int n = numberChannels();
    uniformCumulative_.clear();
    if (uniformCumulative_.create(n))
        for (int j = 0; j < n; ++j) uniformCumulative_[j] = (j + 1.0) / n;
    const double total = continuumTotal + linesTotal;
    // Example: a lines total of 30 and a continuum total of 70 give 0.3, the chance that a photon
    // is drawn from the peaks. With both totals zero it is 0, and every photon is drawn from the
    // continuum.
    characteristicProbability_ = total > 0.0 ? linesTotal / total : 0.0;
}

void XraySimulatedSpectraRegionResults::initializeMassAbsorptionCoefficientArrays() {
    crystal_->clear();
    crystal_->addElement(static_cast<int>(detector_.crystalAtomicNumber), 1.0);
    // update must run after the element is added, because the mean atomic number and density below
    // come from it.
    crystal_->update();
    qelVolume& volume = crystal_->getVolume();
    // The cylinder starts at the origin and runs along +z, so containsPoint uses the same frame as
    // computeAbsorptionPoint, where the entrance face is z = 0 and depth grows into +z.
    volume.setVolumeType(qelVolumeConvex::kCylinder);
    if (stcCylinder* cylinder = volume.getCylinder()) {
        cylinder->origin = {0.0, 0.0, 0.0};
        cylinder->direction = {0.0, 0.0, 1.0};
        cylinder->length = crystalThickness_A_;
        cylinder->radius = crystalRadius_A_;
    }
    const double Z = crystal_->getMeanAtomicNumber();
    const double rho_g_cm3 = crystal_->getMassDensity_g_cm3();
    auto attenuationLength_cm = [Z, rho_g_cm3](double energy_keV) {
        // The result is negative by construction. Example: 200 cm²/g at 2.5 g/cm³ gives -1/500 =
        // -0.002 cm.
        return -1.0 / (Mac_cm2_g(energy_keV, Z) * rho_g_cm3);
    };
    peakAttenuationLengths_cm_.clear();
    if (peakAttenuationLengths_cm_.create(peakEnergies_.length()))
        for (int i = 0; i < peakEnergies_.length(); ++i)
            peakAttenuationLengths_cm_[i] = attenuationLength_cm(peakEnergies_[i]);
    channelAttenuationLengths_cm_.clear();
    if (channelAttenuationLengths_cm_.create(referenceEnergies_.length()))
        for (int j = 0; j < referenceEnergies_.length(); ++j)
            channelAttenuationLengths_cm_[j] = attenuationLength_cm(referenceEnergies_[j]);
}

void XraySimulatedSpectraRegionResults::simulatePhotonTrajectories() {
    // The half-angle the crystal face subtends from the specimen; polar angles are drawn from 0 up
    // to it.
    const double thetaMax_rad = std::atan(detector_.crystalRadius_cm / detector_.crystalDistance_cm);
    const int peaks = getNumberPeaks();
    const int n = numberChannels();
    generatedCharge_.clear();
    collectedCharge_.clear();
    generatedCharge_.create(peaks);
    collectedCharge_.create(peaks);
    peakResponse_.clear();
    // peakResponse_ exists only when there are peaks. Its row count then equals the peak count,
    // which the output and channel-table steps check before reading it.
    if (peaks > 0) peakResponse_.create(peaks, n, false);
    stcVec<>& spectrum = region_.getSimulatedSpectrum();
    spectrum.clear();
    // The spectrum has the length of the region's detected total, which can differ from the
    // channel count, so the detection step checks this length before counting.
    spectrum.create(region_.getSpectrum(Region::kDetectedTotal).length());

    const double photons = region_.getPhotonsToSimulate();
    // The count is a double stepped by 1.0, so a fractional count rounds up; for example, 2.5 runs
    // k = 0, 1 and 2.
    for (double k = 0; k < photons; k += 1.0) {
        const bool characteristic = characteristicProbability_ > generator_.getRandomNumber();
        const int index = samplePhotonIndex(characteristic);
        // A table with nothing to draw from (no peaks, or no channels) loses the photon.
        const stcVec<>& lengths = characteristic ? peakAttenuationLengths_cm_ : channelAttenuationLengths_cm_;
        if (index < 0 || index >= lengths.length()) continue;
        const double energy_keV = characteristic ? peakEnergies_[index] : referenceEnergies_[index];
        const stcPoint point = samplePhotonAbsorptionPoint(thetaMax_rad, lengths[index]);
        // A photon absorbed beyond the crystal crossed it, one off its face missed it.
        if (crystal_->getVolume().containsPoint(point))
            simulatePhotonDetection(point, energy_keV, characteristic, index);
    }
}

int XraySimulatedSpectraRegionResults::samplePhotonIndex(bool characteristic) {
    // Keeps x within [1e-12, 1 - 1e-13] for a draw in [0, 1], so x is never 0. A leading entry
    // with cumulative value 0 therefore cannot be chosen.
    const double x = ran3() * 0.9999999999989 + 1e-12;
    return findCumulativeIndex(characteristic ? peakCumulative_ : continuumCumulative_, x);
}

stcPoint XraySimulatedSpectraRegionResults::samplePhotonAbsorptionPoint(double thetaMax_rad,
                                                                        double attenuationLength_cm) {
    const double phi_rad = 2.0 * PI * ran3();
    // The polar angle is uniform in angle between 0 and thetaMax, and the azimuth is uniform over
    // 2π.
    const double theta_rad = thetaMax_rad * generator_.getRandomNumber();
    const double u = ran3();
    return computeAbsorptionPoint(phi_rad, theta_rad, u, attenuationLength_cm, crystalDistance_A_);
}

double XraySimulatedSpectraRegionResults::computeChargeCollectionEfficiency(double z_A) const {
    return computeChargeCollectionEfficiency(z_A, detector_.diffusionLength_A, detector_.deadLayer_A,
                                             detector_.surfaceQualityFactor);
}

void XraySimulatedSpectraRegionResults::addStepCharge(const stcPoint& from, const stcPoint& to,
                                                      double energyLost_keV, double fluctuation,
                                                      bool characteristic, int index, double& collected) {
    // Example: 1 keV lost with a fluctuation of 1 gives 1000 / 3.78 ≈ 264.6 pairs. The collection
    // efficiency is taken at the step's mid-depth.
    const double pairs = energyLost_keV * 1000.0 * fluctuation / kPairEnergy_eV;
    const double c = computeChargeCollectionEfficiency((to.z + from.z) / 2.0);
    collected += c * pairs;
    // index points into the peak tables only for characteristic photons, so continuum photons add
    // only to the photon's running total.
    if (characteristic) {
        generatedCharge_[index] += pairs;
        collectedCharge_[index] += c * pairs;
    }
}

void XraySimulatedSpectraRegionResults::simulatePhotonDetection(stcPoint point, double energy_keV,
                                                                bool characteristic, int index) {
    // Fluctuation of the number of charge carriers (Fano-limited width 2.306 eV x E(eV) in silicon).
    const double g1 = sampleNormalDeviate(generator_.getRandomNumber());
    // One factor per photon, applied to every step. Example: at 5 keV, sqrt(5000 × 2.306) ≈ 107.4
    // eV FWHM, which is 0.0456 keV sigma, a relative sigma of about 0.9%.
    const double fluctuation =
        1.0 + g1 * (std::sqrt(energy_keV * 1000.0 * 2.306) / 1000.0 / 2.3548) / energy_keV;

    Region& crystal = *crystal_;
    double energy = energy_keV;
    double collected = 0.0;
    ScatteringAngles angles;
    // The first scatter and free path use the incident-energy cross sections; each later step
    // refreshes them at the current energy.
    crystal.updateIncidentCrossSections(energy);
    double beta = computeBeta(energy);
    crystal.chooseAtomAndScatterAtIncidentEnergy(angles, energy);
    stcPoint direction{angles.sinTheta * angles.cosPhi, angles.sinTheta * angles.sinPhi, angles.cosTheta};
    double step_A = crystal.sampleFreePathAtIncidentEnergy(ran3());
    for (int steps = 0;; ++steps) {
        const stcPoint next = point + step_A * direction;
        // Returns the energy left after the step; the difference is the charge deposited along it.
        const double after = crystal.computeEnergyLoss(step_A, energy, beta);
        addStepCharge(point, next, energy - after, fluctuation, characteristic, index, collected);
        point = next;
        energy = after;
        // A photoelectron that leaves the crystal takes its remaining energy with it.
        if (!(energy >= kWalkEndEnergy_keV) || !crystal.getVolume().containsPoint(point)) break;
        if (steps >= kMaximumWalkSteps) {
            LOG_WARNING("XraySimulatedSpectraRegionResults::simulatePhotonDetection")
                << "Photoelectron walk stopped after " << steps << " steps at energy " << energy;
            break;
        }
        crystal.updateCrossSections(energy);
        beta = computeBeta(energy);
        crystal.chooseAtomAndScatter(angles, energy);
        rotator_.rotateDirection(angles, direction);
        step_A = crystal.sampleFreePath(ran3());
    }

    const double g2 = sampleNormalDeviate(generator_.getRandomNumber());
    // Collected pairs times 3.78 eV, plus Gaussian noise with sigma noise_eV / 2.3548, converted
    // to keV. For example, 1000 pairs give 3.78 keV before noise.
    const double measured_keV = (g2 * detector_.noise_eV / 2.3548 + collected * kPairEnergy_eV) / 1000.0;
    const int channel = computeMeasuredChannel(measured_keV, incidentEnergy_keV_, channelWidth_keV());
    // The channel can be at or past the channel count; such photons are dropped.
    if (channel < 0 || channel >= numberChannels()) return;
    if (characteristic) peakResponse_[index][channel] += 1.0;
    stcVec<>& spectrum = region_.getSimulatedSpectrum();
    if (channel < spectrum.length()) spectrum[channel] += 1.0;
}

void XraySimulatedSpectraRegionResults::computeOutputVariables() {
    const int peaks = getNumberPeaks();
    iccFromSpectra_.clear();
    meanMeasuredEnergy_.clear();
    iccFromSpectra_.create(peaks);
    meanMeasuredEnergy_.create(peaks);
    // Both output tables keep their new length even when there is no response to read.
    if (peakResponse_.rows() != peaks) return;
    for (int i = 0; i < peaks; ++i)
        computePeakOutputs(peakResponse_[i], peakResponse_.cols(), channelWidth_keV(), peakEnergies_[i],
                           detector_.noise_eV, iccFromSpectra_[i], meanMeasuredEnergy_[i]);
}

void XraySimulatedSpectraRegionResults::writeFiles() const {
    // All three files are always attempted; a file that fails to open is skipped without stopping
    // the others.
    writeInfoFile();
    writeCharacteristicDataFile();
    writeSpectraDataFile();
}

void XraySimulatedSpectraRegionResults::writeInfoFile() const {
    const char* where = "XraySimulatedSpectraRegionResults::writeInfoFile";
    const std::string name =
        resultFileName(baseFilename_, ResultFile::kSimulatedSpectraRegionInfo, regionIndex_);
    OutputFile file;
    if (!openOutputFile(file, name, "XraySimulatedSpectraRegionResults output file is: ", where)) return;
    currentProgramVersion.write(file);
    file << "Region ID                                 = " << region_.getVolume().regionIndex << '\n';
    file << "Number of elements in region              = " << region_.getNumberOfAtoms() << '\n';
    for (int i = 0; i < region_.getNumberOfAtoms(); ++i) {
        const Atom& atom = region_.getAtom(i);
        file << "   Weight fraction of " << atom.getAtomData().getSymbol() << " = " << atom.getMassFraction()
             << '\n';
    }
    file << '\n';
    file << "Characteristic probability (P_Net)        = " << characteristicProbability_ << '\n';
    file << "Number of simulated photon in region      = " << region_.getPhotonsToSimulate() << '\n';
    file << "Number of characteristic peaks in region  = " << getNumberPeaks() << '\n';
    file << "Counts original              = " << sourceContinuumCount_ << '\n';
    file << "Counts original interpolated = " << sumOf(interpolatedContinuum_) << '\n';
    // The detected continuum that continuum photons were drawn from, next to the source and
    // interpolated sums above.
    file << "Counts synthetic             = " << sumOf(continuumCounts_) << '\n';
    finishOutputFile(file);
}

void XraySimulatedSpectraRegionResults::writeCharacteristicDataFile() const {
    const char* where = "XraySimulatedSpectraRegionResults::writeCharacteristicDataFile";
    const std::string name =
        resultFileName(baseFilename_, ResultFile::kSimulatedSpectraCharacteristicRegion, regionIndex_);
    OutputFile file;
    if (!openOutputFile(file, name, "XrayResults output file is: ", where)) return;
    file << "Peak index, Peak energy (keV), ICC from x-ray spectra, ICC from "
            "electron trajectories, E_T, "
            "E_T / E_C, P_I (char)\n";
    for (int i = 0; i < getNumberPeaks(); ++i) {
        const double generated = valueOrZero(generatedCharge_, i);
        const double iccTrajectories =
            generated != 0.0 ? (generated - valueOrZero(collectedCharge_, i)) / generated * 100.0 : 0.0;
        const double meanEnergy = valueOrZero(meanMeasuredEnergy_, i);
        file << i << ", " << peakEnergies_[i] << ", " << valueOrZero(iccFromSpectra_, i) << ", "
             << iccTrajectories << ", " << meanEnergy << ", " << meanEnergy / peakEnergies_[i] << ", "
             << valueOrZero(peakCumulative_, i) << '\n';
    }
    finishOutputFile(file);
}

void XraySimulatedSpectraRegionResults::writeSpectraDataFile() const {
    const char* where = "XraySimulatedSpectraRegionResults::writeSpectraDataFile";
    const std::string name = resultFileName(baseFilename_, ResultFile::kSimulatedSpectraRegion, regionIndex_);
    OutputFile file;
    if (!openOutputFile(file, name, "XrayResults output file is: ", where)) return;
    const int n = numberChannels();
    const double w = channelWidth_keV();
    const int peaks = getNumberPeaks();
    // Response columns are written only when the matrix matches peaks × channels; otherwise they
    // are 0.
    const bool hasResponse = peakResponse_.rows() == peaks && peakResponse_.cols() == n;
    file << "Channel index,Channel reference energy (keV),Channel synthetic "
            "energy (keV),Simulated "
            "intensity,Detected intensity";
    for (int k = 0; k < peaks; ++k) file << ",E_Net peak " << k;
    file << ",P_B (continuum),P_B_pm_avg (continuum)\n";
    const stcVec<>& simulated = region_.getSimulatedSpectrum();
    // The detected column comes from the region's broadened total, beside the photon-by-photon
    // simulated counts.
    const stcVec<>& detected = region_.getSpectrum(Region::kBroadenedTotal);
    for (int j = 0; j < n; ++j) {
        // Lower channel edges: the energy columns are read as where each channel starts.
        file << j << ',' << j * w << ',' << j * w << ',' << valueOrZero(simulated, j) << ','
             << valueOrZero(detected, j);
        for (int k = 0; k < peaks; ++k) file << ',' << (hasResponse ? peakResponse_[k][j] : 0.0);
        file << ',' << valueOrZero(continuumCumulative_, j) << ',' << valueOrZero(uniformCumulative_, j)
             << '\n';
    }
    finishOutputFile(file);
}
