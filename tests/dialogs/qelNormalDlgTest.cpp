// The Normal dialog on a distribution of the test: its values and the curve in its bitmap.
#include <gtest/gtest.h>

#include "dialogs/SettingsDialogTestSupport.h"
#include "dialogs/qelNormalDlg.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"

using settingstest::cellText;

namespace {

// The curve colour that findPeak searches for; the background pixel at (0, 0) is blue instead.
constexpr COLORREF kCurve = RGB(255, 255, 255);

using Dialog = settingstest::Modeless<qelNormalDlg>;

// Opens the dialog modelessly on the given distribution; the two ranges and meanFixed pass
// straight to createNormalDlg.
Dialog open(qelStatNormal& normal, double horizontalRange, double verticalRange, int meanFixed) {
    return Dialog([&](qelDialog** cell) {
        createNormalDlg(fwtest::instance(), nullptr, cell, 0, &normal, horizontalRange, verticalRange,
                        meanFixed);
    });
}

// The defaults mean that no pixel has been found: column -1, and a row of 1 << 30, which is larger
// than any bitmap height, so the first curve pixel found replaces it.
struct Peak {
    int column = -1;
    int row = 1 << 30;
};

// The highest curve pixel (the first column that reaches it).
Peak findPeak(const qelBitmap& bitmap) {
    // Each column is scanned from the top only down to the best row so far, and the scan stops at
    // the column's first curve pixel. A column must beat the row strictly, so a tie keeps the
    // earlier column: if columns 5 and 6 both reach row 3, the result is column 5.
    Peak peak;
    for (int x = 0; x < bitmap.getWidth(); ++x) {
        for (int y = 0; y < bitmap.getHeight() && y < peak.row; ++y) {
            if (bitmap.getPixel(x, y) == kCurve) {
                peak = {x, y};
                break;
            }
        }
    }
    return peak;
}

TEST(NormalDialog, ShowsTheDistributionAndItsCurve) {
    // The maximum is the peak factor over the standard deviation: 2 gives 0.199471140200716 here,
    // and 1 gives 0.398942280401433 below. The mean cell has a white background and the maximum
    // cell a mid grey one.
    qelStatNormal normal{0.0, 2.0, kNormalPeakFactor / 2.0};
    Dialog dialog = open(normal, 10.0, 0.0, 0);
    ASSERT_TRUE(dialog.isOpen());
    qelListView& list = dialog->getList();
    EXPECT_EQ(guitest::windowText(dialog.window()), "Normal Settings v1.1");
    EXPECT_EQ(cellText(list, qelNormalDlg::kRowMean), "0");
    EXPECT_EQ(cellText(list, qelNormalDlg::kRowStandardDeviation), "2");
    EXPECT_EQ(cellText(list, qelNormalDlg::kRowMaximum), "0.199471140200716");
    EXPECT_EQ(settingstest::cellColours(list, qelNormalDlg::kRowMean, 1).second, settings_colours::kWhite);
    EXPECT_EQ(settingstest::cellColours(list, qelNormalDlg::kRowMaximum, 1).second,
              settings_colours::kMidGrey);

    // The peak sits in the middle column of the span, 3 pixels below the top when the vertical
    // span is the peak.
    const qelBitmap& curve = dialog->getCurveBitmap();
    ASSERT_FALSE(curve.isEmpty());
    EXPECT_EQ(curve.getPixel(0, 0), RGB(0, 0, 255));
    const Peak peak = findPeak(curve);
    EXPECT_EQ(peak.row, 3);
    // 4 + (width - 8) / 2 is the middle between 4-pixel borders; for a width of 208 that is column
    // 104, allowed one pixel either way.
    EXPECT_NEAR(peak.column, 4 + (curve.getWidth() - 8) / 2, 1);
    EXPECT_EQ(dialog->getHorizontalSpan(), 10.0);
}

TEST(NormalDialog, EditsOfTheStandardDeviation) {
    qelStatNormal normal{0.0, 2.0, kNormalPeakFactor / 2.0};
    Dialog dialog = open(normal, 10.0, 1.0, 0);
    qelListView& list = dialog->getList();
    // Read before any edit, so the peak row after the edit to 1 can be compared with it.
    const int flatPeak = findPeak(dialog->getCurveBitmap()).row;

    // 1: the curve is drawn again, higher.
    settingstest::editCell(list, qelNormalDlg::kRowStandardDeviation, "1");
    EXPECT_EQ(cellText(list, qelNormalDlg::kRowStandardDeviation), "1");
    EXPECT_EQ(cellText(list, qelNormalDlg::kRowMaximum), "0.398942280401433");
    EXPECT_LT(findPeak(dialog->getCurveBitmap()).row, flatPeak);

    // 0 or below has no finite peak, and a cleared cell no value: refused, the previous value back.
    for (const auto& [text, box] :
         {std::pair{"0", "Standard Deviation must be in [1e-30, 1e+30]"},
          {"-3", "Standard Deviation must be in [1e-30, 1e+30]"},
          {"", "Standard Deviation \"\" is not a number; it must be a number in [1e-30, 1e+30]"}}) {
        // Each pass gets a fresh answerer, so each refused edit must raise exactly one box of its
        // own. The cell and the maximum go back to the value 1 that was accepted before.
        SCOPED_TRACE(text);
        guitest::DialogAnswerer answerer;
        settingstest::editCell(list, qelNormalDlg::kRowStandardDeviation, text);
        EXPECT_EQ(cellText(list, qelNormalDlg::kRowStandardDeviation), "1");
        EXPECT_EQ(cellText(list, qelNormalDlg::kRowMaximum), "0.398942280401433");
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, "Standard Deviation Error");
        EXPECT_EQ(answerer.boxes()[0].text, box);
    }

