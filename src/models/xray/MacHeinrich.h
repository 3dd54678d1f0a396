#pragma once
// Heinrich's built-in mass absorption coefficients (cm2/g) of an absorber Z (a double holding an
// integer) for photons of energy E (keV); neither reads a file.

// K. F. J. Heinrich (1966): a power law in the wavelength per absorption interval.
double MacHeinrichData_cm2_g(double energy_keV, double atomicNumber);

// K. F. J. Heinrich (1987): closed-form polynomials in Z per absorption interval.
double MacHeinrichParameters_cm2_g(double energy_keV, double atomicNumber);

// The highest photon energy (keV) of the 1987 parameterisation: just below the K edge of caesium
// (35.985 keV). Above it the scheme's own K-interval forms of Cs to Nd give a quarter to a half of
// the tables' coefficients (Ba at 39 keV: 0.28 of Chantler's), and a stand-in may not replace an
// interval that the scheme fits.
inline constexpr double kHeinrich1987HighestEnergy_keV = 35.98;
