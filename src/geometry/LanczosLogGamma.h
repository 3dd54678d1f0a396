#pragma once
// The logarithm of the gamma function by the Lanczos approximation (C. Lanczos, SIAM J. Numer.
// Anal. B 1 (1964) 86), with coefficients computed here rather than copied from a table.
#include "geometry/stcVec.h"

// ln Gamma(x + 1), that is ln x! for a whole x >= 0, from the coefficients c0 ... c(n-1) made by
// computeLanczosCoefficients for the same g. With g = 7 and eight coefficients it agrees with ln x!
// to about 1e-12 for 0 <= x <= 170.
double computeLogGamma(double x, double g, const stcVec<double>& coefficients);

// The n + 1 coefficients p0 ... pn of the Lanczos series for the parameter g.
void computeLanczosSeries(int n, double g, stcVec<double>& p);

// The n + 1 partial-fraction coefficients c0 ... cn that computeLogGamma uses.
void computeLanczosCoefficients(int n, double g, stcVec<double>& c);