    // A cleared mean is refused too; OK copies the distribution.
    {
        // The mean is set to 1.5 before the answerer exists, so only the box of the cleared edit
        // is counted, and the refused clear falls back to 1.5.
        settingstest::editCell(list, qelNormalDlg::kRowMean, "1.5");
        guitest::DialogAnswerer answerer;
        settingstest::editCell(list, qelNormalDlg::kRowMean, "");
        EXPECT_EQ(cellText(list, qelNormalDlg::kRowMean), "1.5");
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text, "Mean must be a finite number");
    }
    settingstest::editCell(list, qelNormalDlg::kRowStandardDeviation, "0.5");
    // OK writes all three fields, and the maximum is recomputed from 0.5, so it equals the peak
    // factor over 0.5.
    settingstest::pressButton(dialog.window(), IDOK);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(normal.standardDeviation, 0.5);
    EXPECT_EQ(normal.mean, 1.5);
    EXPECT_EQ(normal.maximum, kNormalPeakFactor / 0.5);
}

TEST(NormalDialog, SpanWithoutAHorizontalRange) {
    struct Case {
        double mean;
        double span;
    };
    // With a horizontal range of 0 the dialog picks its own span: 2 for mean 0 and 6 for mean 3,
    // at a standard deviation of 1.
    for (const Case c : {Case{0.0, 2.0}, Case{3.0, 6.0}}) {
        SCOPED_TRACE(c.mean);
        qelStatNormal normal{c.mean, 1.0, kNormalPeakFactor};
        Dialog dialog = open(normal, 0.0, 0.0, 0);
        EXPECT_EQ(dialog->getHorizontalSpan(), c.span);
        // Centred on the middle of the span whatever the mean.
        const qelBitmap& curve = dialog->getCurveBitmap();
        EXPECT_NEAR(findPeak(curve).column, 4 + (curve.getWidth() - 8) / 2, 1);
    }
}

TEST(NormalDialog, CancelLeavesTheDistribution) {
    qelStatNormal normal{1.0, 2.0, kNormalPeakFactor / 2.0};
    Dialog dialog = open(normal, 10.0, 0.0, 0);
    settingstest::editCell(dialog->getList(), qelNormalDlg::kRowStandardDeviation, "5");
    // Cancel after an accepted edit to 5 leaves the distribution as it was given.
    settingstest::pressButton(dialog.window(), IDCANCEL);
    EXPECT_EQ(normal.standardDeviation, 2.0);
    EXPECT_EQ(normal.mean, 1.0);
}

}  // namespace
