// The result graphs' plot set-up on an image kit, and log plots of values below 1.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialogs/qelBitmapDlgX.h"
#include "dialogs/qelPlot.h"
#include "viewlogic/GraphRanges.h"

namespace {

// Compares every pixel of the bitmap, column by column, with the colour for exact equality; the
// tests read any count above zero as proof that something was drawn in that colour.
int countColour(const qelBitmap& bitmap, COLORREF colour) {
    int n = 0;
    for (int x = 0; x < bitmap.getWidth(); ++x)
        for (int y = 0; y < bitmap.getHeight(); ++y) n += bitmap.getPixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST(GraphSetup, PlotAtThePlacementSizeAndWhenThereIsNothingToDraw) {
    qelBitmapDlgXKit kit;
    kit.placement.clientWidth = 300;
    kit.placement.clientHeight = 200;
    qelPlot plot;
    EXPECT_TRUE(kit.setupPlot(plot, nullptr, 0.0, 20.0, 0.0, 5.0, false, 1, "kev"));
    EXPECT_EQ(kit.bitmap.getWidth(), 300);
    EXPECT_EQ(kit.bitmap.getHeight(), 200);
    // The plot spans the bitmap's width less one margin on each side: 300 - 2 * marginX.
    EXPECT_EQ(plot.getPlotWidth(), 300 - 2 * kit.marginX);
    EXPECT_EQ(plot.getFloorFlag(), 0);
    EXPECT_GT(countColour(kit.bitmap, kit.axisColour), 0);

    // A zero-height value range (0 to 0), or a zero-width axis range (0 to 0), is refused, yet the
    // axes drawn by the first call stay in the bitmap.
    EXPECT_FALSE(kit.setupPlot(plot, nullptr, 0.0, 20.0, 0.0, 0.0, false, 1, "kev"));
    EXPECT_FALSE(kit.setupPlot(plot, nullptr, 0.0, 0.0, 0.0, 5.0, false, 1, "nm"));
    EXPECT_GT(countColour(kit.bitmap, kit.axisColour), 0);  // the axes all the same
}

TEST(GraphSetup, LogPlotOfValuesBelowOneDrawsItsBars) {
    // A per-electron spectrum: every value below 1, so every logarithm is negative.
    stcVec<double> spectrum(50);
    // Every tenth value is zero and the rest run from 2e-5 (i = 1) to 5e-4 (i = 49), so the
    // logarithmic range lies wholly below zero.
    for (int i = 0; i < 50; ++i) spectrum[i] = i % 10 == 0 ? 0.0 : 1e-5 * (1 + i);
    const GraphRange range = takeCurveRange(spectrum, true);
    ASSERT_TRUE(range.drawable);
    ASSERT_LT(range.high, 0.0);
    qelBitmapDlgXKit kit;
    qelPlot plot;
    ASSERT_TRUE(kit.setupPlot(plot, nullptr, 0.0, 20.0, range.low, range.high, true, 1, "kev"));
    // With the log flag set the floor flag reads 1, where the linear plot above read 0.
    EXPECT_EQ(plot.getFloorFlag(), 1);
    const COLORREF data = 0xFF7F7F;
    EXPECT_TRUE(plot.plotData(1, spectrum, data, 0));
    EXPECT_GT(countColour(kit.bitmap, data), 50);
}

}  // namespace
