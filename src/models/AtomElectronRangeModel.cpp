/*
 * Folds Z, A and density into one factor once, so each range costs a single power of E.
 */
#include "models/AtomElectronRangeModel.h"

#include <cmath>

void AtomElectronRangeModel::initialize(double Z, double A_g_mol, double density_g_cm3) {
    rangeFactor_ = 276.0 * A_g_mol / (std::pow(Z, 0.89) * density_g_cm3);
}

double AtomElectronRangeModel::computeRange_A(double energy_keV) const {
    return rangeFactor_ * std::pow(energy_keV, 1.67);
}
