/*
 * Computes alpha directly; for example, Z = 1 with E = 1 keV gives 0.0034.
 */
#include "models/AtomScreeningModel.h"

#include <cmath>

double computeScreeningParameter(double Z, double energy_keV) {
    return 0.0034 * std::pow(Z, 0.67) / energy_keV;
}
