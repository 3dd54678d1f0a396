/*
 * Finds the value range a spectrum-view graph is drawn over and, when Log is on, rewrites the
 * curve or image in place into the logarithmic values the renderer draws. Each function takes its
 * range before or while it rewrites the values, so a caller has to read the returned range and the
 * rewritten buffer together. A call with Log on can't be repeated on the same buffer.
 */
#include "viewlogic/GraphRanges.h"

#include <cfloat>
#include <cmath>

namespace {

// Sends 0 and negative values (and NaN) to 0 rather than to -inf or NaN, so an image range whose
// end was never set stays at 0.
double log10OrZero(double value) {
    return value > 0.0 ? std::log10(value) : 0.0;
}

}  // namespace

GraphRange takeCurveRange(stcVec<double>& values, bool log) {
    GraphRange range;
    const int n = values.length();
    if (n <= 0) return range;
    if (!log) {
        range.low = range.high = values[0];
        for (int i = 1; i < n; ++i) {
            range.low = std::fmin(range.low, values[i]);
            range.high = std::fmax(range.high, values[i]);
        }
        range.drawable = range.high > kGraphEpsilon;
        return range;
    }
    double smallestPositive = 0.0;
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        // Written as !(v > 0) so that NaN entries are skipped as well as zeros and negatives.
        if (!(v > 0.0)) continue;
        if (smallestPositive == 0.0 || v < smallestPositive) smallestPositive = v;
        if (v > largest) largest = v;
    }
    // Runs after the scan because the range must come from the raw values; overwriting first would
    // leave -DBL_MAX entries to compare.
    for (int i = 0; i < n; ++i) values[i] = values[i] > 0.0 ? std::log10(values[i]) : -DBL_MAX;
    if (largest > 0.0) {
        range.low = std::log10(smallestPositive);
        range.high = std::log10(largest);
        range.drawable = true;
    }
    return range;
}

GraphRange takeImageRange(stcMtx& matrix, bool log) {
    GraphRange range;
    if (matrix.rows() <= 0 || matrix.cols() <= 0) return range;
    if (!log) {
        matrix.getMinMax(range.low, range.high);
        range.drawable = true;
        return range;
    }
    // A diagonal matrix is made full before its rows are walked through matrix[i]; when toFull
    // reports failure the range comes back undrawable and no entry is rewritten.
    if (matrix.isDiagonal() && !matrix.toFull()) return range;
    double smallestNonZero = 0.0;
    double largest = 0.0;
    bool any = false;
    for (int i = 0; i < matrix.rows(); ++i) {
        double* row = matrix[i];
        for (int j = 0; j < matrix.cols(); ++j) {
            const double v = row[j];
            // For example, v = e gives 2 and v = 1 gives 1, but v = 0.1 gives about -1.30. Entries
            // under 1/e therefore turn negative, and such an entry can become smallestNonZero,
            // whose log10OrZero is then 0.
            const double shown = v > 0.0 ? std::log(v) + 1.0 : 0.0;
            row[j] = shown;
            // The first entry seeds largest whatever its sign, so an image of only non-positive
            // entries keeps largest at 0 and high at 0.
            if (!any || shown > largest) largest = shown;
            any = true;
            if (shown != 0.0 && (smallestNonZero == 0.0 || shown < smallestNonZero)) smallestNonZero = shown;
        }
    }
    range.high = log10OrZero(largest);
    range.low = log10OrZero(smallestNonZero);
    range.drawable = true;
    return range;
}
