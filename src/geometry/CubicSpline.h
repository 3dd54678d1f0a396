#pragma once
// The natural or clamped cubic spline through knots x[0] < x[1] < ... < x[n-1] with values y
// (tridiagonal solution as in Press et al., Numerical Recipes, 2nd ed., section 3.3).

// An end slope above 9.9e29 (pass kNaturalSplineEnd) asks for a natural end, where the second
// derivative is 0.
inline constexpr double kNaturalSplineEnd = 1e30;

// The second derivatives y2[0 ... n-1] for the given end slopes. Fewer than two knots: y2 is zero.
void computeSplineSecondDerivatives(const double* x, const double* y, int n, double slopeAtStart,
                                    double slopeAtEnd, double* y2);

// The spline at x0 into y0, found by bisection; abscissae outside the knots use the cubic of the
// first or the last interval. False, with y0 unchanged, when the bracketing knots coincide (or there
// are fewer than two).
bool interpolateSpline(const double* x, const double* y, const double* y2, int n, double x0, double& y0);
