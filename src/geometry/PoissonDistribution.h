#pragma once
// The Poisson distribution of a whole mean, with an inverse that maps a probability value back to a
// count on the rising or the falling side of the mode. Used by the random sphere layout of the
// specimen to turn uniform draws into spacings.
#include <cstdint>

#include "geometry/stcVec.h"

class PoissonDistribution {
  public:
    // Not tabulated, mean 1.
    PoissonDistribution();
    explicit PoissonDistribution(double mean, bool tabulated = false);

    // The eight Lanczos coefficients for g = 7, used for ln k! above 12.
    void initLanczosCoefficients();

    // The mean is rounded to a whole number (halves away from zero); a mean below 0 is taken as 0,
    // the distribution with all weight at 0. Recomputes the maximum and, when tabulated, the table.
    void setMean(double x);

    // P(k) = exp(k ln(mean) - ln k! - mean), ln k! exact up to k = 12.
    double probability(int k) const;
    // The same for a real x, ln x! approximated by 0 up to 1 and ln x up to 2.
    double probability(double x) const;
    // When tabulated: P(0) ... P(m - 1) for m = floor(mean e).
    void tabulate();
    // The smaller of the table's end values, 0 without a table.
    double getMinimumProbability() const;

    // A count whose probability is nearest to p, searched on both sides of the mode; with discrete
    // false, a real count interpolated between two neighbours. 0 for p outside [0, maxProbability].
    // When p falls between the two neighbours of the mode, one draw of ran3 picks the side.
    double inverse(double p, bool discrete) const;

    bool isTabulated() const { return tabulated_ != 0; }
    double getMean() const { return mean_; }
    double getLogMean() const { return logMean_; }
    double getMaxProbability() const { return maxProbability_; }
    const stcVec<double>& getTable() const { return table_; }
    const stcVec<double>& getCoefficients() const { return coefficients_; }

  private:
    // The table entry when there is one, else probability(int); 0 below 0.
    double lookUp(int k) const;

    std::uint8_t tabulated_ = 0;
    double mean_ = 0.0;
    double logMean_ = 0.0;
    double maxProbability_ = 0.0;
    stcVec<double> table_;
    stcVec<double> coefficients_;
};
