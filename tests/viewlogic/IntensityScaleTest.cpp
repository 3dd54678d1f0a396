// The grey levels of the result images, on buffers: built natively and in the Windows tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/stcMtxQD.h"
#include "viewlogic/GraphRanges.h"
#include "viewlogic/IntensityScale.h"

namespace {

stcMtxQD makeMatrix(std::initializer_list<std::initializer_list<double>> rows) {
    stcMtxQD m(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()), false);
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (double v : row) m[i][j++] = v;
        ++i;
    }
    return m;
}

int grey(std::uint32_t pixel) {
    return static_cast<int>(pixel & 0xFF);
}

TEST(IntensityScale, GreysOfTheDefaultsAsATable) {
    struct Case {
        const char* name;
        stcMtxQD matrix;
        bool log;
        std::vector<int> greys;  // pixels[y * rows + x]: the matrix's first index runs along x
    };
    const Case cases[] = {
        {"spread", makeMatrix({{0, 1}, {2, 4}}), false, {0, 159, 111, 254}},
        {"all zeros", makeMatrix({{0, 0}, {0, 0}}), false, {0, 0, 0, 0}},
        {"equal values", makeMatrix({{3, 3}, {3, 3}}), false, {64, 64, 64, 64}},
        {"negatives stay black", makeMatrix({{-5, 5}}), false, {0, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double low = 0.0, high = 0.0;
        c.matrix.getMinMax(low, high);
        std::vector<std::uint32_t> pixels;
        renderGreys(c.matrix, makeIntensityScale(low, high, 64, 254, c.log), pixels);
        ASSERT_EQ(pixels.size(), c.greys.size());
        for (std::size_t k = 0; k < pixels.size(); ++k) {
            EXPECT_EQ(grey(pixels[k]), c.greys[k]) << k;
            EXPECT_EQ(pixels[k], static_cast<std::uint32_t>(c.greys[k]) * 0x010101u);
        }
    }
}

// A 4 x 4 image of `value` whose cells differ from it in their last bits (`ulps` steps up or down),
// as a uniform specimen's map does from position to position.
stcMtxQD roundingApart(double value, std::initializer_list<int> ulps) {
    stcMtxQD m(4, 4, false);
    auto step = ulps.begin();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double v = value;
            const int n = step == ulps.end() ? 0 : *step++;
            for (int k = 0; k < std::abs(n); ++k) v = std::nextafter(v, n > 0 ? HUGE_VAL : 0.0);
            m[i][j] = v;
        }
    return m;
}

TEST(IntensityScale, ValuesTheResultsDoNotTellApartAreOneGrey) {
    // As the spectrum view draws an image: its range taken (with Log, the entries become ln(v) + 1),
    // then the greys of the defaults, one pixel a cell and resampled 4 x 4 to 3 x 3, where the
    // fractions' rounding takes some means of equal cells a last bit below them.
    struct Case {
        const char* name;
        stcMtxQD matrix;
        std::vector<int> greys;     // Log off, pixels[y * rows + x]; empty: every pixel 64, resampled too
        std::vector<int> logGreys;  // the same with Log on
    };
    // The Ka1 intensities of a 4 x 4 map of bulk copper (20 keV, 20 electrons a position over
    // +-1500 nm): the column at x = -1500 nm 3e-11 of the value below the rest.
    const double copper = 546783.1430102312;
    stcMtxQD copperMap(4, 4, false);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) copperMap[i][j] = i == 0 ? 546783.14299426938 : copper;
    const Case cases[] = {
        {"flat", roundingApart(3.0, {}), {}, {}},
        {"flat within rounding", copperMap, {}, {}},
        {"flat within rounding, of a few",
         roundingApart(7.5, {1, 0, 0, -1, 0, 2, 0, 0, 0, 0, -2, 0, 1, 0, 0, 0}),
         {},
         {}},
        {"two-valued, a millionth apart", makeMatrix({{copper, copper * (1 + 1e-6)}}), {64, 254}, {64, 254}},
        {"two-valued", makeMatrix({{1.0, 2.0}, {2.0, 1.0}}), {64, 254, 254, 64}, {64, 254, 254, 64}},
        // With Log the entries 0, 1, ln 2 + 1 and ln 4 + 1 over [log10 1, log10 (ln 4 + 1)].
        {"ordinary", makeMatrix({{0, 1}, {2, 4}}), {0, 159, 111, 254}, {0, 179, 64, 254}},
    };
    for (bool log : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (log ? ", log" : ""));
            const std::vector<int>& greys = log ? c.logGreys : c.greys;
            stcMtxQD shown = c.matrix;
            const GraphRange range = takeImageRange(shown, log);
            const IntensityScale s = makeIntensityScale(range.low, range.high, 64, 254, log);
            std::vector<std::uint32_t> pixels;
            renderGreys(shown, s, pixels);
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(shown.rows() * shown.cols()));
            for (std::size_t k = 0; k < pixels.size(); ++k)
                EXPECT_EQ(grey(pixels[k]), greys.empty() ? 64 : greys[k]) << k;
            if (!greys.empty()) continue;
            renderGreysResampled(shown, 3, 3, s, pixels);
            ASSERT_EQ(pixels.size(), 9u);
            for (std::size_t k = 0; k < pixels.size(); ++k)
                EXPECT_EQ(grey(pixels[k]), 64) << "resampled " << k;
        }
    }
    // The rule itself: relative to the larger magnitude, two zeros alike, a sign apart never.
    EXPECT_TRUE(isFlatSpan(0.0, 0.0));
    EXPECT_TRUE(isFlatSpan(copper, copper * (1 + 0.5 * kFlatRelativeSpan)));
    EXPECT_FALSE(isFlatSpan(copper, copper * (1 + 2 * kFlatRelativeSpan)));
    EXPECT_FALSE(isFlatSpan(-1e-300, 1e-300));
    EXPECT_FALSE(isFlatSpan(0.0, 1e-300));
}

