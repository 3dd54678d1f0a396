/*
 * Tests of stcMtxQD's text output, capturing what print, printTransposed and printMasked write to
 * a FILE and comparing it with exact strings. A name produces a heading with the size, followed by
 * a column-number row. Each matrix row follows, with a tab after its row number and values in %e
 * form. A trailer, when given, is written last.
 */
#include <gtest/gtest.h>

#include <string>

#include "MatrixTestSupport.h"
#include "geometry/stcMtxQD.h"

namespace {

// The gap after each column number in the header row, which keeps the number aligned over its
// value column.
const std::string kFourteen(14, ' ');

// With useCapacity set, printing covers the allocated rows and columns instead of the current
// size.
std::string printed(const stcMtxQD& m, const char* name, const char* trailer, bool useCapacity) {
    return captureFile([&](std::FILE* f) { m.print(f, name, trailer, useCapacity); });
}

}  // namespace

TEST(stcMtxQDPrint, GoldenTwoByTwo) {
    const std::string expected =
        "M(2x2)\n"
        "  \t      0" +
        kFourteen + "1" + kFourteen +
        "\n"
        "0\t 1.000000e+00  2.000000e+00 \n"
        "1\t 3.000000e+00  4.000000e+00 \n"
        "end\n";
    // The full output is compared here. Below it, the same output is compared with the 7
    // characters of "M(2x2)\n" and the 4 of "end\n" cut off.
    EXPECT_EQ(printed(makeFull({{1, 2}, {3, 4}}), "M", "end\n", false), expected);
    // Without name and trailer only the table is written.
    EXPECT_EQ(printed(makeFull({{1, 2}, {3, 4}}), nullptr, nullptr, false),
              expected.substr(7, expected.size() - 7 - 4));
}

TEST(stcMtxQDPrint, RowNumbersKeepTheWidthOfTheColumnCount) {
    // Twelve rows but only three columns: the row-number width follows the column count, so rows 9
    // and 11 both print without padding.
    Rows values(12, std::vector<double>{0, -1.5, 1e-7});
    const std::string text = printed(makeFull(values), nullptr, nullptr, false);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "  \t      0" + kFourteen + "1" + kFourteen + "2" + kFourteen + "\n");
    EXPECT_NE(text.find("\n9\t 0.000000e+00 -1.500000e+00  1.000000e-07 \n"), std::string::npos);
    EXPECT_NE(text.find("\n11\t 0.000000e+00 -1.500000e+00  1.000000e-07 \n"), std::string::npos);

    // Ten columns take two digits: one-digit row numbers get a space, two-digit column numbers one
    // space less.
    const std::string wide =
        printed(makeFull(Rows(1, std::vector<double>(10, 0.0))), nullptr, nullptr, false);
    // With ten columns, the header's row-number slot widens to two spaces before the tab.
    EXPECT_EQ(wide.substr(0, 4), "   \t");
    EXPECT_NE(wide.find("9" + kFourteen + "\n"), std::string::npos);
    EXPECT_NE(wide.find("\n0 \t"), std::string::npos);
}

TEST(stcMtxQDPrint, TransposedKeepsTheSizeInItsName) {
    // A 2x3 matrix prints as three rows of two values, while the heading still reads T(2x3).
    const stcMtxQD m = makeFull({{1, 2, 3}, {4, 5, 6}});
    const std::string text = captureFile([&](std::FILE* f) { m.printTransposed(f, "T", nullptr, false); });
    EXPECT_EQ(text,
              "T(2x3)\n"
              "  \t      0" +
                  kFourteen + "1" + kFourteen +
                  "\n"
                  "0\t 1.000000e+00  4.000000e+00 \n"
                  "1\t 2.000000e+00  5.000000e+00 \n"
                  "2\t 3.000000e+00  6.000000e+00 \n");

    const std::string diagonal = captureFile([&](std::FILE* f) {
        makeDiagonal({1, 2}).printTransposed(f, "D", "x", false);
    });
    EXPECT_EQ(diagonal, "D(2x2)\nx");
}

TEST(stcMtxQDPrint, CapacityDiagonalAndMasks) {
    // Capacity 4x4 is cut down to 2x2. [3][3] lies outside the current size and shows up only when
    // printing by capacity.
    stcMtxQD m(4, 4, false);
    ASSERT_TRUE(m.resize(2, 2));
    m[3][3] = 7;
    const std::string whole = printed(m, "C", nullptr, true);
    EXPECT_EQ(whole.substr(0, 7), "C(4x4)\n");
    EXPECT_NE(whole.find("\n3\t 0.000000e+00  0.000000e+00  0.000000e+00  7.000000e+00 \n"),
              std::string::npos);

    // A diagonal matrix prints in full, with off-diagonal entries written as 0.
    EXPECT_EQ(printed(makeDiagonal({1, 2}), nullptr, nullptr, false),
              "  \t      0" + kFourteen + "1" + kFourteen +
                  "\n"
                  "0\t 1.000000e+00  0.000000e+00 \n"
                  "1\t 0.000000e+00  2.000000e+00 \n");

    const stcMtxQD full = makeFull({{1, 2}, {3, 4}});
    // The column mask keeps only column 1 and the row mask only row 0, so the 2 at [0][1] is the
    // one value left; masked entries print as 0.
    const int columnMask[] = {0, 1};
    const int rowMask[] = {1, 0};
    const std::string masked =
        captureFile([&](std::FILE* f) { full.printMasked(f, columnMask, rowMask, nullptr, nullptr, false); });
    EXPECT_EQ(masked, "  \t      0" + kFourteen + "1" + kFourteen +
                          "\n"
                          "0\t 0.000000e+00  2.000000e+00 \n"
                          "1\t 0.000000e+00  0.000000e+00 \n");
    const std::string unmasked =
        captureFile([&](std::FILE* f) { full.printMasked(f, nullptr, nullptr, nullptr, nullptr, false); });
    // Null masks keep every entry, which matches a plain print.
    EXPECT_EQ(unmasked, printed(full, nullptr, nullptr, false));

    // A null file writes nothing and does not crash.
    full.print(nullptr, "M", "t", false);
    full.printTransposed(nullptr, "M", "t", false);
    full.printMasked(nullptr, columnMask, rowMask, "M", "t", false);
}
