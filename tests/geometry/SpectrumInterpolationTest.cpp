/*
 * Checks interpolateSpectrum, which spreads per-window values onto a finer channel grid for the
 * integer kinds 0 to 5, along with the single variants it dispatches to. A sweep over all kinds
 * pins down which channels each kind writes and how close the written ones come to a smooth
 * reference curve. Targeted cases compare the linear and spline variants against hand-computed
 * values, or against computeSplineSecondDerivatives plus interpolateSpline run on the same knots.
 * The last test feeds empty, single-window, too-few-channel and short-energy inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/CubicSpline.h"
#include "geometry/SpectrumInterpolation.h"

namespace {

// Builds an stcVec from the size and data pointer of a std::vector, so the inputs can be written
// as brace lists.
stcVec<double> vectorOf(const std::vector<double>& values) {
    return stcVec<double>(static_cast<int>(values.size()), values.data());
}

// A smooth, positive spectrum shape.
double shape(double energy_keV) {
    // Falls from 103 at 0 keV to about 4.83 at 20 keV and never drops below 3, so the relative
    // checks t / shape(u) never divide by zero.
    return 100.0 * std::exp(-energy_keV / 5.0) + 3.0;
}

// n windows and T channels over 0 to 20 keV, centres at half steps.
struct Spectrum {
    stcVec<double> windowEnergies, windowValues, channelEnergies, channels;
    // Window k sits at (k + 0.5) * 20 / n. For n = 64 the step is 0.3125 and the first centre is
    // 0.15625; for T = 1024 channels the first channel is at 0.009765625.
    Spectrum(int n, int T) : windowEnergies(n), windowValues(n), channelEnergies(T), channels(T) {
        for (int k = 0; k < n; ++k) {
            windowEnergies[k] = (k + 0.5) * 20.0 / n;
            windowValues[k] = shape(windowEnergies[k]);
        }
        for (int j = 0; j < T; ++j) channelEnergies[j] = (j + 0.5) * 20.0 / T;
    }
};

// One row per kind and channel count, giving the expected boundary between written and untouched
// channels and the accuracy demanded of the written ones.
struct KindCase {
    const char* name;
    int kind;
    int channels;
    int firstUnwritten;   // every channel from here on stays 0
    double tolerance;     // of the written channels against the shape; 0: exact window values (Copy)
    double accurateFrom;  // energies below are not checked against the shape
};

}  // namespace

TEST(SpectrumInterpolation, SixKindsFromSixtyFourWindows) {
    // Each window owns an integer block of channels: 1024 / 64 = 16 and 2000 / 64 = 31. That is
    // why Copy2000 stops at 64 * 31 = 1984 and LinearSimple leaves the last window's block empty
    // (1024 - 16 = 1008, 63 * 31). LinearDouble needs accurateFrom 0.16 because its first segment
    // runs through the origin, which puts the channels below window 0's centre (0.15625) off the
    // curve.
    const KindCase cases[] = {
        {"Copy1024", 0, 1024, 1024, 0, 0},
        {"LinearSimple1024", 1, 1024, 1008, 0.02, 0},
        {"LinearDouble1024", 2, 1024, 1008, 0.02, 0.16},
        {"Spline1024", 3, 1024, 1024, 2e-3, 0},
        {"SplineBatch1024", 4, 1024, 1024, 5e-3, 0},
        {"SplinePoint1024", 5, 1024, 1024, 5e-3, 0},
        {"Copy2000", 0, 2000, 1984, 0, 0},
        {"LinearSimple2000", 1, 2000, 63 * 31, 0.02, 0},
        {"LinearDouble2000", 2, 2000, 1969, 0.02, 0.16},  // round(63 x 31.25)
        {"Spline2000", 3, 2000, 2000, 2e-3, 0},
        {"SplineBatch2000", 4, 2000, 1984, 5e-3, 0},
        {"SplinePoint2000", 5, 2000, 1984, 5e-3, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Spectrum s(64, c.channels);
        interpolateSpectrum(c.kind, s.windowValues, s.windowEnergies, s.channels, s.channelEnergies);
        // Integer division, used only by the Copy branch. With 2000 channels it is 31, so channel
        // 1983 maps to window 63.
        const int perWindow = c.channels / 64;
        for (int j = 0; j < c.channels; ++j) {
            SCOPED_TRACE(j);
            const double t = s.channels[j];
            if (j >= c.firstUnwritten) {
                ASSERT_EQ(t, 0.0);
            } else if (c.tolerance == 0) {
                // Copy must reproduce the window value itself, bit for bit, across its whole
                // block.
                ASSERT_EQ(t, s.windowValues[j / perWindow]);
            } else {
                // A written channel must be nonzero; since the shape never goes below 3, a zero
                // can only mean the channel was skipped.
                ASSERT_NE(t, 0.0);
                const double u = s.channelEnergies[j];
                if (u >= c.accurateFrom) {
                    ASSERT_NEAR(t / shape(u), 1.0, c.tolerance);
                }
            }
        }
    }
}

// The segment through the origin and (1, 2) has slope 2, giving 1 at 0.5. The segment from (1, 2)
// to (2, 5) has slope 3, giving 2 + 3 * 0.5 = 3.5 at 1.5. The two channels past the last source
// point stay 0.
TEST(SpectrumInterpolation, LinearDoubleStartsFromTheOrigin) {
    const stcVec<double> y = vectorOf({2, 5}), x = vectorOf({1, 2}), u = vectorOf({0.5, 1.5, 2.5, 3.5});
    stcVec<double> t(4);
    interpolateSpectrumLinearDouble(y, x, t, u);
    EXPECT_EQ(t[0], 1.0);  // the line through the origin and (1, 2)
    EXPECT_EQ(t[1], 3.5);  // the line through (1, 2) and (2, 5)
    EXPECT_EQ(t[2], 0.0);  // the last source point's block
    EXPECT_EQ(t[3], 0.0);
}

// Data on y = 2x + 1 at x = 1 to 8, with 32 channels from 0.75 to 8.5 in steps of 0.25 (4 per
// point). The linear kinds leave the last point's 4 channels unwritten, hence 28; kind 3 writes
// all 32. Exact linear reproduction is expected everywhere else, except where kind 2 bends through
// the origin.
TEST(SpectrumInterpolation, StraightLineStaysStraight) {
    std::vector<double> energies, values;
    for (int k = 0; k < 8; ++k) {
        energies.push_back(1.0 + k);
        values.push_back(2.0 * (1.0 + k) + 1.0);
    }
    const stcVec<double> x = vectorOf(energies), y = vectorOf(values);
    stcVec<double> u(32);
    for (int j = 0; j < 32; ++j) u[j] = 0.75 + 0.25 * j;
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        stcVec<double> t(32);
        interpolateSpectrum(kind, y, x, t, u);
        const int written = kind == 3 ? 32 : 28;
        for (int j = 0; j < written; ++j) {
            if (kind == 2 && u[j] <= x[0]) continue;  // forced through the origin there
            EXPECT_NEAR(t[j], 2.0 * u[j] + 1.0, 1e-12) << j;
        }
    }
}

// Seven points and 14 channels give 2 channels per point. Only points 0 to 3 form a batch, so
// channels 0 to 7 must match a spline on those four knots. Its end slope is values[4] - values[3]
// = -2, which is a slope because the knots are 1 apart. Channels 8 to 13 must stay 0.
TEST(SpectrumInterpolation, SplineBatchEndsAndLeftovers) {
    const std::vector<double> values = {1, 4, 2, 5, 3, 6, 2};
    const stcVec<double> y = vectorOf(values), x = vectorOf({0, 1, 2, 3, 4, 5, 6});
    stcVec<double> u(14);
    for (int j = 0; j < 14; ++j) u[j] = 0.5 * j - 0.25;
    stcVec<double> t(14);
    interpolateSpectrumSplineBatch(y, x, t, u);

    // One batch of points 0 to 3: natural start, end slope from points 3 and 4.
    double y2[4];
    computeSplineSecondDerivatives(x.data(), y.data(), 4, kNaturalSplineEnd, values[4] - values[3], y2);
    for (int j = 0; j < 8; ++j) {
        double expected = 0;
        ASSERT_TRUE(interpolateSpline(x.data(), y.data(), y2, 4, u[j], expected));
        EXPECT_EQ(t[j], expected) << j;
    }
    for (int j = 8; j < 14; ++j) EXPECT_EQ(t[j], 0.0) << j;

    // Four points make one batch with no point after it: natural at both ends, nothing read beyond.
    const stcVec<double> y4(4, y.data()), x4(4, x.data());
    stcVec<double> t4(8);
    interpolateSpectrumSplineBatch(y4, x4, t4, u);
    computeSplineSecondDerivatives(x.data(), y.data(), 4, kNaturalSplineEnd, kNaturalSplineEnd, y2);
    double expected = 0;
    ASSERT_TRUE(interpolateSpline(x.data(), y.data(), y2, 4, u[7], expected));
    EXPECT_EQ(t4[7], expected);
}

// Nine points and 18 channels give 2 channels per point. Each point gets a local spline over knots
// clamped to point ± 3: point 0 uses 0 to 3, point 5 uses 2 to 8. End slopes are neighbouring
// differences, here -2 at the start and values[8] - values[7] = -6 at the end, except for a
// natural start at the first knot.
TEST(SpectrumInterpolation, SplinePointStartsNaturallyAtTheFirstPoint) {
    const std::vector<double> values = {1, 4, 2, 5, 3, 6, 2, 7, 1};
    const stcVec<double> y = vectorOf(values), x = vectorOf({0, 1, 2, 3, 4, 5, 6, 7, 8});
    stcVec<double> u(18), t(18);
    for (int j = 0; j < 18; ++j) u[j] = 0.5 * j;
    interpolateSpectrumSplinePoint(y, x, t, u);

    // Point 0 uses knots 0 to 3, natural at the start; point 5 knots 2 to 8 with both slopes.
    const struct {
        int point, lo, hi;
        double slopeAtStart;
    } windows[] = {{0, 0, 3, kNaturalSplineEnd}, {5, 2, 8, values[2] - values[1]}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.point);
        const int count = w.hi - w.lo + 1;
        // Seven is the largest knot count a window can span (point ± 3).
        double y2[7];
        computeSplineSecondDerivatives(x.data() + w.lo, y.data() + w.lo, count, w.slopeAtStart,
                                       values[w.hi] - values[w.hi - 1], y2);
        // Channels 2p and 2p + 1 belong to point p.
        for (int j = 2 * w.point; j < 2 * w.point + 2; ++j) {
            double expected = 0;
            ASSERT_TRUE(interpolateSpline(x.data() + w.lo, y.data() + w.lo, y2, count, u[j], expected));
            EXPECT_EQ(t[j], expected) << j;
        }
    }
}

// Kinds -1 and 6 lie outside the dispatched range and are expected to leave every channel 0. With
// empty input, every kind must leave the channels at 0; with a single window, only Copy (kind 0)
// writes, filling all channels with 5.
TEST(SpectrumInterpolation, DegenerateSizesWriteNothingHarmful) {
    const stcVec<double> one = vectorOf({5}), oneEnergy = vectorOf({1});
    const stcVec<double> empty;
    for (int kind = -1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        stcVec<double> t(4), u(4);
        interpolateSpectrum(kind, empty, empty, t, u);
        for (double v : t) EXPECT_EQ(v, 0.0);
        interpolateSpectrum(kind, one, oneEnergy, t, u);  // a single window
        for (double v : t) EXPECT_EQ(v, kind == 0 ? 5.0 : 0.0);

        // Fewer channels than windows: no block has a target.
        const stcVec<double> y = vectorOf({1, 2, 3, 4, 5, 6, 7, 8}), x = vectorOf({1, 2, 3, 4, 5, 6, 7, 8});
        // Three channels over eight windows gives 3 / 8 = 0 channels per window. Kinds 2 and 3 are
        // left unchecked here.
        stcVec<double> few(3), fewEnergies = vectorOf({1.5, 2.5, 3.5});
        interpolateSpectrum(kind, y, x, few, fewEnergies);
        if (kind != 2 && kind != 3) {
            for (double v : few) EXPECT_EQ(v, 0.0);
        }
    }
    // Channel energies shorter than the channels: only the channels with an energy are read.
    const stcVec<double> y = vectorOf({1, 2}), x = vectorOf({1, 2});
    stcVec<double> t(8), u = vectorOf({0.5, 1.0, 1.5, 2.0});
    interpolateSpectrumSpline(y, x, t, u);
    EXPECT_EQ(t[3], 2.0);
    EXPECT_EQ(t[4], 0.0);
}
