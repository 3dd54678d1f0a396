/*
 * Tests the plain double-array helpers: allocation, copy, zeroing and freeing; the reductions,
 * including their values on empty input; normalization by type; and threshold replacement.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "geometry/DoubleArray.h"

TEST(DoubleArray, AllocateCopyZeroFree) {
    // Zero or negative sizes give no array.
    EXPECT_EQ(allocateDoubleArray(0), nullptr);
    EXPECT_EQ(allocateDoubleArray(-1), nullptr);
    double* array = allocateDoubleArray(3);
    ASSERT_NE(array, nullptr);
    // New arrays are zero-filled.
    EXPECT_EQ(array[2], 0.0);
    const double source[] = {1, 2, 3};
    copyDoubleArray(array, source, 3);
    EXPECT_EQ(array[2], 3.0);
    // A null source leaves the target unchanged.
    copyDoubleArray(array, nullptr, 3);
    EXPECT_EQ(array[2], 3.0);
    zeroDoubleArray(array, 2);
    EXPECT_EQ(array[0], 0.0);
    EXPECT_EQ(array[2], 3.0);
    // freeDoubleArray nulls the caller's pointer, so the second call sees null.
    freeDoubleArray(&array);
    EXPECT_EQ(array, nullptr);
    freeDoubleArray(&array);  // a second free is harmless
}

struct ReductionCase {
    const char* name;
    std::vector<double> values;
    double maximum, minimum, minimumAbsNonZero, sum, sumOfAbsolute, sumOfSquares;
    int argMinimum;
};

TEST(DoubleArray, Reductions) {
    // Empty input gives -DBL_MAX, DBL_MAX and argMinimum -1; the smallest non-zero magnitude is 0
    // when every value is zero, and for {0, -2, 3} it is 2 because the zero is skipped.
    const ReductionCase cases[] = {
        {"Empty", {}, -DBL_MAX, DBL_MAX, 0, 0, 0, 0, -1},
        {"AllZero", {0, 0}, 0, 0, 0, 0, 0, 0, 0},
        {"Mixed", {0, -2, 3}, 3, -2, 2, 1, 5, 13, 1},
        {"FirstOfTiedMinima", {3, 1, 1}, 3, 1, 1, 5, 5, 11, 1},
        {"Negative", {-1, -2}, -1, -2, 1, -3, 3, 5, 1},
    };
    for (const ReductionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double* a = c.values.data();
        const int n = static_cast<int>(c.values.size());
        EXPECT_EQ(getMaximum(a, n), c.maximum);
        EXPECT_EQ(getMinimum(a, n), c.minimum);
        EXPECT_EQ(getMinimumAbsNonZero(a, n), c.minimumAbsNonZero);
        EXPECT_EQ(getSum(a, n), c.sum);
        EXPECT_EQ(getSumOfAbsolute(a, n), c.sumOfAbsolute);
        EXPECT_EQ(getSumOfSquares(a, n), c.sumOfSquares);
        EXPECT_EQ(getArgMinimum(a, n), c.argMinimum);
        double minimum = 0, maximum = 0;
        getMinMax(a, n, minimum, maximum);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
    }
}

TEST(DoubleArray, NormalizeByType) {
    double euclid[] = {3, 4};
    // Type 2 divides by the Euclidean norm (5 for {3, 4}) and type 1 by the sum of magnitudes (4
    // for {-1, 3}); each returns the norm.
    EXPECT_EQ(normalizeArray(euclid, 2, 2), 5);
    EXPECT_EQ(euclid[0], 0.6);
    EXPECT_EQ(euclid[1], 0.8);

    double manhattan[] = {-1, 3};
    EXPECT_EQ(normalizeArray(manhattan, 2, 1), 4);
    EXPECT_EQ(manhattan[0], -0.25);

    double other[] = {3, 4};
    // Any other type, or a zero norm, returns 0 and leaves the values untouched.
    EXPECT_EQ(normalizeArray(other, 2, 3), 0);
    EXPECT_EQ(other[0], 3);

    double zeros[] = {0, 0};
    EXPECT_EQ(normalizeArray(zeros, 2, 2), 0);
    EXPECT_EQ(zeros[0], 0);
}

TEST(DoubleArray, ReplaceBelow) {
    double a[] = {-1, 0.5, 2, 0.99};
    // Entries below 1, including 0.99, become 1, and 2 is kept.
    replaceBelow(a, 4, 1.0, 1.0);
    EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{1, 1, 2, 1}));
}
