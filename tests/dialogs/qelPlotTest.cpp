/*
 * Checks qelPlot, which maps data values to pixel positions inside a plot area and draws axes,
 * labels, bars and curves into a qelBitmap. Each test first calls initialize with a window for the
 * label font (or none), the bitmap, the two margins and the full size; the plot area is that size
 * less a margin on each side. The options and ranges set by setOptions, setRangeY and setRangeX
 * then govern computePoints, plotData and the axis drawing. Later tests read back pixels, the
 * label rectangles and a saved BMP file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/qelPlot.h"
#include "framework/GuiTestFiles.h"
#include "framework/qelBitmap.h"

namespace {

// Copies the values into an stcVec sized by create, converting the count and each index to int.
stcVec<double> makeData(const std::vector<double>& values) {
    stcVec<double> data;
    data.create(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) data[static_cast<int>(i)] = values[i];
    return data;
}

// Non-white pixels of the bitmap inside the rectangle.
int countInk(const qelBitmap& bitmap, RECT area) {
    int ink = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (bitmap.getPixel(x, y) != RGB(255, 255, 255)) ++ink;
    return ink;
}

// A window with the dialogs' TrueType font for the labels.
class FontWindow {
  public:
    // An unshown 10 by 10 popup whose only use is to carry the font. The height of -11 asks GDI
    // for 11-pixel characters, and WM_SETFONT hands the font to the window so the plot can take it
    // from there.
    FontWindow() {
        window_ =
            CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    // The window is destroyed first, so the font is not deleted while a live window still holds
    // it.
    ~FontWindow() {
        DestroyWindow(window_);
        DeleteObject(font_);
    }
    HWND get() const { return window_; }

  private:
    HWND window_;
    HFONT font_;
};

}  // namespace

// Beyond the existing mapping, 2.55 gives 77.5, which becomes 78. -1 would give 113 but is held at
// the bottom edge 103, while 12 gives -17, above the top, with no clamp. Points spread over the
// width as 3 + i * 200 / 6, truncated, so i = 1 gives 36.
TEST(qelPlot, ComputesPointsInThePlotArea) {
    // Plot area 200 x 100 with margins 3: value v of [0, 10] lies at 103 - 10 v.
    qelBitmap bitmap;
    qelPlot plot;
    ASSERT_TRUE(plot.initialize(nullptr, &bitmap, 3, 3, 206, 106));
    EXPECT_EQ(plot.getPlotHeight(), 100);
    plot.setRangeY(0.0, 10.0);
    struct Case {
        double value;
        int y;
    };
    const Case cases[] = {{5.0, 53}, {0.0, 103}, {10.0, 3}, {-1.0, 103}, {12.0, -17}, {2.55, 78}};
    std::vector<double> values;
    for (const Case& c : cases) values.push_back(c.value);
    std::vector<POINT> points;
    plot.computePoints(points, makeData(values));
    ASSERT_EQ(points.size(), std::size(cases));
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(points[i].y, cases[i].y);
        EXPECT_EQ(points[i].x, 3 + static_cast<int>(i * (200.0 / 6.0)));
    }
}

// setOptions takes the log flag first and the floor flag second. Under the log flag 0 has no
// logarithm, yet it lands on the bottom edge, and 1000 lies above 10, which lies above 1.
TEST(qelPlot, LogAndFloorPutLowValuesOnTheBottomEdge) {
    qelBitmap bitmap;
    qelPlot plot;
    ASSERT_TRUE(plot.initialize(nullptr, &bitmap, 3, 3, 206, 106));
    plot.setRangeY(1.0, 1000.0);
    plot.setOptions(1, 0, 1);
    std::vector<POINT> points;
    plot.computePoints(points, makeData({0.0, 1.0, 1000.0, 10.0}));
    EXPECT_EQ(points[0].y, 103);
    EXPECT_LT(points[2].y, points[3].y);
    EXPECT_LT(points[3].y, points[1].y);
    EXPECT_LE(points[1].y, 103);

    // The floor flag wins over the log flag.
    plot.setOptions(1, 1, 1);
    EXPECT_EQ(plot.getLogFlag(), 0);
    EXPECT_EQ(plot.getFloorFlag(), 1);
    // With the floor on, 1 lies below the minimum 2 and lands on the bottom edge.
    plot.setRangeY(2.0, 10.0);
    plot.computePoints(points, makeData({1.0, 2.0, 10.0}));
    EXPECT_EQ(points[0].y, 103);
    plot.setOptions(0, 0, 1);
    char label[64];
    plot.formatAxisYLabel(0, label, sizeof(label));
    EXPECT_STREQ(label, "0.00e+00");
}

TEST(qelPlot, LogarithmicAxesAreLabelledWithTheValuesAtTheirLines) {
    qelBitmap bitmap;
    qelPlot plot;
    // A height of 406 gives a plot area 400 high, so several label lines fit; the lines lie 3 font
    // heights apart, counted from the bottom edge.
    ASSERT_TRUE(plot.initialize(nullptr, &bitmap, 3, 3, 206, 406));
    const int bottom = 3 + plot.getPlotHeight();
    const double spacing = 3.0 * plot.getFontHeight();
    // With the floor the values are logarithms (here of 1e2 to 1e10); with the log flag the values
    // themselves (1 to 1000). The lowest label is the low end, and every label is the value that is
    // drawn at the height of its line.
    struct Case {
        int log;
        int floor;
        double minimum;
        double maximum;
        const char* lowest;
    };
    for (const Case& c : {Case{0, 1, 2.0, 10.0, "1.00e+02"}, Case{1, 0, 1.0, 1000.0, "1.00e+00"}}) {
        SCOPED_TRACE(c.lowest);
        plot.setOptions(c.log, c.floor, 1);
        plot.setRangeY(c.minimum, c.maximum);
        char label[64];
        plot.formatAxisYLabel(0, label, sizeof(label));
        EXPECT_STREQ(label, c.lowest);
        // Each label i is parsed back and plotted, as its logarithm under the floor because there
        // the data are logarithms. Its point must lie within 2 pixels of the line at bottom - i *
        // spacing. The loop ends before the first line that would reach the top of the area.
        for (int i = 1; i * spacing < plot.getPlotHeight(); ++i) {
            plot.formatAxisYLabel(i, label, sizeof(label));
            const double value = std::atof(label);
            ASSERT_GT(value, 0.0) << label;
            std::vector<POINT> points;
            plot.computePoints(points, makeData({c.floor != 0 ? std::log10(value) : value}));
            EXPECT_NEAR(points[0].y, bottom - static_cast<int>(i * spacing), 2) << label;
        }
    }
}

// Ranges of zero width and a log range that starts at 0 must still give finite coordinates no
// lower than the bottom edge 103. Afterwards plotData refuses empty data and a range of 0 to 0,
// yet accepts constant data equal to the maximum.
TEST(qelPlot, FlatDataAndRangesGiveFiniteCoordinates) {
    qelBitmap bitmap;
    qelPlot plot;
    ASSERT_TRUE(plot.initialize(nullptr, &bitmap, 3, 3, 206, 106));
    struct Case {
        const char* name;
        int log;
        int floor;
        double minimum;
        double maximum;
    };
    const Case cases[] = {{"flat range", 0, 0, 0.0, 0.0},
                          {"flat range with floor", 0, 1, 5.0, 5.0},
                          {"flat range with log", 1, 0, 5.0, 5.0},
                          {"log of a zero minimum", 1, 0, 0.0, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plot.setOptions(c.log, c.floor, 1);
        plot.setRangeY(c.minimum, c.maximum);
        std::vector<POINT> points;
        plot.computePoints(points, makeData({5.0, 5.0, 5.0, 0.0}));
        for (const POINT& p : points) {
            EXPECT_GE(p.y, -100000);  // far above the area is right for 5 over a range up to 0
            EXPECT_LE(p.y, 103);
        }
    }
    // Constant data with its own value as the maximum draws.
    plot.setOptions(0, 0, 1);
    plot.setRangeY(0.0, 5.0);
    EXPECT_TRUE(plot.plotData(0, makeData({5.0, 5.0, 5.0}), RGB(0, 0, 0), 0));
    EXPECT_FALSE(plot.plotData(0, stcVec<double>(), RGB(0, 0, 0), 0));
    plot.setRangeY(0.0, 0.0);
    EXPECT_FALSE(plot.plotData(0, makeData({1.0}), RGB(0, 0, 0), 0));
}

TEST(qelPlot, DrawingNeedsABitmapAndAPlotArea) {
    // Before initialize there is no bitmap, so drawCurve and drawAxisX refuse. A width of 0 makes
    // initialize fail; a width of 20 with margins of 10 passes initialize but leaves no plot
    // width, so drawBars refuses.
    qelPlot plot;
    std::vector<POINT> points{{1, 1}};
    EXPECT_FALSE(plot.drawCurve(points, 0, 1));
    EXPECT_FALSE(plot.drawAxisX(0, nullptr, 0));
    qelBitmap bitmap;
    EXPECT_FALSE(plot.initialize(nullptr, &bitmap, 3, 3, 0, 10));
    ASSERT_TRUE(plot.initialize(nullptr, &bitmap, 10, 10, 20, 40));  // no plot width
    EXPECT_FALSE(plot.drawBars(points, 0, 1, 0));
}

TEST(qelPlot, DrawsAxesWithUpwardLabelsBarsAndACurve) {
    FontWindow font;
    qelBitmap bitmap;
    qelPlot plot;
    const int marginX = 4;
    const int marginY = 3;
    // 400 by 300 with margins 4 and 3; a freshly initialised bitmap is white in the middle.
    ASSERT_TRUE(plot.initialize(font.get(), &bitmap, marginX, marginY, 400, 300));
    EXPECT_EQ(bitmap.getPixel(200, 150), RGB(255, 255, 255));
    plot.setOptions(0, 0, 0);
    plot.setRangeY(0.0, 10.0);
    plot.setRangeX(0.0, 4.0);
    const int fontHeight = plot.getFontHeight();
    ASSERT_GT(fontHeight, 4);

    ASSERT_TRUE(plot.drawAxisX(RGB(0, 0, 255), "keV", 0));
    // The first label runs upwards from the bottom of the plot area, left of its tick (which lies at
    // x = marginX + 3 font heights); the rest of the band left of the tick stays white.
    const int tick = marginX + 3 * fontHeight;
    // Ink must appear in the lowest 6 font heights of the band left of the tick, and none above 8
    // font heights, so the label runs upward from the bottom. The tick's own pixel on the bottom
    // row takes the axis colour.
    const int bottom = marginY + plot.getPlotHeight();
    EXPECT_GT(countInk(bitmap, RECT{tick - 2 * fontHeight - 2, bottom - 6 * fontHeight, tick - 1, bottom}),
              30);
    EXPECT_EQ(countInk(bitmap, RECT{tick - 2 * fontHeight - 2, marginY, tick - 1, bottom - 8 * fontHeight}),
              0);
    EXPECT_EQ(bitmap.getPixel(tick, bottom - 1), RGB(0, 0, 255));

    ASSERT_TRUE(plot.drawAxisY(RGB(255, 0, 0), 0));
    std::vector<double> values;
    for (int i = 0; i < 40; ++i) values.push_back(5.0 + 4.0 * std::sin(i / 6.0));
    // A first argument of 1 draws bars and 0 a curve, as the full columns and top-edge line of the
    // next test show. The bars are drawn first, so the curve and its black markers lie on top of
    // them.
    ASSERT_TRUE(plot.plotData(1, makeData(values), RGB(0, 128, 0), 2));
    plot.setLine(1, RGB(128, 0, 128), 2);
    ASSERT_TRUE(plot.plotData(0, makeData(values), RGB(0, 0, 0), 0));
    std::vector<POINT> points;
    plot.computePoints(points, makeData(values));
    EXPECT_EQ(bitmap.getPixel(points[5].x, points[5].y), RGB(0, 0, 0));  // a marker
    // The bitmap is saved under the test output path and must pass gui_test::identifyAccepts.
    const std::string path = gui_test::outputPath("plot.bmp");
    ASSERT_TRUE(bitmap.saveBmp(path.c_str()));
    EXPECT_TRUE(gui_test::identifyAccepts(path));
}

TEST(qelPlot, DataLeaveTheAxisLabelsReadable) {
    FontWindow font;
    qelBitmap bitmap;
    qelPlot plot;
    ASSERT_TRUE(plot.initialize(font.get(), &bitmap, 4, 3, 320, 240));
    plot.setOptions(0, 0, 0);
    plot.setRangeY(0.0, 10.0);
    plot.setRangeX(0.0, 4.0);
    ASSERT_TRUE(plot.drawAxisY(RGB(255, 0, 0), 0));
    ASSERT_TRUE(plot.drawAxisX(RGB(255, 0, 0), "kev", 1));
    // getLabelRects gives the rectangles that the axis labels took. Each must hold some of the red
    // axis ink, and its pixels are kept so they can be compared after the data are drawn.
    const std::vector<RECT> labels = plot.getLabelRects();
    ASSERT_GT(labels.size(), 4u);
    std::vector<std::vector<COLORREF>> before;
    for (const RECT& r : labels) {
        std::vector<COLORREF> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(bitmap.getPixel(x, y));
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), RGB(255, 0, 0)), 0) << "a label without ink";
        before.push_back(pixels);
    }
    // Bars in every column up to the top and a flat curve along the top edge.
    const std::vector<double> full(320, 10.0);
    ASSERT_TRUE(plot.plotData(1, makeData(full), RGB(0, 0, 0), 0));
    ASSERT_TRUE(plot.plotData(0, makeData(full), RGB(0, 0, 0), 0));
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const RECT& r = labels[k];
        std::size_t n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x, ++n)
                ASSERT_EQ(bitmap.getPixel(x, y), before[k][n]) << "label " << k << " at " << x << "," << y;
    }
    // And the data are drawn elsewhere.
    EXPECT_EQ(bitmap.getPixel(160, 200), RGB(0, 0, 0));
}
