#pragma once
// The energy terms of an electron at the end of a piece of path. Below about 2.6 eV the term
// sqrt((t + 2) t) is floored, so that the cross sections that divide by it stay finite for an
// electron that has all but stopped.
#include <cmath>

#include "geometry/EnergyTerms.h"

inline void computeEnergyTerms(EnergyTerms& terms, double energy_keV) {
    terms.energy_keV = energy_keV;
    terms.t = energy_keV / kElectronRestEnergy_keV;
    terms.tPlusOne = terms.t + 1.0;
    const double product = (terms.t + 2.0) * terms.t;
    terms.betaGamma = product < 1e-5 ? 0.0032 : std::sqrt(product);
    terms.beta = terms.betaGamma / terms.tPlusOne;
}
