/*
 * Computes ln Gamma(x + 1) by the Lanczos approximation with coefficients built at run time.
 * computeLanczosSeries builds the series p for g, and computeLanczosCoefficients turns p into the
 * partial-fraction coefficients c. computeLogGamma then sums c over x. Factorials are recomputed
 * as doubles on every use.
 */
#include "geometry/LanczosLogGamma.h"

#include <cmath>

#include "Pi.h"

namespace {

// m! as the running product of the doubles 2, 3, ..., m (1 for m < 2).
double factorial(int m) {
    double product = 1.0;
    for (int i = 2; i <= m; ++i) product *= static_cast<double>(i);
    return product;
}

double signOf(int power) {
    return power % 2 == 0 ? 1.0 : -1.0;
}

}  // namespace

double computeLogGamma(double x, double g, const stcVec<double>& coefficients) {
    const int n = coefficients.length();
    double series = coefficients[0];
    // The series is c0 plus c_j / (x + j) for each later coefficient.
    for (int j = 1; j < n; ++j) series += coefficients[j] / (x + j);
    const double t = x + g + 0.5;
    return (x + 0.5) * std::log(t) - t + 0.9189385332046727 + std::log(series);  // ln sqrt(2 pi)
}

void computeLanczosSeries(int n, double g, stcVec<double>& p) {
    // A negative n or a failed resize leaves p as it was.
    if (n < 0 || !p.resize(n + 1, true, 0.0)) return;
    const double E = std::exp(g);
    p[0] = std::sqrt(5.43656365691809 / ((g + 0.5) * PI)) * E;  // 5.436... = 2e
    for (int k = 1; k <= n; ++k) {
        double sum = 0.0;
        for (int j = 0; j <= k; ++j) {
            sum += signOf(j) * factorial(k + j - 1) / (factorial(j) * factorial(k - j)) *
                   std::pow(2.718281828459045 / (g + 0.5 + j), j + 0.5);
        }
        p[k] = signOf(k) * std::sqrt(0.6366197723675814) * E * k * sum;  // 0.6366... = 2 / pi
    }
}

void computeLanczosCoefficients(int n, double g, stcVec<double>& c) {
    stcVec<double> p;
    computeLanczosSeries(n, g, p);
    // If the series was not built with n + 1 terms, c is left unchanged.
    if (p.length() != n + 1 || !c.resize(n + 1, true, 0.0)) return;
    // c0 is half of p0 plus every later p_k.
    c[0] = p[0] / 2;
    for (int k = 1; k <= n; ++k) c[0] += p[k];
    for (int s = 1; s <= n; ++s) {
        double sum = 0.0;
        for (int k = s; k <= n; ++k) {
            // Squared (s - 1)! times (k - s)!, the denominator of each term in the sum for c[s].
            const double denominator = factorial(s - 1) * factorial(s - 1) * factorial(k - s);
            sum += signOf(k + s - 1) * p[k] * factorial(k + s - 1) / denominator;
        }
        c[s] = sum;
    }
}
