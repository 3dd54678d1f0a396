#pragma once
// Heinrich's built-in mass absorption coefficients (cm2/g) of an absorber Z (a double holding an
// integer) for photons of energy E (keV); neither reads a file.

// K. F. J. Heinrich (1966): a power law in the wavelength per absorption interval.
double MacHeinrichData_cm2_g(double energy_keV, double atomicNumber);

// K. F. J. Heinrich (1987): closed-form polynomials in Z per absorption interval.
double MacHeinrichParameters_cm2_g(double energy_keV, double atomicNumber);

// The highest photon energy (keV) at which the 1987 parameterisation has sound coefficients for
// absorber Z: every energy (infinity) up to uranium, where stand-in intervals fitted to Chantler's
// table serve above the K edges of Sb to U (the scheme's own K interval there is 1.3 to 3.5 times
// low); for Np to Cm, which that table lacks, 10 eV or less below their K edge (Np: 118.66 keV).
double getHeinrich1987HighestEnergy_keV(double atomicNumber);
