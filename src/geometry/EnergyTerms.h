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
    void setEnergy(double newEnergy_keV) { setTerms(newEnergy_keV, false); }

    // The terms at the end of a piece of path. Below about 2.6 eV sqrt((t + 2) t) is floored, so that the
    // cross sections that divide by it stay finite for an electron that has all but stopped.
    void setEnergyFloored(double newEnergy_keV) { setTerms(newEnergy_keV, true); }

  private:
    void setTerms(double newEnergy_keV, bool floored) {
        energy_keV = newEnergy_keV;
        t = newEnergy_keV / kElectronRestEnergy_keV;
        tPlusOne = t + 1.0;
        const double product = (t + 2.0) * t;
        betaGamma = floored && product < 1e-5 ? 0.0032 : std::sqrt(product);
        beta = betaGamma / tPlusOne;
    }
};
