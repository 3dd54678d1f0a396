/*
 * Converts between an electron's speed and its kinetic energy through the Lorentz factor gamma = 1
 * + E / rest energy; each function is the inverse of the other.
 */
#include "geometry/ElectronSpeed.h"

#include <cmath>

#include "PhysicalConstants.h"

double computeKineticEnergy_keV(double speed_m_s) {
    const double beta = speed_m_s / kSpeedOfLight_m_s;
    return (1.0 / std::sqrt(1.0 - beta * beta) - 1.0) * kElectronRestEnergy_keV;
}

double computeSpeed_m_s(double energy_keV) {
    const double gamma = energy_keV / kElectronRestEnergy_keV + 1.0;
    return kSpeedOfLight_m_s * std::sqrt(1.0 - 1.0 / (gamma * gamma));
}
