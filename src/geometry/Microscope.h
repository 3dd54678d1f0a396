#pragma once
// Everything about the instrument that a run needs: the electron beam with its Gaussian spot, the
// probe model and the X-ray detector. The beam draws every electron's entry point on the specimen
// surface (the plane z = 0, specimen at z > 0) and gives the number of electrons of the acquisition.
//
// Units: A, keV, A (current), s, rad.
#include <ostream>
#include <string>

#include "geometry/AnglePair.h"
#include "geometry/Brightness.h"
#include "geometry/XRayDetector.h"
#include "geometry/stcPoint.h"

class RandomNumberGenerator;

class Microscope {
  public:
    // The highest beam energy (keV) a run takes: the top of the Henke absorption table and of the
    // energies the elastic and energy-loss models were fitted on.
    static constexpr double kMaximumIncidentEnergy_keV = 30.0;

    Microscope();
    Microscope(const Microscope& other);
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
