#include "geometry/SpectrumInterpolation.h"

#include <algorithm>
#include <cmath>

#include "geometry/CubicSpline.h"
#include "options/SimulationParameters.h"

// The run settings accept exactly the kinds there are.
static_assert(SimulationParameters::kSpectraInterpolationRange.minimum == kSpectrumInterpolationCopy &&
              SimulationParameters::kSpectraInterpolationRange.maximum == kSpectrumInterpolationSplinePoint);

namespace {

// The counts every kind works with. Targets are limited to the energies there are, so a short
// energy vector is never read past its end.
struct Extent {
    int n = 0;          // source points
    int T = 0;          // target points
    int perSource = 0;  // c = floor(T / n)
};

Extent extentOf(const stcVec<double>& y, const stcVec<double>& x, const stcVec<double>& t,
                const stcVec<double>& u) {
    Extent e;
    e.n = std::min(y.length(), x.length());
    e.T = std::min(t.length(), u.length());
    e.perSource = e.n > 0 ? e.T / e.n : 0;
    return e;
}

// A straight line a u + d.
struct Line {
    double slope = 0.0;
    double intercept = 0.0;
    double at(double u) const { return slope * u + intercept; }
};

// The line through (x1, y1) and (x2, y2), kept unchanged when the two abscissae coincide.
void throughPoints(Line& line, double x1, double y1, double x2, double y2) {
    if (x2 == x1) return;
    line.slope = (y2 - y1) / (x2 - x1);
    line.intercept = y2 - x2 * line.slope;
}

// Evaluates the spline of `count` knots starting at source point `first` over the targets
// [begin, end). A target whose bracketing knots coincide keeps its value.
void splineOverTargets(const stcVec<double>& y, const stcVec<double>& x, int first, int count,
                       double slopeAtStart, double slopeAtEnd, stcVec<double>& y2, stcVec<double>& t,
                       const stcVec<double>& u, int begin, int end) {
    if (count < 2) return;
    computeSplineSecondDerivatives(x.data() + first, y.data() + first, count, slopeAtStart, slopeAtEnd,
                                   y2.data());
    for (int j = begin; j < end; ++j)
        interpolateSpline(x.data() + first, y.data() + first, y2.data(), count, u[j], t[j]);
}

}  // namespace

void interpolateSpectrumCopy(const stcVec<double>& sourceValues, stcVec<double>& targetValues) {
    const int n = sourceValues.length();
    if (n <= 0) return;
    const int b = static_cast<int>(static_cast<double>(targetValues.length()) / n);
    for (int i = 0; i < n * b; ++i) targetValues[i] = sourceValues[i / b];
}

void interpolateSpectrumLinearSimple(const stcVec<double>& y, const stcVec<double>& x, stcVec<double>& t,
                                     const stcVec<double>& u) {
    const Extent e = extentOf(y, x, t, u);
    // Before any interval of non-zero width: the level of the first point.
    Line line{0.0, e.n > 0 ? y[0] : 0.0};
    for (int i = 0; i + 1 < e.n; ++i) {
        throughPoints(line, x[i], y[i], x[i + 1], y[i + 1]);
        for (int j = i * e.perSource; j < (i + 1) * e.perSource; ++j) t[j] = line.at(u[j]);
    }
}

void interpolateSpectrumLinearDouble(const stcVec<double>& y, const stcVec<double>& x, stcVec<double>& t,
                                     const stcVec<double>& u) {
    const Extent e = extentOf(y, x, t, u);
    if (e.n <= 0) return;
    const double h = static_cast<double>(e.T) / e.n;
    Line left{0.0, y[0]};
    Line right{0.0, y[0]};
    for (int i = 0; i + 1 < e.n; ++i) {
        if (i == 0)
            throughPoints(left, 0.0, 0.0, x[0], y[0]);  // the first window starts from the origin
        else
            throughPoints(left, x[i - 1], y[i - 1], x[i], y[i]);
        throughPoints(right, x[i], y[i], x[i + 1], y[i + 1]);
        const int begin = static_cast<int>(std::lround(i * h));
        const int end = std::min(static_cast<int>(std::lround(i * h + h)), e.T);
        for (int j = begin; j < end; ++j) t[j] = u[j] <= x[i] ? left.at(u[j]) : right.at(u[j]);
    }
}

