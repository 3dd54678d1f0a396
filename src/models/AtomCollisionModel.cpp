#include "models/AtomCollisionModel.h"

#include <cmath>

#include "Pi.h"
#include "models/RandomNumberGenerator.h"

namespace {

// Rounding can push a sampled cosine just past +-1, where acos has no value; cosines within two
// ulps of +-1 are taken as straight on or straight back.
double polarAngleFromCosine_rad(double cosine) {
    if (cosine > 0.9999999999999998) return 0.0;
    if (cosine < -0.9999999999999998) return PI;
    return std::acos(cosine);
}

double screenedCosine(double alpha, double R) {
    return 1.0 - 2.0 * alpha * R / (1.0 + alpha - R);
}

}  // namespace

AtomCollisionModel::AtomCollisionModel()
    : SelectableModel(kCollisionBrowning, kCollisionRutherford, kCollisionVeltan),
      generator_(&RandomNumberGenerator::getInstance()) {}

double AtomCollisionModel::computePolarAngleRutherford_rad(double Z, double energy_keV, double R) {
    const double alpha = computeScreeningParameter(Z, energy_keV);
    return polarAngleFromCosine_rad(screenedCosine(alpha, R));
}

double AtomCollisionModel::computePolarAngleBrowning_rad(double Z, double energy_keV, double R) const {
    // Browning, Li, Chui, Xu and Mehta (1994), J. Appl. Phys. 76, 2016.
    const double a = 0.007 / energy_keV;
    const double f = 300.0 * std::pow(energy_keV, 1.0 - Z / 2000.0) / Z + Z * Z * Z / (300000.0 * energy_keV);
    const double g = generator_->getRandomNumber();
    const double cosine = g <= f / (f + 1.0) ? screenedCosine(a, R) : 1.0 - 2.0 * R;
    return polarAngleFromCosine_rad(cosine);
}

double AtomCollisionModel::computePolarAngleVeltan_rad(double Z, double energy_keV, double R) const {
    if (energy_keV >= thresholdEnergy_keV_) return computePolarAngleRutherford_rad(Z, energy_keV, R);
    return computePolarAngleBrowning_rad(Z, energy_keV, R);
}

double AtomCollisionModel::computePolarAngle_rad(double Z, double energy_keV) const {
    return computePolarAngle_rad(Z, energy_keV, generator_->getRandomNumber());
}

double AtomCollisionModel::computePolarAngle_rad(double Z, double energy_keV, double R) const {
    switch (getModel()) {
        case kCollisionRutherford:
            return computePolarAngleRutherford_rad(Z, energy_keV, R);
        case kCollisionBrowning:
            return computePolarAngleBrowning_rad(Z, energy_keV, R);
        case kCollisionVeltan:
            return computePolarAngleVeltan_rad(Z, energy_keV, R);
        default:
            return 0.0;
    }
}
