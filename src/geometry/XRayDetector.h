#pragma once
// The energy-dispersive X-ray detector: where it sits (direction, angle to the specimen normal,
// effective take-off angle, solid angle), how many photons it counts (efficiency), how wide a peak it
// records (resolution) and how a line is spread over spectrum channels. It also keeps the acquisition
// constants that turn per-electron intensities into counts and the angular ranges of the transmitted
// electron detectors.
//
// Units: crystal lengths and window thicknesses in cm, dead layer and diffusion length in A, energies
// in keV unless marked eV, angles in rad.
#include <filesystem>
#include <ostream>
#include <string>

#include "ValueRange.h"
#include "geometry/AnglePair.h"
#include "geometry/stcPoint.h"
#include "geometry/stcVec.h"

class Microscope;

class XRayDetector {
  public:
    enum CrystalKind { kCrystalOther = -1, kCrystalSilicon = 1, kCrystalGermanium = 2 };
    // The crystals whose response the model computes, silicon and germanium (kModelledCrystals names
    // them for the user). The summary names no other, and the efficiency is silicon's whatever the
    // element.
    static bool isModelledCrystal(double atomicNumber) {
        return atomicNumber == 14.0 || atomicNumber == 32.0;
    }
    static constexpr const char* kModelledCrystals = "Si or Ge, the crystals the detector model computes";

    XRayDetector();
    XRayDetector(const XRayDetector&) = default;
    XRayDetector& operator=(const XRayDetector&) = default;

    // Every default but the angle to the specimen normal and the derived values.
    void setDefaultValues();
    // The crystal element (an atomic number held as a real number) and its size and distance.
    void setCrystal(double atomicNumber, double radius_cm, double thickness_cm, double distance_cm);
    // Detector angles and take-off angle; makes the crystal silicon again and takes the acquisition
    // constants from the microscope's current and time.
    void set(const AnglePair& angles, double takeOffAngle_rad, const Microscope& microscope);
    // With a microscope the angle to the specimen normal and the effective take-off angle follow the
    // beam tilt; without one the angle stays and the take-off angle is pi/2.
    void updateGeometry(const Microscope* microscope);
    // The take-off angle as the beam tilt toward the detector changes it.
    static double computeEffectiveTakeOffAngle_rad(double takeOffAngle_rad, double beamTilt_rad,
                                                   double azimuth_rad);
    // False for an effective take-off angle that puts the detector in the plane of the specimen
    // surface, where 1 / sin of it is infinite.
    static bool seesTheSurface(double effectiveTakeOffAngle_rad);
    // The two acquisition constants from the microscope's beam current and acquisition time.
    void updateAcquisitionConstants(const Microscope& microscope);

    double computeEfficiency(double energy_keV) const;
    double computeResolutionSigma(double energy_keV) const;  // keV
    double computeSolidAngle() const;                        // sr
    // lineFamily 0 K, 1 L, 2 M use the characteristic constant; any larger value the continuum one.
    double computeDetectedIntensity(double energy_keV, unsigned lineFamily) const;

    // Channel k of a spectrum covers [k w, (k + 1) w) keV; nothing is written outside the spectrum.
    void addGaussianPeak(stcVec<>& spectrum, double energy_keV, double intensity,
                         double channelWidth_keV) const;
    // Every channel j of `counts` as a Gaussian peak at its centre (j + 0.5) w, added to `spectrum`.
    // Where 3 sigma of the detector resolution spans at least 2 x kExactContinuumSpan channels, runs
    // of neighbouring channels no wider than 3 sigma / kExactContinuumSpan are added as one peak at
    // their centroid: the work stays within about 4 x kExactContinuumSpan peak values per channel,
    // however narrow the channels, and the spectrum keeps within a few parts in ten thousand of a
    // peak. Coarser spectra (5 eV channels up to 30 keV) are the plain channel-by-channel sum.
    static constexpr int kExactContinuumSpan = 64;
    void addGaussianContinuum(stcVec<>& spectrum, const stcVec<>& counts, double channelWidth_keV) const;
    void addBroadenedPeak(stcVec<>& spectrum, double energy_keV, double intensity,
                          double channelWidth_keV) const;
    void addBroadenedPeakWithBackground(stcVec<>& spectrum, const stcVec<>& background, double energy_keV,
                                        double intensity, double& backgroundSum,
                                        double channelWidth_keV) const;
    static void addUnbroadenedPeak(stcVec<>& spectrum, double energy_keV, double intensity,
                                   double channelWidth_keV);

