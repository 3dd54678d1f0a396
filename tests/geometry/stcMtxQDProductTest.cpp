/*
 * Tests of stcMtxQD's four masked products K·L, K'·L, K·L' and K'·L'. Each product writes into the
 * matrix it is called on and returns whether it accepted the operands. Each takes four optional
 * int masks, where a null mask or a nonzero entry keeps an index. referenceProduct fixes their
 * roles: m1 for K's stored columns, m2 for L's stored columns, m3 for K's stored rows and m4 for
 * L's stored rows. A small table checks hand-computed results, further tests cover diagonal
 * operands, refused products and leftover storage, and a randomized test compares every operand
 * form and mask combination with referenceProduct exactly.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MatrixTestSupport.h"
#include "geometry/stcMtxQD.h"

namespace {

// A trailing t marks a transposed operand. kProductNames is indexed by these values, so both must
// stay in the same order.
enum Product { kKL, kKtL, kKLt, kKtLt };
const char* const kProductNames[] = {"K.L", "K'.L", "K.L'", "K'.L'"};

// Routes a Product value to its member function, passing the masks in the same order.
bool multiply(stcMtxQD& result, Product product, const stcMtx& K, const stcMtx& L, const int* m1,
              const int* m2, const int* m3, const int* m4) {
    switch (product) {
        case kKL:
            return result.bMultiply(K, L, m1, m2, m3, m4);
        case kKtL:
            return result.bMultiplyTransposedLeft(K, L, m1, m2, m3, m4);
        case kKLt:
            return result.bMultiplyTransposedRight(K, L, m1, m2, m3, m4);
        case kKtLt:
            return result.bMultiplyTransposedBoth(K, L, m1, m2, m3, m4);
    }
    // Reached only for a value outside the enum.
    return false;
}

// The product by its definition: dense operands (a diagonal's zeros written out), transposed as
// asked, every term whose four mask entries allow it added in ascending inner index from 0.
Rows referenceProduct(Product product, const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                      const int* m3, const int* m4) {
    const bool tk = product == kKtL || product == kKtLt;
    const bool tl = product == kKLt || product == kKtLt;
    const Rows k = valuesOf(K), l = valuesOf(L);
    const auto on = [](const int* mask, int i) { return mask == nullptr || mask[i] != 0; };
    // These are the product's sizes after transposition: a transposed K contributes its columns as
    // rows, and inner is the dimension that the product sums over.
    const int rows = tk ? K.cols() : K.rows();
    const int inner = tk ? K.rows() : K.cols();
    const int cols = tl ? L.rows() : L.cols();
    Rows r(rows, std::vector<double>(cols, 0.0));
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            double sum = 0.0;
            for (int q = 0; q < inner; ++q) {
                // Indices of K and L as stored, so each mask stays with its own rows or columns.
                const int kRow = tk ? q : j, kCol = tk ? j : q;
                const int lRow = tl ? i : q, lCol = tl ? q : i;
                // For example, in K'·L with m1 = {1, 0}, K's stored column 1 is row 1 of K', so
                // that whole result row comes out zero.
                if (on(m3, kRow) && on(m1, kCol) && on(m4, lRow) && on(m2, lCol))
                    sum += k[kRow][kCol] * l[lRow][lCol];
            }
            r[j][i] = sum;
        }
    }
    return r;
}

}  // namespace

struct ProductCase {
    const char* name;
    Product product;
    std::vector<int> m1, m2, m3, m4;  // empty: no mask
    Rows expected;
};

TEST(stcMtxQDProduct, TwoByTwoTableForEveryProductAndMask) {
    // K·L is [1·5+2·7, 1·6+2·8; 3·5+4·7, 3·6+4·8] = [19, 22; 43, 50]. KColumns10 keeps only K's
    // column 0, giving [1; 3]·[5, 6] = [5, 6; 15, 18]. The trace joins each name with its product,
    // so the repeated names stay distinct.
    const stcMtxQD K = makeFull({{1, 2}, {3, 4}});
    const stcMtxQD L = makeFull({{5, 6}, {7, 8}});
    const std::vector<int> none, first = {1, 0}, second = {0, 1};
    const ProductCase cases[] = {
        {"Plain", kKL, none, none, none, none, {{19, 22}, {43, 50}}},
        {"Plain", kKtL, none, none, none, none, {{26, 30}, {38, 44}}},
        {"Plain", kKLt, none, none, none, none, {{17, 23}, {39, 53}}},
        {"Plain", kKtLt, none, none, none, none, {{23, 31}, {34, 46}}},
        {"KColumns10", kKL, first, none, none, none, {{5, 6}, {15, 18}}},
        {"KColumns10", kKtL, first, none, none, none, {{26, 30}, {0, 0}}},
        {"KColumns10", kKLt, first, none, none, none, {{5, 7}, {15, 21}}},
        {"KColumns10", kKtLt, first, none, none, none, {{23, 31}, {0, 0}}},
        {"KRows01", kKL, none, none, second, none, {{0, 0}, {43, 50}}},
        {"KRows01", kKtL, none, none, second, none, {{21, 24}, {28, 32}}},
        {"KRows01", kKLt, none, none, second, none, {{0, 0}, {39, 53}}},
        {"KRows01", kKtLt, none, none, second, none, {{18, 24}, {24, 32}}},
        {"LColumns01", kKL, none, second, none, none, {{0, 22}, {0, 50}}},
        {"LColumns01", kKtL, none, second, none, none, {{0, 30}, {0, 44}}},
        {"LColumns01", kKLt, none, second, none, none, {{12, 16}, {24, 32}}},
        {"LColumns01", kKtLt, none, second, none, none, {{18, 24}, {24, 32}}},
        {"LRows10", kKL, none, none, none, first, {{5, 6}, {15, 18}}},
        {"LRows10", kKtL, none, none, none, first, {{5, 6}, {10, 12}}},
        {"LRows10", kKLt, none, none, none, first, {{17, 0}, {39, 0}}},
        {"LRows10", kKtLt, none, none, none, first, {{23, 0}, {34, 0}}},
    };
    // Empty vectors become null pointers, meaning no mask.
    const auto mask = [](const std::vector<int>& m) { return m.empty() ? nullptr : m.data(); };
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + kProductNames[c.product]);
        // A fresh 2x2 result for each case, so no case sees another's output.
        stcMtxQD result(2, 2, false);
        EXPECT_TRUE(multiply(result, c.product, K, L, mask(c.m1), mask(c.m2), mask(c.m3), mask(c.m4)));
        EXPECT_EQ(valuesOf(result), c.expected);
    }
}

TEST(stcMtxQDProduct, DiagonalOperands) {
    const stcMtxQD D = makeDiagonal({2, 3});
    stcMtxQD result(2, 2, false);
    // The all-ones matrix is symmetric and D is diagonal, so transposing either operand changes
    // nothing. All four products therefore give D's rows scaled: [2, 2; 3, 3].
    for (Product product : {kKL, kKtL, kKLt, kKtLt}) {
        SCOPED_TRACE(kProductNames[product]);
        EXPECT_TRUE(
            multiply(result, product, D, makeFull({{1, 1}, {1, 1}}), nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(valuesOf(result), (Rows{{2, 2}, {3, 3}}));
        EXPECT_TRUE(multiply(result, product, D, makeDiagonal({4, 5}), nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(valuesOf(result), (Rows{{8, 0}, {0, 15}}));
    }
    // Either mask of a diagonal operand leaves its one index out.
    const int keepFirst[] = {1, 0};
    // keepFirst as the L-row mask drops index 1 of diag(4, 5), so 3·5 vanishes and only 2·4 = 8 is
    // left.
    EXPECT_TRUE(result.bMultiply(D, makeDiagonal({4, 5}), nullptr, nullptr, nullptr, keepFirst));
    EXPECT_EQ(valuesOf(result), (Rows{{8, 0}, {0, 0}}));
}

TEST(stcMtxQDProduct, RefusedProductsWriteNothing) {
    const stcMtxQD K = makeFull({{1, 2, 3}, {4, 5, 6}});
    const stcMtxQD L = makeFull({{1, 2}, {3, 4}});

    stcMtxQD result = makeFull({{9, 9}, {9, 9}});
    // The inner dimensions 3 and 2 differ. The result's size drops to 0x0, while its storage and
    // old values remain.
    EXPECT_FALSE(result.bMultiply(K, L, nullptr, nullptr, nullptr, nullptr));  // 2x3 times 2x2
    EXPECT_EQ(result.rows(), 0);
    EXPECT_EQ(result.cols(), 0);
    ASSERT_NE(result.getRows(), nullptr);  // storage kept
    EXPECT_EQ(result.capRows(), 2);
    EXPECT_EQ(result[1][1], 9);

    // A result too small for the product: refused before any element is written.
    stcMtxQD small = makeFull({{9, 9}});
    // The one-row result has no room for a 2x2 product.
    EXPECT_FALSE(small.bMultiply(L, L, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(small[0][0], 9);

    stcMtxQD diagonalResult = makeDiagonal({9, 9});
    // A diagonal result cannot hold a full product, so the call is refused and the result is left
    // untouched.
    EXPECT_FALSE(diagonalResult.bMultiply(L, L, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(diagonalResult.getDiagonal()[0], 9);

    stcMtxQD operand = makeFull({{1, 2}, {3, 4}});
    // The result may not also be an operand, and the refusal leaves the operand as it was.
    EXPECT_FALSE(operand.bMultiply(operand, L, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(valuesOf(operand), (Rows{{1, 2}, {3, 4}}));
}

TEST(stcMtxQDProduct, ResultAllocationOutsideTheProduct) {
    stcMtxQD result = makeFull({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    EXPECT_TRUE(
        result.bMultiply(makeFull({{1, 2}}), makeFull({{1, 0}, {0, 1}}), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(result.rows(), 1);
    EXPECT_EQ(result.cols(), 2);
    EXPECT_EQ(result.capRows(), 3);
    // Columns beyond the product stay; rows beyond it are cleared over the product's columns.
    EXPECT_EQ(result.getRows()[0][2], 9);
    EXPECT_EQ(result.getRows()[1][0], 0);
    EXPECT_EQ(result.getRows()[2][1], 0);
    EXPECT_EQ(result.getRows()[2][2], 9);
}

// Every kernel (four full-full, two full-diagonal, two diagonal-full, one diagonal-diagonal, reached
// through the four products) with all sixteen mask combinations, against the definition. The sums
// are built in the same order, so the comparison is exact.
TEST(stcMtxQDProduct, AllKernelsAndMaskCombinationsMatchTheDefinition) {
    // A fixed seed keeps every trial reproducible.
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::uniform_int_distribution<int> size(1, 9);
    std::bernoulli_distribution excluded(0.3);
    const auto randomFull = [&](int rows, int cols) {
        Rows values(rows, std::vector<double>(cols));
        for (auto& row : values)
            for (double& x : row) x = value(generator);
        return makeFull(values);
    };
    const auto randomDiagonal = [&](int n) {
        std::vector<double> values(n);
        for (double& x : values) x = value(generator);
        return makeDiagonal(values);
    };
    const auto randomMask = [&](int n) {
        std::vector<int> mask(n);
        // Kept entries take values from 1 to 5, which checks that any nonzero entry keeps an
        // index, not just 1.
        for (int& entry : mask) entry = excluded(generator) ? 0 : static_cast<int>(generator() % 5) + 1;
        return mask;
    };

    for (int trial = 0; trial < 6; ++trial) {
        for (int forms = 0; forms < 4; ++forms) {
            const bool kDiagonal = (forms & 1) != 0, lDiagonal = (forms & 2) != 0;
            for (Product product : {kKL, kKtL, kKLt, kKtLt}) {
                const bool tk = product == kKtL || product == kKtLt;
                const bool tl = product == kKLt || product == kKtLt;
                // Sizes chosen so that the inner dimensions agree after the transpositions.
                const int inner = size(generator), outerK = size(generator), outerL = size(generator);
                const stcMtxQD K = kDiagonal ? randomDiagonal(inner)
                                             : (tk ? randomFull(inner, outerK) : randomFull(outerK, inner));
                const stcMtxQD L = lDiagonal ? randomDiagonal(inner)
                                             : (tl ? randomFull(outerL, inner) : randomFull(inner, outerL));
                const std::vector<int> m1 = randomMask(K.cols()), m2 = randomMask(L.cols());
                const std::vector<int> m3 = randomMask(K.rows()), m4 = randomMask(L.rows());
                // Each bit of present switches one mask on: bit 0 for m1, bit 1 for m2, bit 2 for
                // m3 and bit 3 for m4.
                for (int present = 0; present < 16; ++present) {
                    SCOPED_TRACE(testing::Message()
                                 << "trial " << trial << " K " << (kDiagonal ? "diagonal" : "full") << " L "
                                 << (lDiagonal ? "diagonal" : "full") << " " << kProductNames[product]
                                 << " masks " << present);
                    const int* p1 = (present & 1) ? m1.data() : nullptr;
                    const int* p2 = (present & 2) ? m2.data() : nullptr;
                    const int* p3 = (present & 4) ? m3.data() : nullptr;
                    const int* p4 = (present & 8) ? m4.data() : nullptr;
                    // A capacity of 10 covers any size up to 9 that the generator can produce.
                    stcMtxQD result(10, 10, false);
                    ASSERT_TRUE(multiply(result, product, K, L, p1, p2, p3, p4));
                    EXPECT_EQ(valuesOf(result), referenceProduct(product, K, L, p1, p2, p3, p4));
                }
            }
        }
    }
}
