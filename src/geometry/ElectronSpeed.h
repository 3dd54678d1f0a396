#pragma once

// Relativistic conversions between an electron's speed and its kinetic energy.
// Speeds at or above the speed of light and negative energies give non-finite results.
double computeKineticEnergy_keV(double speed_m_s);
double computeSpeed_m_s(double energy_keV);
