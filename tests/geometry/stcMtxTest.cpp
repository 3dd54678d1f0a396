/*
 * Tests the row-array helpers and the matrix type, which stores either full rows or a single
 * diagonal and separates the size in use from the allocated capacity. Each test checks that
 * sizing, copying, conversion, arithmetic and reductions handle both storage forms. Matrices are
 * built with makeFull or makeDiagonal and read back with valuesOf, which gives the elements in
 * use. allocationOf reads the whole capacity, so a test can see what a resize or fill left outside
 * that area. Table-driven tests run each case on a fresh counting matrix under SCOPED_TRACE, so a
 * failure names its case.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "MatrixTestSupport.h"
#include "geometry/DoubleArray.h"
#include "geometry/RowArray.h"
#include "geometry/stcMtx.h"
#include "geometry/stcMtxQD.h"

namespace {

// Every cell holds a different value, 1 to 16 row by row, so the test can see which cells a resize
// or fill kept, cleared or overwrote.
stcMtxQD counting4x4() {
    return makeFull({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
}

// Every allocated value of a full matrix, capacity included.
Rows allocationOf(const stcMtx& m) {
    // The loops use the capacity, not rows() and cols(), so cells outside the area in use are
    // included; reading getRows() as capRows() rows of capCols() values only fits full storage.
    Rows values(m.capRows(), std::vector<double>(m.capCols()));
    for (int i = 0; i < m.capRows(); ++i)
        for (int j = 0; j < m.capCols(); ++j) values[i][j] = m.getRows()[i][j];
    return values;
}

}  // namespace

// A row array ends with a null pointer after its last row (a[2] here), and zero rows or columns
// give nullptr. The copy is asked for 3 rows but a has only 2, so b keeps its third-row 9.
// freeRowArray nulls the caller's pointer, and the last call checks that freeing an already null
// array does no harm.
TEST(RowArray, AllocateCopyZeroFree) {
    EXPECT_EQ(allocateRowArray(0, 3), nullptr);
    EXPECT_EQ(allocateRowArray(2, 0), nullptr);
    double** a = allocateRowArray(2, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[2], nullptr);
    EXPECT_EQ(a[1][2], 0.0);
    double** b = allocateRowArray(3, 3);
    b[2][0] = 9;
    a[0][0] = 1;
    a[1][2] = 2;
    copyRowArray(b, a, 3);  // stops at a's terminator
    EXPECT_EQ(b[0][0], 1);
    EXPECT_EQ(b[1][2], 2);
    EXPECT_EQ(b[2][0], 9);
    zeroRowArray(b, 3);
    EXPECT_EQ(b[2][0], 0);
    freeRowArray(&a);
    freeRowArray(&b);
    EXPECT_EQ(a, nullptr);
    freeRowArray(&a);
}

// allocate takes the rows and columns in use, then the capacity rows and columns. 3 rows in use
// with a capacity of 2 is refused, and so are zero rows; both leave the matrix unallocated.
TEST(stcMtx, ConstructionAndForms) {
    const stcMtxQD empty;
    EXPECT_FALSE(empty.isAllocated());
    EXPECT_EQ(empty.getRows(), nullptr);
    EXPECT_EQ(empty.getRow(0), nullptr);

    const stcMtxQD diagonal(2, 3, true);  // a diagonal is cols x cols
    EXPECT_TRUE(diagonal.isDiagonal());
    EXPECT_EQ(diagonal.rows(), 3);
    EXPECT_EQ(diagonal.cols(), 3);
    EXPECT_EQ(diagonal.getRow(2), diagonal.getDiagonal());

    const stcMtxQD source = makeFull({{1, 2}, {3, 4}});
    const stcMtxQD copied(2, 2, source.getRows());
    EXPECT_EQ(valuesOf(copied), (Rows{{1, 2}, {3, 4}}));

    stcMtxQD sized;
    EXPECT_FALSE(sized.allocate(3, 2, 2, 2));  // rows in use beyond the capacity
    EXPECT_FALSE(sized.allocate(0, 2, 2, 2));
    EXPECT_FALSE(sized.isAllocated());
    EXPECT_TRUE(sized.allocate(1, 2, 3, 4));
    EXPECT_EQ(sized.capRows(), 3);
    EXPECT_EQ(sized.capCols(), 4);
    EXPECT_EQ(sized.rows(), 1);
}

// A copy gets its own rows. A move hands over the same row pointer and leaves the source with null
// rows. Move assignment into a diagonal target makes the target full.
TEST(stcMtx, CopyConstructionIsDeepAndMoveHandsOver) {
    stcMtxQD original = makeFull({{1, 2}, {3, 4}});
    stcMtxQD copy(original);
    copy[0][0] = 9;
    EXPECT_EQ(original[0][0], 1);
    EXPECT_NE(copy.getRows(), original.getRows());

    double** rows = original.getRows();
    stcMtxQD moved(std::move(original));
    EXPECT_EQ(moved.getRows(), rows);
    EXPECT_EQ(original.getRows(), nullptr);  // NOLINT(bugprone-use-after-move)
    stcMtxQD target = makeDiagonal({1});
    target = std::move(moved);
    EXPECT_EQ(target.getRows(), rows);
    EXPECT_FALSE(target.isDiagonal());
}

// One resize scenario: the arguments, the expected return, the sizes and capacity afterwards, and
// every capacity cell as allocationOf reads them.
struct MatrixResizeCase {
    const char* name;
    int rows, cols;
    bool fill;
    double value;
    bool result;
    int expectedRows, expectedCols, expectedCapRows, expectedCapCols;
    Rows expectedAllocation;
};

TEST(stcMtx, ResizeWithinAndBeyondCapacity) {
    const Rows counting = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const Rows zeros5(5, std::vector<double>(5, 0.0));
    // The 4x4 capacity holds unless the matrix grows. 2x3 fits, so all 16 values stay; 5x5
    // reallocates to zeros; zero rows is refused and the fill is not applied; fill 0 clears the
    // whole allocation; fill 1.5 writes only the 2x2 in use.
    const MatrixResizeCase cases[] = {
        {"ShrinkKeepsValues", 2, 3, false, 0, true, 2, 3, 4, 4, counting},
        {"GrowDiscardsValues", 5, 5, false, 0, true, 5, 5, 5, 5, zeros5},
        {"ZeroRowsRefused", 0, 3, false, 0, false, 4, 4, 4, 4, counting},
        {"RefusedSizeIsNotFilled", 0, 3, true, 1.5, false, 4, 4, 4, 4, counting},
        {"FillZeroClearsWholeAllocation", 2, 2, true, 0, true, 2, 2, 4, 4,
         Rows(4, std::vector<double>(4, 0.0))},
        {"FillValueSetsElementsInUse",
         2,
         2,
         true,
         1.5,
         true,
         2,
         2,
         4,
         4,
         {{1.5, 1.5, 3, 4}, {1.5, 1.5, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}},
    };
    for (const MatrixResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        stcMtxQD m = counting4x4();
        EXPECT_EQ(m.resize(c.rows, c.cols, c.fill, c.value), c.result);
        EXPECT_EQ(m.rows(), c.expectedRows);
        EXPECT_EQ(m.cols(), c.expectedCols);
        EXPECT_EQ(m.capRows(), c.expectedCapRows);
        EXPECT_EQ(m.capCols(), c.expectedCapCols);
        EXPECT_EQ(allocationOf(m), c.expectedAllocation);
    }

    // A negative size is also refused, but it leaves the matrix unallocated, while zero rows keeps
    // the old data.
    stcMtxQD negative = counting4x4();
    EXPECT_FALSE(negative.resize(-1, 2));
    EXPECT_FALSE(negative.isAllocated());

    // A diagonal cannot hold a rectangle: it becomes full and keeps its values.
    stcMtxQD diagonal = makeDiagonal({1, 2, 3});
    EXPECT_TRUE(diagonal.resize(2, 3));
    EXPECT_FALSE(diagonal.isDiagonal());
    EXPECT_EQ(valuesOf(diagonal), (Rows{{1, 0, 0}, {0, 2, 0}}));
    // A square shrink keeps the matrix diagonal, and the zero fill also clears diagonal element 2,
    // which lies beyond the new 2x2 size.
    stcMtxQD square = makeDiagonal({1, 2, 3});
    EXPECT_TRUE(square.resize(2, 2, true, 0));
    EXPECT_TRUE(square.isDiagonal());
    EXPECT_EQ(square.getDiagonal()[2], 0.0);
}

// toDiagonal keeps only the diagonal, so 2 and 3 are lost and toFull puts zeros in their place.
// Each conversion returns false when the matrix already has that form, and a 1x3 matrix cannot
// become diagonal.
TEST(stcMtx, StorageConversions) {
    stcMtxQD m = makeFull({{1, 2}, {3, 4}});
    ASSERT_TRUE(m.toDiagonal());
    EXPECT_TRUE(m.isDiagonal());
    EXPECT_EQ(valuesOf(m), (Rows{{1, 0}, {0, 4}}));
    EXPECT_FALSE(m.toDiagonal());
    ASSERT_TRUE(m.toFull());
    EXPECT_EQ(valuesOf(m), (Rows{{1, 0}, {0, 4}}));
    EXPECT_FALSE(m.toFull());

    stcMtxQD rectangle = makeFull({{1, 2, 3}});
    EXPECT_FALSE(rectangle.toDiagonal());
}

// setData reads from the matrix's own rows before it replaces them. The result is 1, 2 / 4, 5, and
// the new storage is exactly 2 columns wide. Zero rows leaves the matrix unallocated.
TEST(stcMtx, SetDataAcceptsItsOwnRows) {
    stcMtxQD m = makeFull({{1, 2, 3}, {4, 5, 6}});
    EXPECT_TRUE(m.setData(2, 2, m.getRows()));
    EXPECT_EQ(valuesOf(m), (Rows{{1, 2}, {4, 5}}));
    EXPECT_EQ(m.capCols(), 2);
    EXPECT_FALSE(m.setData(0, 2, m.getRows()));
    EXPECT_FALSE(m.isAllocated());
}

// A copy goes into the caller's buffer, and that buffer is returned. An index out of range, or an
// unallocated matrix, gives nullptr. With a null buffer the method allocates one, which the caller
// frees with freeDoubleArray. A diagonal row comes out with zeros off the diagonal.
TEST(stcMtx, RowAndColumnCopies) {
    const stcMtxQD m = makeFull({{1, 2, 3}, {4, 5, 6}});
    double out[3] = {};
    EXPECT_EQ(m.getRowCopy(1, out), out);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(m.getColumnCopy(2, out), out);
    EXPECT_EQ(std::vector<double>(out, out + 2), (std::vector<double>{3, 6}));
    EXPECT_EQ(m.getRowCopy(2, out), nullptr);
    EXPECT_EQ(m.getRowCopy(-1, out), nullptr);
    EXPECT_EQ(m.getColumnCopy(3, out), nullptr);

    double* allocated = m.getColumnCopy(0, nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(allocated[1], 4);
    freeDoubleArray(&allocated);

    const stcMtxQD diagonal = makeDiagonal({7, 8});
    EXPECT_EQ(diagonal.getRowCopy(1, out), out);
    EXPECT_EQ(std::vector<double>(out, out + 2), (std::vector<double>{0, 8}));
    EXPECT_EQ(stcMtxQD().getRowCopy(0, out), nullptr);
}

// 3 source rows do not fit a 2-row matrix, so the copy is refused. After a 2x2 copy into the 4x4
// target, cells outside the copied block keep their old values.
TEST(stcMtx, CopyValues) {
    stcMtxQD small(2, 5, false);
    EXPECT_FALSE(small.copyValues(makeFull({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})));

    stcMtxQD target = counting4x4();
    EXPECT_TRUE(target.copyValues(makeFull({{-1, -2}, {-3, -4}})));
    EXPECT_EQ(target.rows(), 2);
    EXPECT_EQ(valuesOf(target), (Rows{{-1, -2}, {-3, -4}}));
    EXPECT_EQ(target[0][2], 3);  // beyond the source's columns

    // A full square target takes a diagonal by becoming diagonal.
    stcMtxQD square = makeFull({{1, 2}, {3, 4}});
    EXPECT_TRUE(square.copyValues(makeDiagonal({5, 6})));
    EXPECT_TRUE(square.isDiagonal());
    EXPECT_EQ(valuesOf(square), (Rows{{5, 0}, {0, 6}}));

    // A rectangle cannot become diagonal: refused once, nothing changed.
    stcMtxQD rectangle(2, 3, false);
    rectangle[0][1] = 7;
    EXPECT_FALSE(rectangle.copyValues(makeDiagonal({5, 6})));
    EXPECT_FALSE(rectangle.isDiagonal());
    EXPECT_EQ(rectangle[0][1], 7);

    stcMtxQD diagonal = makeDiagonal({1, 2});
    EXPECT_TRUE(diagonal.copyValues(makeFull({{1, 2}, {3, 4}})));
    EXPECT_FALSE(diagonal.isDiagonal());
    EXPECT_EQ(valuesOf(diagonal), (Rows{{1, 2}, {3, 4}}));

    stcMtxQD self = makeDiagonal({1, 2});
    const stcMtxQD& alias = self;
    self = alias;
    EXPECT_EQ(valuesOf(self), (Rows{{1, 0}, {0, 2}}));

    stcMtxQD unchanged = makeFull({{1}});
    const stcMtxQD wider = makeFull({{1, 2}});
    unchanged = wider;  // does not fit: assignment leaves it as it was
    EXPECT_EQ(valuesOf(unchanged), (Rows{{1}}));
}

// Adding a diagonal changes only the diagonal: 1 + 10 = 11 and 4 + 20 = 24. Two diagonals stay
// diagonal. Subtracting a full matrix makes the result full: {4, 6} minus ones gives 3, -1 / -1,
// 5. Mismatched shapes and an empty operand are refused, and the target stays unchanged.
TEST(stcMtx, AddAndSubtract) {
    stcMtxQD full = makeFull({{1, 2}, {3, 4}});
    full += makeDiagonal({10, 20});
    EXPECT_EQ(valuesOf(full), (Rows{{11, 2}, {3, 24}}));
    full -= makeFull({{1, 1}, {1, 1}});
    EXPECT_EQ(valuesOf(full), (Rows{{10, 1}, {2, 23}}));

    stcMtxQD diagonal = makeDiagonal({1, 2});
    EXPECT_TRUE(diagonal.add(makeDiagonal({3, 4})));
    EXPECT_TRUE(diagonal.isDiagonal());
    EXPECT_TRUE(diagonal.subtract(makeFull({{1, 1}, {1, 1}})));
    EXPECT_FALSE(diagonal.isDiagonal());
    EXPECT_EQ(valuesOf(diagonal), (Rows{{3, -1}, {-1, 5}}));

    stcMtxQD wide = makeFull({{1, 2, 3}, {4, 5, 6}});
    EXPECT_FALSE(wide.add(makeFull({{1, 2}, {3, 4}, {5, 6}})));
    EXPECT_FALSE(wide.add(stcMtxQD()));
    EXPECT_EQ(wide[1][2], 6);
}

// zeroMasked keeps an element only where both its column and its row mask are nonzero. With
// columns 1, 0, 1 and rows 0, 1, row 0 is cleared and row 1 loses its middle value. On the
// diagonal only (1,1) passes both masks. Null masks clear everything.
TEST(stcMtx, FillMaskAndThreshold) {
    stcMtxQD diagonal = makeDiagonal({1, 2});
    EXPECT_TRUE(diagonal.fill(3));
    EXPECT_FALSE(diagonal.isDiagonal());
    EXPECT_EQ(valuesOf(diagonal), (Rows{{3, 3}, {3, 3}}));

    stcMtxQD masked = makeFull({{1, 2, 3}, {4, 5, 6}});
    const int columnMask[] = {1, 0, 1};
    const int rowMask[] = {0, 1};
    masked.zeroMasked(columnMask, rowMask);
    EXPECT_EQ(valuesOf(masked), (Rows{{0, 0, 0}, {4, 0, 6}}));
    masked.zeroMasked(nullptr, nullptr);
    EXPECT_EQ(valuesOf(masked), (Rows{{0, 0, 0}, {0, 0, 0}}));

    stcMtxQD maskedDiagonal = makeDiagonal({1, 2, 3});
    const int diagonalColumns[] = {0, 1, 1};
    const int diagonalRows[] = {1, 1, 0};
    maskedDiagonal.zeroMasked(diagonalColumns, diagonalRows);
    EXPECT_EQ(valuesOf(maskedDiagonal), (Rows{{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}));

    // Values below 1 become 1: -1, 0.5 and 0 are replaced, and 2 stays.
    stcMtxQD threshold = makeFull({{-1, 0.5}, {2, 0}});
    threshold.replaceBelow(1, 1);
    EXPECT_EQ(valuesOf(threshold), (Rows{{1, 1}, {2, 1}}));
    stcMtxQD thresholdDiagonal = makeDiagonal({2, 3});
    thresholdDiagonal.replaceBelow(1e-3, 1e-3);  // the zeros off the diagonal are below it too
    EXPECT_EQ(valuesOf(thresholdDiagonal), (Rows{{2, 1e-3}, {1e-3, 3}}));
}

// An empty matrix reports DBL_MAX and -DBL_MAX. The all-negative diagonal gives a maximum of -1,
// not 0, so off-diagonal zeros are skipped here too. getMinimumNonZero skips zeros: {0, 3 / 2, 0}
// gives 2, and an empty matrix gives 0.
TEST(stcMtx, ReductionsOnFullDiagonalAndEmpty) {
    const stcMtxQD full = makeFull({{-1, 0}, {4, 2}});
    const stcMtxQD diagonal = makeDiagonal({-1, 4});
    const stcMtxQD negativeDiagonal = makeDiagonal({-1, -2});
    const stcMtxQD empty;
    double minimum = 0, maximum = 0;

    full.getMinMax(minimum, maximum);
    EXPECT_EQ(minimum, -1);
    EXPECT_EQ(maximum, 4);
    diagonal.getMinMax(minimum, maximum);  // the zeros off the diagonal are not considered
    EXPECT_EQ(minimum, -1);
    EXPECT_EQ(maximum, 4);
    empty.getMinMax(minimum, maximum);
    EXPECT_EQ(minimum, DBL_MAX);
    EXPECT_EQ(maximum, -DBL_MAX);

    EXPECT_EQ(full.getMaximum(), 4);
    EXPECT_EQ(negativeDiagonal.getMaximum(), -1);
    EXPECT_EQ(empty.getMaximum(), -DBL_MAX);

    EXPECT_EQ(full.getMinimumNonZero(), -1);
    EXPECT_EQ(makeFull({{0, 3}, {2, 0}}).getMinimumNonZero(), 2);
    EXPECT_EQ(makeDiagonal({0, 5}).getMinimumNonZero(), 5);
    EXPECT_EQ(empty.getMinimumNonZero(), 0);
}

// An index of -1 means every row or every column. (1, -1) sums row 1: 4 + 5 + 6 = 15. (-1, 2) sums
// column 2: 3 + 6 + 9 = 18. Index 3 is out of range and gives 0.
TEST(stcMtx, SumOverElementsRowsAndColumns) {
    const stcMtxQD full = makeFull({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const stcMtxQD diagonal = makeDiagonal({1, 2, 3});
    struct SumCase {
        int row, col;
        double fullSum, diagonalSum;
    };
    const SumCase cases[] = {
        {-1, -1, 45, 6}, {0, 1, 2, 0}, {1, 1, 5, 2}, {1, -1, 15, 2},
        {-1, 2, 18, 3},  {3, 0, 0, 0}, {0, 3, 0, 0}, {-1, 3, 0, 0},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", col " << c.col);
        EXPECT_EQ(full.getSum(c.row, c.col), c.fullSum);
        EXPECT_EQ(diagonal.getSum(c.row, c.col), c.diagonalSum);
    }
    EXPECT_EQ(stcMtxQD().getSum(-1, -1), 0);
}