TEST(IntensityScale, LogOnASinkMapPaintsNoLowValueBrighterThanAHighOne) {
    // An energy-sink map of 0.2, 0.5 and 100 keV as the views give it with Log on: entries ln(v) + 1,
    // high = log10 of the largest, low = log10 of the smallest non-zero one, 0 as that is negative.
    // The 0.5 keV cell (ln 0.5 + 1 = 0.31) lies below the range: black, never a wrapped grey 190.
    const stcMtxQD sink = makeMatrix({{0.2, 0.5, 100.0}});
    stcMtxQD shown = sink;
    for (int j = 0; j < 3; ++j) shown[0][j] = std::log(sink[0][j]) + 1.0;
    const double high = std::log10(shown[0][2]);
    const double low = 0.0;
    std::vector<std::uint32_t> pixels;
    renderGreys(shown, makeIntensityScale(low, high, 64, 254, true), pixels);
    ASSERT_EQ(pixels.size(), 3u);
    EXPECT_EQ(grey(pixels[2]), 254);
    for (int k = 0; k < 2; ++k) EXPECT_LE(grey(pixels[k]), grey(pixels[2])) << k;
    // The grey is held within [0, 255] at both ends.
    const IntensityScale s = makeIntensityScale(0.0, 1.0, 64, 254, false);
    EXPECT_EQ(computeGrey(s, 1e9), 255);
    EXPECT_EQ(computeGrey(makeIntensityScale(10.0, 11.0, 64, 254, false), 1.0), 0);
    EXPECT_EQ(computeGrey(s, std::nan("")), 0);
}

TEST(IntensityScale, ResampledPixelsAreAreaMeans) {
    // 128 x 128 to 64 x 64: each pixel the mean of 2 x 2 cells.
    stcMtxQD plane(128, 128, false);
    for (int i = 0; i < 128; ++i)
        for (int j = 0; j < 128; ++j) plane[i][j] = (i + j) % 4 + 1;
    const IntensityScale linear = makeIntensityScale(0.0, 4.0, 0, 254, false);
    std::vector<std::uint32_t> pixels;
    renderGreysResampled(plane, 64, 64, linear, pixels);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    for (int x : {0, 1, 31, 63})
        for (int y : {0, 5, 63}) {
            const double mean = (plane[2 * x][2 * y] + plane[2 * x + 1][2 * y] + plane[2 * x][2 * y + 1] +
                                 plane[2 * x + 1][2 * y + 1]) /
                                4.0;
            EXPECT_EQ(grey(pixels[static_cast<std::size_t>(y) * 64 + x]), computeGrey(linear, mean))
                << x << "," << y;
        }
    // 3 cells to 2 pixels: the middle cell is shared half and half.
    const stcMtxQD row = makeMatrix({{0.0}, {3.0}, {6.0}});
    renderGreysResampled(row, 2, 1, makeIntensityScale(0.0, 254.0, 0, 254, false), pixels);
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(grey(pixels[0]), 1);  // (0 x 1 + 3 x 0.5) / 1.5
    EXPECT_EQ(grey(pixels[1]), 5);  // (3 x 0.5 + 6 x 1) / 1.5
    // A definition of 0: no picture, no fault.
    renderGreysResampled(plane, 0, 0, linear, pixels);
    EXPECT_TRUE(pixels.empty());
}

}  // namespace
