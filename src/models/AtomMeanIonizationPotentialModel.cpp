/*
 * Computes and keeps J in keV, with a formula switch at Z = 13: Z = 6 gives 0.069 keV, and Z = 13
 * uses the fit, giving about 0.163 keV.
 */
#include "models/AtomMeanIonizationPotentialModel.h"

#include <cmath>

double AtomMeanIonizationPotentialModel::computeMeanIonizationPotential(double Z) {
    if (Z < 13.0) {
        meanIonizationPotential_keV_ = 11.5 * 0.001 * Z;
    } else {
        meanIonizationPotential_keV_ = 0.00976 * Z + 0.0588 * std::pow(Z, -0.19);
    }
    return meanIonizationPotential_keV_;
}
