/*
 * Evaluates the chosen total elastic cross section from the powers of Z that setAtomicNumber
 * caches. Both results carry the scaling factor.
 */
#include "models/AtomCrossSectionModel.h"

#include <cmath>

#include "PhysicalConstants.h"

void AtomCrossSectionModel::setAtomicNumber(double Z) {
    Z_ = Z;
    Z2_ = Z * Z;
    Z1_7_ = std::pow(Z, 1.7);
}

double AtomCrossSectionModel::computeTotalCrossSection_A2(double energy_keV) const {
    switch (getModel()) {
        case kCrossSectionMottBrowning: {
            // Browning, Li, Chui, Xu and Mehta (1994), J. Appl. Phys. 76, 2016.
            const double sqrtE = std::sqrt(energy_keV);
            return 0.03 * Z1_7_ / (energy_keV + 0.005 * Z1_7_ * sqrtE + 0.0007 * Z2_ / sqrtE) *
                   scalingFactor_;
        }
        case kCrossSectionVeltanMorvel:
            return computeScreenedRutherford_A2(Z_, energy_keV) * scalingFactor_;
        default:
            return 0.0;
    }
}

double AtomCrossSectionModel::computeScreenedRutherford_A2(double Z, double energy_keV) {
    const double alpha = computeScreeningParameter(Z, energy_keV);
    const double ZoverE = Z / energy_keV;
    const double relativistic =
        (energy_keV + kElectronRestEnergy_keV) / (energy_keV + 2.0 * kElectronRestEnergy_keV);
    // The screening parameter in the denominator keeps the cross section finite; a smaller alpha
    // gives a larger result.
    return ZoverE * ZoverE * 6.55e-4 * relativistic * relativistic / (alpha * (1.0 + alpha));
}
