#include "models/AtomCollisionModel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// ln(1 + j / 16), j = 0..16: ln m for the mantissa m in [1, 2) lies between entries j and j + 1,
// j its top four bits.
const std::array<double, 17> kLogMantissaSteps = [] {
    std::array<double, 17> steps{};
    for (int j = 0; j <= 16; ++j) steps[j] = std::log(1.0 + j / 16.0);
    return steps;
}();

}  // namespace

AtomCollisionModel::AtomCollisionModel()
    : SelectableModel(kCollisionBrowning, kCollisionRutherford, kCollisionVeltan),
      generator_(&RandomNumberGenerator::getInstance()) {}

double AtomCollisionModel::computePolarAngleRutherford_rad(double Z, double energy_keV, double R) {
    const double alpha = computeScreeningParameter(Z, energy_keV);
    return polarAngleFromCosine_rad(screenedCosine(alpha, R));
}

bool AtomCollisionModel::takesScreenedBranch(double Z, double energy_keV, double g) {
    const double E = energy_keV;
    const auto exact = [Z, E, g] {
        const double f = 300.0 * std::pow(E, 1.0 - Z / 2000.0) / Z + Z * Z * Z / (300000.0 * E);
        return g <= f / (f + 1.0);
    };
    // The power costs more than the rest of the collision's angle, and bounds on it settle the answer
    // for all but a sliver of draws g around the threshold, where the expression itself decides.
    // E^(1 - b) = E e^-t with b = Z / 2000 and t = b ln E; ln E lies between the bounds that the
    // exponent and the top four mantissa bits of E give, and e^-t within the cubic Taylor polynomial
    // plus or minus its remainder (|t| <= 0.5). With F = 300000 Z E f = 9e7 E^(2 - b) + Z^4, the
    // answer g <= f / (f + 1) is g (F + 300000 Z E) <= F, which grows with F. The margins (1e-12 on
    // the bounds, 1e-9 on the comparison) lie far above the roundings of either computation.
    if (!(E >= 1e-100 && E <= 1e100 && Z > 0.0 && Z <= 1000.0)) return exact();
    std::uint64_t bits;
    std::memcpy(&bits, &E, sizeof bits);
    const int power = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    const int step = static_cast<int>((bits >> 48) & 0xf);
    constexpr double kLn2 = 0.6931471805599453;
    const double b = Z / 2000.0;
    const double tLow = b * (power * kLn2 + kLogMantissaSteps[step]);
    const double tHigh = b * (power * kLn2 + kLogMantissaSteps[step + 1]);
    if (!(tLow >= -0.5 && tHigh <= 0.5)) return exact();
    // Remainder of the cubic for |t| <= 0.5: t^4 / 24 e^|t| < t^4 / 24 x 1.65.
    const auto cubic = [](double t) { return 1.0 - t * (1.0 - t * (0.5 - t / 6.0)); };
    const auto remainder = [](double t) { return t * t * t * t * (1.65 / 24.0) + 1e-12; };
    const double low = cubic(tHigh) - remainder(tHigh), high = cubic(tLow) + remainder(tLow);
    const double Z4 = Z * Z * Z * Z;
    const double lowF = 9e7 * E * E * low + Z4, highF = 9e7 * E * E * high + Z4;
    const double one = 300000.0 * Z * E;
    if (g * (lowF + one) < lowF * (1.0 - 1e-9)) return true;
    if (g * (highF + one) > highF * (1.0 + 1e-9)) return false;
    return exact();
}

double AtomCollisionModel::computePolarAngleBrowning_rad(double Z, double energy_keV, double R) const {
    // Browning, Li, Chui, Xu and Mehta (1994), J. Appl. Phys. 76, 2016.
    const double a = 0.007 / energy_keV;
    const double g = generator_->getRandomNumber();
    const double cosine = takesScreenedBranch(Z, energy_keV, g) ? screenedCosine(a, R) : 1.0 - 2.0 * R;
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
