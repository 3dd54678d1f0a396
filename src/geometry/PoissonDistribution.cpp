#include "geometry/PoissonDistribution.h"

#include <algorithm>
#include <cmath>

#include "DebugLog.h"
#include "geometry/DoubleArray.h"
#include "geometry/LanczosLogGamma.h"
#include "models/Ran3.h"

namespace {

constexpr double kLanczosG = 7.0;

}  // namespace

PoissonDistribution::PoissonDistribution() : PoissonDistribution(1.0, false) {}

PoissonDistribution::PoissonDistribution(double mean, bool tabulated) {
    initLanczosCoefficients();
    tabulated_ = tabulated ? 1 : 0;
    setMean(mean);
}

void PoissonDistribution::initLanczosCoefficients() {
    computeLanczosCoefficients(7, kLanczosG, coefficients_);
}

void PoissonDistribution::setMean(double x) {
    double mean = std::round(x);
    if (!(mean >= 0.0)) {
        LOG_WARNING("PoissonDistribution::setMean") << "Mean below 0 taken as 0: " << x;
        mean = 0.0;
    }
    mean_ = mean;
    logMean_ = std::log(mean_);
    const int m = static_cast<int>(mean_);
    maxProbability_ =
        std::max(std::max(probability(m - 1), probability(m)),
                 std::max(probability(static_cast<double>(m - 1)), probability(static_cast<double>(m))));
    tabulate();
}

double PoissonDistribution::probability(int k) const {
    if (mean_ == 0.0) return k == 0 ? 1.0 : 0.0;  // ln 0 would turn 0 * ln 0 into NaN
    double logFactorial = 0.0;
    if (k == 2) {
        logFactorial = 0.6931471805599453;
    } else if (k >= 3 && k <= 12) {
        std::int64_t product = 1;
        for (int i = 2; i <= k; ++i) product *= i;
        logFactorial = std::log(static_cast<double>(product));
    } else if (k > 12) {
        logFactorial = computeLogGamma(k, kLanczosG, coefficients_);
    }
    return std::exp(k * logMean_ - logFactorial - mean_);
}

double PoissonDistribution::probability(double x) const {
    if (mean_ == 0.0) return x == 0.0 ? 1.0 : 0.0;
    double logFactorial = 0.0;
    if (x > 2.0)
        logFactorial = computeLogGamma(x, kLanczosG, coefficients_);
    else if (x > 1.0)
        logFactorial = std::log(x);
    return std::exp(x * logMean_ - logFactorial - mean_);
}

void PoissonDistribution::tabulate() {
    if (tabulated_ == 0) return;
    const int length = static_cast<int>(std::floor(mean_ * 2.718281828459045));
    table_.resize(length, true, 0.0);
    for (int k = 0; k < table_.length(); ++k) table_[k] = probability(static_cast<double>(k));
}

double PoissonDistribution::getMinimumProbability() const {
    const int n = table_.length();
    if (n == 0) return 0.0;
    return table_[n - 1] > table_[0] ? table_[0] : table_[n - 1];
}

double PoissonDistribution::lookUp(int k) const {
    if (k < 0) return 0.0;
    if (tabulated_ != 0 && k < table_.length()) return table_[k];
    return probability(k);
}

double PoissonDistribution::inverse(double p, bool discrete) const {
    if (!(p >= 0.0 && p <= maxProbability_)) return 0.0;  // also a NaN, which no search would meet
    const int M = static_cast<int>(mean_);

    // Rising side: the first count up to the mode whose probability reaches p. When none does (p lies
    // between P(mode) and the maximum), the bracket is the mode and the count below it.
    int kL = M;
    for (int k = 0; k <= M; ++k) {
        if (lookUp(k) >= p) {
            kL = k;
            break;
        }
    }
    if (lookUp(kL) == p) return kL;
    const double c = lookUp(kL - 1);
    const double b = lookUp(kL);

    // Falling side: the first count above the mode whose probability is down to p. Probabilities
    // fall to 0 far out, so the search ends for every p >= 0.
    int kR = M + 1;
    while (lookUp(kR) > p) ++kR;
    if (lookUp(kR) == p) return kR;
    const double d = kR == M + 1 ? maxProbability_ : lookUp(kR - 1);
    const double e = lookUp(kR);

    const double distances[4] = {p - c, b - p, d - p, p - e};
    int f = getArgMinimum(distances, 4);
    if ((f == 1 || f == 2) && kL == M - 1 && kR == M + 1) f = ran3() < 0.5 ? 1 : 2;  // ran3 keeps its draw

    if (discrete) {
        const int counts[4] = {kL - 1, kL, kR - 1, kR};
        return counts[f];
    }
    const double x1 = f <= 1 ? kL - 1 : kR - 1;
    const double y1 = f <= 1 ? c : d;
    const double x2 = f <= 1 ? kL : kR;
    const double y2 = f <= 1 ? b : e;
    const double slope = (y2 - y1) / (x2 - x1);
    const double intercept = y2 - slope * x2;
    const double x = (p - intercept) / slope;
    return x > 0.0 && std::isfinite(x) ? x : 0.0;
}
