// The value ranges of the spectrum view's graphs: built natively and in the Windows tree.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "geometry/stcMtxQD.h"
#include "viewlogic/GraphRanges.h"

namespace {

stcVec<double> makeVector(const std::vector<double>& values) {
    stcVec<double> v(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i)] = values[i];
    return v;
}

TEST(GraphRanges, CurveRangesAsATable) {
    struct Case {
        const char* name;
        std::vector<double> values;
        bool log;
        double low;
        double high;
        bool drawable;
    };
    const Case cases[] = {
        {"linear", {0.0, 2.0, 8.0}, false, 0.0, 8.0, true},
        {"linear, all zero", {0.0, 0.0}, false, 0.0, 0.0, false},
        {"log of counts", {0.0, 10.0, 1000.0}, true, 1.0, 3.0, true},
        // Per-electron spectra lie below 1: negative logarithms are a valid plot.
        {"log below 1", {0.0, 1e-4, 1e-2}, true, -4.0, -2.0, true},
        {"log across 1", {0.01, 100.0}, true, -2.0, 2.0, true},
        {"log, nothing positive", {0.0, 0.0}, true, 0.0, 0.0, false},
        {"empty", {}, true, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stcVec<double> v = makeVector(c.values);
        const GraphRange r = takeCurveRange(v, c.log);
        EXPECT_NEAR(r.low, c.low, 1e-12);
        EXPECT_NEAR(r.high, c.high, 1e-12);
        EXPECT_EQ(r.drawable, c.drawable);
    }
    // With Log the values become their logarithms, a zero lies below every floor.
    stcVec<double> v = makeVector({0.0, 1e-3, 10.0});
    takeCurveRange(v, true);
    EXPECT_EQ(v[0], -DBL_MAX);
    EXPECT_NEAR(v[1], -3.0, 1e-12);
    EXPECT_NEAR(v[2], 1.0, 1e-12);
}

TEST(GraphRanges, ImageRangesWithAndWithoutLog) {
    stcMtxQD m(1, 4, false);
    const double values[] = {0.0, 0.2, 1.0, 100.0};
    for (int j = 0; j < 4; ++j) m[0][j] = values[j];
    stcMtxQD linear = m;
    const GraphRange plain = takeImageRange(linear, false);
    EXPECT_EQ(plain.low, 0.0);
    EXPECT_EQ(plain.high, 100.0);

    const GraphRange logged = takeImageRange(m, true);
    EXPECT_EQ(m[0][0], 0.0);
    EXPECT_NEAR(m[0][1], std::log(0.2) + 1.0, 1e-12);
    EXPECT_EQ(m[0][2], 1.0);
    EXPECT_NEAR(logged.high, std::log10(std::log(100.0) + 1.0), 1e-12);
    EXPECT_EQ(logged.low, 0.0);  // the smallest non-zero entry, ln 0.2 + 1, is negative
    // A sink map whose counts are all 1: entries 1, low = high = 0.
    stcMtxQD ones(2, 2, false);
    ones.fill(1.0);
    const GraphRange flat = takeImageRange(ones, true);
    EXPECT_EQ(flat.low, 0.0);
    EXPECT_EQ(flat.high, 0.0);
    EXPECT_EQ(ones[1][1], 1.0);
}

}  // namespace
