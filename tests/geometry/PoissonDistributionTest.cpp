#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "geometry/PoissonDistribution.h"
#include "models/Ran3.h"

TEST(PoissonDistribution, MeanIsRoundedHalfAwayFromZero) {
    struct Case {
        double requested, mean;
    };
    PoissonDistribution distribution;
    for (const Case& c : {Case{49.5, 50}, Case{50.49, 50}, Case{2.5, 3}, Case{0.4, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.requested);
        distribution.setMean(c.requested);
        EXPECT_EQ(distribution.getMean(), c.mean);
    }
    // The degenerate mean 0 has all its weight at 0 (and no NaN from 0 ln 0).
    EXPECT_EQ(distribution.probability(0), 1.0);
    EXPECT_EQ(distribution.probability(3), 0.0);
    EXPECT_EQ(distribution.getMaxProbability(), 1.0);
}

TEST(PoissonDistribution, ProbabilitiesOfMeanFifty) {
    const PoissonDistribution d(50, false);
    EXPECT_EQ(d.getCoefficients().length(), 8);
    EXPECT_NEAR(d.probability(50), 0.0563250063, 1e-10);
    EXPECT_NEAR(d.probability(49) / d.probability(50), 1.0, 1e-12);  // the two modes of a whole mean
    EXPECT_EQ(d.getMaxProbability(), std::max(d.probability(49), d.probability(50)));
    EXPECT_EQ(d.getMinimumProbability(), 0.0);
    EXPECT_EQ(d.getTable().length(), 0);

    // The exact small factorials and the log-gamma ones agree with the closed form.
    for (int k : {0, 1, 2, 7, 12, 13, 80}) {
        SCOPED_TRACE(k);
        const double expected = std::exp(k * std::log(50.0) - std::lgamma(k + 1.0) - 50.0);
        EXPECT_NEAR(d.probability(k) / expected, 1.0, 1e-11);
    }
    EXPECT_EQ(d.probability(25.0), d.probability(25));
}

TEST(PoissonDistribution, TableOfMeanFiftySumsToOne) {
    const PoissonDistribution d(50, true);
    const stcVec<double>& table = d.getTable();
    ASSERT_EQ(table.length(), 135);  // floor(50 e)
    double sum = 0;
    for (double p : table) sum += p;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(d.getMinimumProbability(), std::min(table[0], table[134]));
    EXPECT_GT(d.getMinimumProbability(), 0.0);
}

TEST(PoissonDistribution, InverseFindsTheCountOfEveryProbability) {
    for (bool tabulated : {false, true}) {
        SCOPED_TRACE(tabulated ? "tabulated" : "computed");
        const PoissonDistribution d(50, tabulated);
        const auto Q = [&](int k) {
            return tabulated && k < d.getTable().length() ? d.getTable()[k] : d.probability(k);
        };

        EXPECT_EQ(d.inverse(d.getMaxProbability() + 1e-9, true), 0);
        EXPECT_EQ(d.inverse(-1e-9, false), 0);
        EXPECT_EQ(d.inverse(std::nan(""), false), 0);
        EXPECT_EQ(d.inverse(Q(55), true), 55);  // an exact hit on the falling side
        EXPECT_EQ(d.inverse(Q(40), false), 40);

        // Round trip: the count found for P(k) has that very probability (49 and 50 may share one).
        for (int k = 0; k < 135; ++k) {
            SCOPED_TRACE(k);
            const double count = d.inverse(Q(k), true);
            ASSERT_EQ(count, std::floor(count));
            EXPECT_EQ(Q(static_cast<int>(count)), Q(k));
        }

        // A probability between two neighbours on either side: its count is the nearest of those that
        // were compared (the same probability occurs on the other side of the mode too), and the
        // interpolated count lies between two counts whose probabilities enclose it.
        for (int k : {20, 45, 60, 90}) {
            SCOPED_TRACE(k);
            const double p = 0.5 * (Q(k) + Q(k + 1));
            const int nearest = static_cast<int>(d.inverse(p, true));
            EXPECT_LE(std::fabs(Q(nearest) - p), std::min(std::fabs(Q(k) - p), std::fabs(Q(k + 1) - p)));
            const double x = d.inverse(p, false);
            const int below = static_cast<int>(std::floor(x));
            EXPECT_LE(std::min(Q(below), Q(below + 1)), p) << x;
            EXPECT_GE(std::max(Q(below), Q(below + 1)), p) << x;
        }
    }
}

TEST(PoissonDistribution, InverseAtThePeakDrawsTheSide) {
    const PoissonDistribution d(50, false);
    // Between P(51) and P(49): the nearest counts are the two neighbours of the mode, and ran3 picks.
    const double p = 0.5 * (d.probability(51) + d.probability(49));
    ASSERT_GT(p, d.probability(48));
    restartRan3(17);
    std::set<double> seen;
    for (int draw = 0; draw < 40; ++draw) {
        lastRan3Value = -1;
        seen.insert(d.inverse(p, true));
        EXPECT_NE(lastRan3Value, -1);  // the draw is the generator's latest value
    }
    EXPECT_EQ(seen, (std::set<double>{49, 50}));
}
