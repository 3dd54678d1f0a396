/*
 * Fits a cubic spline by solving its tridiagonal system for the second derivatives, with one
 * forward sweep and then back substitution. It then evaluates the spline between the two knots
 * that bracket the abscissa. The y2 made by computeSplineSecondDerivatives must be passed to
 * interpolateSpline with the same x, y and n.
 */
#include "geometry/CubicSpline.h"

#include "geometry/stcVec.h"

void computeSplineSecondDerivatives(const double* x, const double* y, int n, double slopeAtStart,
                                    double slopeAtEnd, double* y2) {
    if (n < 2) {
        if (n == 1) y2[0] = 0.0;
        return;
    }
    stcVec<double> scratch(n);
    // If the scratch allocation fails, y2 is left untouched.
    if (scratch.data() == nullptr) return;
    double* u = scratch.data();

    // A natural start zeroes both values, so the sweep begins with no coupling to the first slope.
    if (slopeAtStart > 9.9e29) {
        y2[0] = u[0] = 0.0;
    } else {
        y2[0] = -0.5;
        u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - slopeAtStart);
    }
    for (int i = 1; i < n - 1; ++i) {
        const double sigma = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double q = sigma * y2[i - 1] + 2.0;
        y2[i] = (sigma - 1.0) / q;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sigma * u[i - 1]) / q;
    }
    double qn = 0.0, un = 0.0;
    if (slopeAtEnd <= 9.9e29) {
        qn = 0.5;
        un = (3.0 / (x[n - 1] - x[n - 2])) * (slopeAtEnd - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    // At a natural end qn and un are 0, so y2[n-1] becomes 0.
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

bool interpolateSpline(const double* x, const double* y, const double* y2, int n, double x0, double& y0) {
    if (n < 2) return false;
    int lo = 0, hi = n - 1;
    // Keeps x[lo] <= x0 < x[hi] for x0 inside the knots; an x0 below x[0] ends with lo = 0, and
    // one above x[n-1] ends with hi = n - 1.
    while (hi - lo > 1) {
        const int mid = (hi + lo) / 2;
        if (x[mid] > x0)
            hi = mid;
        else
            lo = mid;
    }
    const double h = x[hi] - x[lo];
    if (h == 0.0) return false;
    const double a = (x[hi] - x0) / h;
    const double b = (x0 - x[lo]) / h;
    // a + b = 1, so at x0 = x[lo] the cubic terms vanish and y0 equals y[lo].
    y0 = ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0 + (a * y[lo] + b * y[hi]);
    return true;
}