void interpolateSpectrumSpline(const stcVec<double>& y, const stcVec<double>& x, stcVec<double>& t,
                               const stcVec<double>& u) {
    const Extent e = extentOf(y, x, t, u);
    stcVec<double> y2(e.n + 2);
    if (y2.data() == nullptr) return;
    splineOverTargets(y, x, 0, e.n, kNaturalSplineEnd, kNaturalSplineEnd, y2, t, u, 0, e.T);
}

void interpolateSpectrumSplineBatch(const stcVec<double>& y, const stcVec<double>& x, stcVec<double>& t,
                                    const stcVec<double>& u) {
    const Extent e = extentOf(y, x, t, u);
    const int batches = e.n / 4;
    stcVec<double> y2(e.n + 2);
    if (batches == 0 || y2.data() == nullptr) return;
    const double spacing = x[1] - x[0];
    for (int b = 0; b < batches; ++b) {
        const int first = 4 * b;
        // The slope from the last point of the batch before, and to the first point of the batch
        // after; natural at the outer ends, also when a single batch has no point after it.
        const bool hasNext = first + 4 < e.n;
        double slopeAtStart = kNaturalSplineEnd, slopeAtEnd = kNaturalSplineEnd;
        if (b == 0) {
            if (hasNext) slopeAtEnd = (y[first + 4] - y[first + 3]) / spacing;
        } else if (b == batches - 1) {
            slopeAtStart = (y[first] - y[first - 1]) / spacing;
        } else {
            slopeAtStart = (y[first] - y[first - 1]) / spacing;
            slopeAtEnd = (y[first + 4] - y[first + 3]) / spacing;
        }
        splineOverTargets(y, x, first, 4, slopeAtStart, slopeAtEnd, y2, t, u, first * e.perSource,
                          (first + 4) * e.perSource);
    }
}

void interpolateSpectrumSplinePoint(const stcVec<double>& y, const stcVec<double>& x, stcVec<double>& t,
                                    const stcVec<double>& u) {
    const Extent e = extentOf(y, x, t, u);
    stcVec<double> y2(e.n + 2);
    if (e.n < 2 || y2.data() == nullptr) return;
    const double spacing = x[1] - x[0];
    for (int k = 0; k < e.n; ++k) {
        const int lo = std::max(k - 3, 0);
        const int hi = std::min(k + 3, e.n - 1);
        // The slope into the first knot from the point before it; at the first source point there is
        // none, and the spline starts naturally.
        const double slopeAtStart = lo > 0 ? (y[lo] - y[lo - 1]) / spacing : kNaturalSplineEnd;
        const double slopeAtEnd = (y[hi] - y[hi - 1]) / spacing;
        splineOverTargets(y, x, lo, hi - lo + 1, slopeAtStart, slopeAtEnd, y2, t, u, k * e.perSource,
                          (k + 1) * e.perSource);
    }
}

void interpolateSpectrum(std::int32_t kind, const stcVec<double>& sourceValues,
                         const stcVec<double>& sourceEnergies, stcVec<double>& targetValues,
                         const stcVec<double>& targetEnergies) {
    switch (kind) {
        case kSpectrumInterpolationCopy:
            interpolateSpectrumCopy(sourceValues, targetValues);
            break;
        case kSpectrumInterpolationLinearSimple:
            interpolateSpectrumLinearSimple(sourceValues, sourceEnergies, targetValues, targetEnergies);
            break;
        case kSpectrumInterpolationLinearDouble:
            interpolateSpectrumLinearDouble(sourceValues, sourceEnergies, targetValues, targetEnergies);
            break;
        case kSpectrumInterpolationSpline:
            interpolateSpectrumSpline(sourceValues, sourceEnergies, targetValues, targetEnergies);
            break;
        case kSpectrumInterpolationSplineBatch:
            interpolateSpectrumSplineBatch(sourceValues, sourceEnergies, targetValues, targetEnergies);
            break;
        case kSpectrumInterpolationSplinePoint:
            interpolateSpectrumSplinePoint(sourceValues, sourceEnergies, targetValues, targetEnergies);
            break;
        default:
            break;
    }
}
