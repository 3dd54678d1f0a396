#pragma once
// Heinrich's built-in mass absorption coefficients (cm2/g) of an absorber Z (a double holding an
// integer) for photons of energy E (keV); neither reads a file.

// K. F. J. Heinrich (1966): a power law in the wavelength per absorption interval.
double MacHeinrichData_cm2_g(double energy_keV, double atomicNumber);

// K. F. J. Heinrich (1987): closed-form polynomials in Z per absorption interval.
double MacHeinrichParameters_cm2_g(double energy_keV, double atomicNumber);