    // Standard normal probability between two standard scores.
    static double computeGaussianIntegral(double z1, double z2);
    // Standard normal cumulative probability at x > 0.
    static double computeNormalProbability(double x);
    static double computeGaussianDensity(double sigma, double x, double mean);

    void writeParameters(std::ostream& out) const;
    void writeXrayDetectorEfficiency(const std::string& baseFilename, double incidentEnergy_keV) const;

    // The values a detector can have, in the units of the microscope file. A crystal of radius 0
    // sees nothing; a dead layer of 0 divides the charge collection by 0; a take-off angle of 0 puts
    // the detector in the surface plane, where 1 / sin of it is infinite.
    static constexpr ValueRange kCrystalThicknessRange_cm = closedRange(0.0, 10.0);
    static constexpr ValueRange kCrystalRadiusRange_cm = aboveRange(0.0, 100.0);
    static constexpr ValueRange kCrystalDistanceRange_cm = closedRange(0.0, 1000.0);
    static constexpr ValueRange kDeadLayerRange_A = aboveRange(0.0, 1e8);
    static constexpr ValueRange kDiffusionLengthRange_A = closedRange(0.0, 1e8);
    static constexpr ValueRange kSurfaceQualityRange = closedRange(0.0, 1e6);
    static constexpr ValueRange kNoiseRange_eV = closedRange(0.0, 1e4);
    static constexpr ValueRange kTakeOffAngleRange_deg = closedRange(1e-3, 90.0);
    static constexpr ValueRange kAzimuthRange_deg = closedRange(0.0, 360.0);
    // Each low and high angle of the bright-field, dark-field and HAADF detectors; low <= high.
    static constexpr ValueRange kElectronDetectorAngleRange_rad = closedRange(0.0, 6.283185307179586);

    double crystalAtomicNumber;
    double crystalDensity_g_cm3;
    double crystalThickness_cm;
    double crystalRadius_cm;
    double crystalDistance_cm;  // between the beam and the crystal
    double energyFactor_eV;     // resolution term
    double noise_eV;            // electronic noise (FWHM)
    double deadLayer_A;
    double diffusionLength_A;
    double surfaceQualityFactor;
    double beWindow_cm;
    double alWindow_cm;
    double tiWindow_cm;
    double oil_cm;
    double h2o_cm;
    double moxtekWindow_cm;
    double airPath_cm;
    AnglePair angles;         // first: detector axis to the specimen normal; second: azimuth from the x axis
    stcPoint direction;       // unit vector from the specimen toward the detector
    double takeOffAngle_rad;  // at normal incidence
    double fractionalSolidAngle;
    double brightFieldRange_rad[2];
    double darkFieldRange_rad[2];
    double haadfRange_rad[2];
    int crystalKind;
    double xrayBackgroundConstant;
    double xrayCharacteristicConstant;
    double inverseSinEffectiveTakeOffAngle;
    double effectiveTakeOffAngle_rad;

  private:
    // The two passes shared by the broadened peaks; report the lowest and highest channel treated
    // (-1 when a pass treated none).
    void spreadBroadenedPeak(stcVec<>& spectrum, double energy_keV, double intensity, double channelWidth_keV,
                             int& lowestDownward, int& highestUpward) const;
};
