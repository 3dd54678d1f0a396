#pragma once
// State of the one beam electron that a simulation follows at a time. The transport fills the energy
// terms and angles; the operations here only move, rotate and measure.
#include <cstdint>

#include "RelaxedAtomic.h"
#include "geometry/ElectronDepthTally.h"
#include "geometry/EnergyTerms.h"
#include "geometry/ScatteringAngles.h"
#include "geometry/stcPoint.h"

class Electron {
  public:
    Electron();
    virtual ~Electron() = default;
    Electron(const Electron&) = default;
    Electron& operator=(const Electron&) = default;

    // Electron number 1, direction (0, 0, 1), every other field 0.
    void reset();

    // Rotates `direction` by `angles`; touches no field of this electron, so the simulated spectra can
    // rotate directions of their own with a temporary electron.
    void rotateDirection(const ScatteringAngles& angles, stcPoint& direction) const;

    // Moves to `newPosition` after a step of `step_A`, and raises the run's maximum depth when the new
    // point lies deeper and not in vacuum. Returns the new z.
    double moveTo(double step_A, const stcPoint& newPosition, ElectronDepthTally& results, bool inVacuum);

    // Angle between the electron's direction and `direction` (the direction toward the detector);
    // stores cosine and sine and returns the sine.
    double computeAngleToBeam(const stcPoint& direction);
    // The angle of the last computeAngleToBeam (0 after a reset). The transport needs only its cosine
    // and sine, after every collision, so the arc cosine is taken when the angle itself is asked for.
    double getAngleToDetector_rad() const;

    // The simulation keeps its simulated-electron count here, which the graphical program reads while
    // the worker runs.
    RelaxedAtomic<std::uint32_t> electronNumber;
    stcPoint position;
    stcPoint previousPosition;
    stcPoint direction;
    double pathLength_A;
    ScatteringAngles scatteringAngles;
    double cosAngleToDetector;
    double sinAngleToDetector;
    EnergyTerms previousEnergy;
    EnergyTerms currentEnergy;
    double absorbedEnergy_keV;

  private:
    bool angleToDetectorSet_;
};
