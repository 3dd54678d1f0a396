/*
 * Computes and caches k; for example, Z = 1 gives exactly 0.7344, since 1^0.0367 = 1.
 */
#include "models/AtomEnergyLossModel.h"

#include <cmath>

double AtomEnergyLossModel::initialize(double Z) {
    k_ = 0.7344 * std::pow(Z, 0.0367);
    return k_;
}
