#pragma once
// The simulated EDS spectrum of one region, made photon by photon: each photon is a characteristic
// line or a continuum photon chosen from the region's detected intensities, is absorbed in the
// detector crystal at a depth drawn from its attenuation length, and its photoelectron is followed
// through the crystal with the same scattering and energy-loss models as the beam electrons. The
// electron-hole pairs of every step are collected with a depth-dependent efficiency, electronic
// noise is added and the measured energy is counted in a channel.
//
// A temporary: built for one region, computed, written and dropped by XraySimulatedSpectraResults.
// Units: energies in keV, lengths in the crystal in A, attenuation lengths in cm (negative).
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/Electron.h"
#include "geometry/stcMtxQD.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"

class RandomNumberGenerator;
class Region;
class SimulationParameters;
class XRayDetector;

class XraySimulatedSpectraRegionResults {
  public:
    XraySimulatedSpectraRegionResults(double incidentEnergy_keV, const XRayDetector& detector,
                                      const SimulationParameters& simulationParameters, Region& region,
                                      int regionIndex);
    XraySimulatedSpectraRegionResults(const XraySimulatedSpectraRegionResults&) = delete;
    XraySimulatedSpectraRegionResults& operator=(const XraySimulatedSpectraRegionResults&) = delete;
    virtual ~XraySimulatedSpectraRegionResults();

    void setBaseFilename(const std::string& baseFilename) { baseFilename_ = baseFilename; }

    // Every step, each announced in the debug log, ending with the region's simulated spectrum.
    void computeSimulatedSpectraRegion();

    // The information file, the peak table and the channel table of the region.
    void writeFiles() const;
    void writeInfoFile() const;
    void writeCharacteristicDataFile() const;
    void writeSpectraDataFile() const;

    // Standard normal deviate for a cumulative probability p (Abramowitz and Stegun 26.2.22).
    static double sampleNormalDeviate(double p);
    // Fraction of the pairs created at depth z_A that is collected: 1 from the diffusion length
    // down, falling off toward the dead layer at the entrance face.
    static double computeChargeCollectionEfficiency(double z_A, double diffusionLength_A, double deadLayer_A,
                                                    double surfaceQualityFactor);
    // Cumulative sums of `values` divided by their total; all 0 when the total is not positive (so
    // nothing can be drawn from them). Returns the total.
    static double computeCumulativeProbabilities(const stcVec<>& values, stcVec<>& cumulative);
    // The first index whose cumulative probability reaches x; the last index when none does
    // (rounding can leave the last cumulative value just below 1); -1 for an empty table.
    static int findCumulativeIndex(const stcVec<>& cumulative, double x);
    // Absorption point for the draws of one photon: it enters the face z = 0 where the ray from the
    // specimen at polar angle theta meets it and goes on at that angle to its absorption depth.
    static stcPoint computeAbsorptionPoint(double phi_rad, double theta_rad, double u,
                                           double attenuationLength_cm, double crystalDistance_A);
    // Channel of a measured energy J: -1 when it lies above E0 or is not a number (the photon counts
    // nowhere), 0 for a negative J, else trunc(J / w), which may be >= the channel count.
    static int computeMeasuredChannel(double measured_keV, double incidentEnergy_keV,
                                      double channelWidth_keV);
    // Incomplete charge collection (percent) and mean measured energy (keV) of one peak from its
    // response over n channels of width w; both 0 when the peak has no counts.
    static void computePeakOutputs(const double* response, int n, double channelWidth_keV,
                                   double peakEnergy_keV, double noise_eV, double& icc,
                                   double& meanMeasuredEnergy_keV);

    // Results, for the callers and the tests.
    int getNumberPeaks() const { return peakEnergies_.length(); }
    const stcVec<>& getPeakEnergies() const { return peakEnergies_; }
    const stcVec<>& getPeakIntensities() const { return peakIntensities_; }
    const stcVec<>& getPeakCumulativeProbabilities() const { return peakCumulative_; }
    const stcVec<>& getContinuumCumulativeProbabilities() const { return continuumCumulative_; }
    const stcVec<>& getInterpolatedContinuum() const { return interpolatedContinuum_; }
    const stcVec<>& getIccFromSpectra() const { return iccFromSpectra_; }
    const stcVec<>& getMeanMeasuredEnergies() const { return meanMeasuredEnergy_; }
    const stcVec<>& getGeneratedCharge() const { return generatedCharge_; }
    const stcVec<>& getCollectedCharge() const { return collectedCharge_; }
    const stcMtxQD& getPeakResponse() const { return peakResponse_; }
    double getCharacteristicProbability() const { return characteristicProbability_; }
    std::int32_t getSourceContinuumCount() const { return sourceContinuumCount_; }

  protected:
    void setupDetector();
    void initializeCharacteristicSyntheticArrays();
    void initializeContinuumArrays();
    void computePartialContinuumSpectra();
    void computeXrayCumulativeProbabilities();
    void initializeMassAbsorptionCoefficientArrays();
    void simulatePhotonTrajectories();
    void computeOutputVariables();

    int samplePhotonIndex(bool characteristic);
    stcPoint samplePhotonAbsorptionPoint(double thetaMax_rad, double attenuationLength_cm);
    void simulatePhotonDetection(stcPoint point, double energy_keV, bool characteristic, int index);
    double computeChargeCollectionEfficiency(double z_A) const;

  private:
    // Pairs created by one photoelectron step and the share of them that is collected.
    void addStepCharge(const stcPoint& from, const stcPoint& to, double energyLost_keV, double fluctuation,
                       bool characteristic, int index, double& collected);
    double channelWidth_keV() const;
    int numberChannels() const;

    std::string baseFilename_;
    double incidentEnergy_keV_;
    const XRayDetector& detector_;
    const SimulationParameters& simulationParameters_;
    Region& region_;
    std::int32_t regionIndex_;
    double crystalRadius_A_ = 0.0;
    double crystalThickness_A_ = 0.0;
    double crystalDistance_A_ = 0.0;
    stcVec<> peakEnergies_;
    stcVec<> peakIntensities_;
    stcVec<> referenceEnergies_;
    stcVec<> continuumCounts_;
    stcVec<> syntheticEnergies_;
    stcVec<> interpolatedContinuum_;
    stcVec<> peakCumulative_;
    stcVec<> continuumCumulative_;
    stcVec<> uniformCumulative_;
    double characteristicProbability_ = 0.0;
    stcVec<> peakAttenuationLengths_cm_;
    stcVec<> channelAttenuationLengths_cm_;
    std::unique_ptr<Region> crystal_;
    stcVec<> generatedCharge_;
    stcVec<> collectedCharge_;
    stcMtxQD peakResponse_;
    stcVec<> iccFromSpectra_;
    stcVec<> meanMeasuredEnergy_;
    std::int32_t sourceContinuumCount_ = 0;
    RandomNumberGenerator& generator_;
    Electron rotator_;  // only its direction rotation is used
};
