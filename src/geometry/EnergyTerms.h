#pragma once
// The kinetic-energy terms of one electron energy that the cross sections and the energy loss read at
// every step; kept together so that they are computed once per energy, not once per use.
#include <cmath>

#include "PhysicalConstants.h"

struct EnergyTerms {
    double energy_keV = 0.0;
    double t = 0.0;          // energy_keV / rest energy
    double tPlusOne = 0.0;   // Lorentz factor gamma
    double betaGamma = 0.0;  // sqrt((t + 2) t)
    double beta = 0.0;       // speed over the speed of light

    void clear() { *this = EnergyTerms(); }

    // Fills every term from the energy; a zero energy gives gamma 1 and every other term 0.
    void setEnergy(double newEnergy_keV) {
        energy_keV = newEnergy_keV;
        t = newEnergy_keV / kElectronRestEnergy_keV;
        tPlusOne = t + 1.0;
        betaGamma = std::sqrt((t + 2.0) * t);
        beta = betaGamma / tPlusOne;
    }
};
