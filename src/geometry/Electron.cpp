#include "geometry/Electron.h"

#include <algorithm>
#include <cmath>

Electron::Electron()
    : electronNumber(0),
      position{0.0, 0.0, 0.0},
      previousPosition{0.0, 0.0, 0.0},
      direction{0.0, 0.0, 0.0},
      pathLength_A(0.0),
      scatteringAngles{0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
      cosAngleToDetector(0.0),
      sinAngleToDetector(0.0),
      previousEnergy(),
      currentEnergy(),
      absorbedEnergy_keV(0.0),
      angleToDetectorSet_(false) {
    reset();
}

void Electron::reset() {
    electronNumber = 1;
    position = stcPoint{0.0, 0.0, 0.0};
    previousPosition = stcPoint{0.0, 0.0, 0.0};
    direction = stcPoint{0.0, 0.0, 1.0};
    pathLength_A = 0.0;
    scatteringAngles = ScatteringAngles{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    angleToDetectorSet_ = false;
    cosAngleToDetector = 0.0;
    sinAngleToDetector = 0.0;
    previousEnergy.clear();
    currentEnergy.clear();
    absorbedEnergy_keV = 0.0;
}

void Electron::rotateDirection(const ScatteringAngles& angles, stcPoint& dir) const {
    angles.rotateDirection(dir);
}

double Electron::moveTo(double step_A, const stcPoint& newPosition, ElectronDepthTally& results,
                        bool inVacuum) {
    previousPosition = position;
    pathLength_A += step_A;
    position = newPosition;
    if (!inVacuum) results.maximumPositionZ_A.raiseTo(position.z);
    return position.z;
}

double Electron::getAngleToDetector_rad() const {
    return angleToDetectorSet_ ? std::acos(cosAngleToDetector) : 0.0;
}

double Electron::computeAngleToBeam(const stcPoint& d) {
    const double c = d.y * direction.y + d.x * direction.x + d.z * direction.z;
    // Directions are not renormalised after collisions, so the dot product of two unit vectors can
    // stray just past +-1; acos would then give NaN and poison the continuum cross section.
    cosAngleToDetector = std::clamp(c, -1.0, 1.0);
    angleToDetectorSet_ = true;
    // The sine from the cosine: the angle lies in [0, pi], where the sine is never negative.
    sinAngleToDetector = std::sqrt((1.0 - cosAngleToDetector) * (1.0 + cosAngleToDetector));
    return sinAngleToDetector;
}
