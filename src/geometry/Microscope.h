#pragma once
// Everything about the instrument that a run needs: the electron beam with its Gaussian spot, the
// probe model and the X-ray detector. The beam draws every electron's entry point on the specimen
// surface (the plane z = 0, specimen at z > 0) and gives the number of electrons of the acquisition.
//
// Units: A, keV, A (current), s, rad.
#include <ostream>
#include <string>
#include <vector>

#include "ValueRange.h"
#include "geometry/AnglePair.h"
#include "geometry/Brightness.h"
#include "geometry/XRayDetector.h"
#include "geometry/stcPoint.h"
#include "models/xray/MassAbsorptionCoefficient.h"

class RandomNumberGenerator;

class Microscope {
  public:
    // The values a beam can have, in the units of the microscope file (keV, A, s, A, deg); each
    // bound is a value the file writes exactly. A run takes a beam energy only up to the top of its
    // absorption data as well (getMaximumIncidentEnergy_keV); from 1 eV to 1 MeV every model gives
    // finite results.
    static constexpr ValueRange kIncidentEnergyRange_keV = closedRange(1e-3, 1000.0);
    // The charge current x time scales every count of the detector.
    static constexpr ValueRange kBeamCurrentRange_A = aboveRange(0.0, 1e-3);
    static constexpr ValueRange kAcquisitionTimeRange_s = closedRange(1e-6, 1e6);
    static constexpr ValueRange kSpotDiameterRange_A = closedRange(0.0, 1e8);
    // A metre either way of the axis: the specimen's own outer box of the examples.
    static constexpr ValueRange kBeamPositionRange_A = closedRange(-1e10, 1e10);
    // The tilt's cosine also divides the entry point's projection onto the surface, so a tilt closer
    // than kClosestTiltToTheSurface_deg to +-90 degrees is refused as well (isAcceptableTilt_rad).
    static constexpr ValueRange kBeamTiltRange_deg = closedRange(-180.0, 180.0);
    static constexpr double kClosestTiltToTheSurface_deg = 1e-4;
    // 0 keeps the spot's previous Gaussian.
    static constexpr ValueRange kBeamStandardDeviationRange_A = closedRange(0.0, 1e8);
    // A spot's own standard deviation, as the user sets it: above 0 (a peak that is finite) and no
    // wider than the file takes.
    static constexpr ValueRange kSpotStandardDeviationRange_A =
        aboveRange(0.0, kBeamStandardDeviationRange_A.maximum);

    // A tilt as held (rad), against the bounds in degrees converted as the microscope file converts.
    static bool isAcceptableTilt_rad(double tilt_rad);
    // The highest beam energy a run with the absorption source `model` takes: the top of its data,
    // or of kIncidentEnergyRange_keV for a source without one (0 for a number that names no source).
    static double getMaximumIncidentEnergy_keV(MACSOURCE model);
    // The rule that set-up and the settings dialogs apply to the settings as they stand: empty when
    // a run with absorption source `model` takes a beam of `energy_keV` as far as the source's data
    // go (a number that names no source is refused apart), else why not: "is above 30 keV, the top
    // of the Henke absorption table".
    static std::string findEnergyAboveAbsorptionData(double energy_keV, MACSOURCE model);
    // The same for a specimen whose regions hold the elements `regionAtomicNumbers` (region by region,
    // as Specimen::getAtomicNumbersByRegion gives them):
    // lower where the source has no sound coefficients for an element above its K edge (Heinrich's
    // 1987 parameterisation for Np to Cm), which set-up refuses as well (getHighestMacEnergy_keV of
    // the element). The reason then names the element: "is above 118.66 keV, the K edge of Neptunium,
    // above which Heinrich's 1987 absorption parameterisation has no sound coefficients for it".
    static double getMaximumIncidentEnergy_keV(MACSOURCE model,
                                               const std::vector<std::vector<double>>& regionAtomicNumbers);
    static std::string findEnergyAboveAbsorptionData(
        double energy_keV, MACSOURCE model, const std::vector<std::vector<double>>& regionAtomicNumbers);

    Microscope();
    Microscope(const Microscope& other);

    // Whether the other microscope has the same settings, to the last bit: the beam with its spot and
    // probe model, and the detector; what they derive is not compared.
    bool hasSameSettings(const Microscope& other) const;
    Microscope& operator=(const Microscope& other);

    void setDefaultBeam();
    // Takes the angles of `beamAngles` unless both are exactly 0, then recomputes their cosines and
    // sines, the beam direction and, for a positive spot diameter, the Gaussian spot.
    void updateBeamDirection(const AnglePair& newAngles);
    void updateGaussianLimits();
    // A sigma of 0 or less keeps the Gaussian; the sampling bounds are recomputed either way.
    void setGaussianDistribution(double mean_A, double sigma_A);
    double getGaussianMean() const { return gaussianMean_A; }
    double getBeamStandardDeviation() const { return gaussianSigma_A; }
    double computeNumberOfElectrons() const;

    void copyBeam(const Microscope& other);
    void setBeam(double spotDiameter, double current, double energy, const stcPoint& position,
                 const AnglePair& beamAngles);
    // One entry point on the surface, drawn from the Gaussian spot around the beam position.
    void sampleBeamEntryPoint(stcPoint& entryPoint) const;
    void writeBeamParameters(std::ostream& out) const;

    // The beam direction, Gaussian spot and the detector geometry brought up to date with the tilt,
    // and the detector's acquisition constants with the beam current and acquisition time.
    void update();
    void set(double spotDiameter, double current, double energy, const stcPoint& position,
             const AnglePair& beamAngles, const AnglePair& detectorAngles, double takeOffAngle_rad);
    void writeParameters(std::ostream& out) const;
    void writeXrayDetectorEfficiency(const std::string& baseFilename) const;

    double incidentEnergy_keV;
    double beamCurrent_A;
    double acquisitionTime_s;
    double spotDiameter_A;  // diameter that holds 90 % of the electrons
    stcPoint beamPosition;  // its z is kept and written but plays no part in the entry point
    AnglePair beamAngles;   // first: tilt; second: rotation
    stcPoint beamDirection;
    Brightness brightness;
    double gaussianLowerBound;  // smallest density the sampling may draw
    double gaussianMaximumCopy;
    double gaussianSpan;               // maximum - lower bound
    RandomNumberGenerator* generator;  // the process-wide generator, never owned
    double gaussianMean_A;
    double gaussianSigma_A;
    double gaussianMaximum;  // peak density 1 / (sigma sqrt(2 pi))
    XRayDetector detector;
};
