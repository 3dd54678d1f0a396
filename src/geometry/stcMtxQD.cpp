#include "geometry/stcMtxQD.h"

#include <cstddef>

#include "geometry/DoubleArray.h"

// Nine product kernels, named by the forms of K and L: M full, T full and transposed, D diagonal
// (its own transpose). Each body is written once; the presence of each of the four masks is a
// template flag, so the sixteen variants of a kernel are instantiated from that body and an absent
// mask costs no test in the loops.
namespace {

struct Masks {
    const int* kColumns;  // m1
    const int* lColumns;  // m2
    const int* kRows;     // m3
    const int* lRows;     // m4
};

template <bool Present>
inline bool keep(const int* mask, int index) {
    if constexpr (Present) {
        return mask[index] != 0;
    } else {
        (void)mask;
        (void)index;
        return true;
    }
}

// Flag order: K columns, L columns, K rows, L rows.
template <bool KC, bool LC, bool KR, bool LR>
struct MaskFlags {
    static constexpr bool kColumns = KC, lColumns = LC, kRows = KR, lRows = LR;
};

// Turns the null or non-null masks into compile-time flags, one at a time, and runs the kernel.
template <typename Kernel, bool... Present>
bool runWithMasks(const Kernel& kernel, const Masks& masks) {
    if constexpr (sizeof...(Present) == 4) {
        return kernel.template run<MaskFlags<Present...>>(masks);
    } else {
        const int* const order[4] = {masks.kColumns, masks.lColumns, masks.kRows, masks.lRows};
        if (order[sizeof...(Present)] != nullptr)
            return runWithMasks<Kernel, Present..., true>(kernel, masks);
        return runWithMasks<Kernel, Present..., false>(kernel, masks);
    }
}

// Full K times full L, each read as stored or transposed (bMmulM, bTmulM, bMmulT, bTmulT).
template <bool TransposeK, bool TransposeL>
struct FullTimesFull {
    double* const* k;
    double* const* l;
    double* const* r;
    int resultRows, inner, resultCols;

    template <typename F>
    bool run(const Masks& m) const {
        // A mask stays with its operand's own rows or columns whatever the transposition.
        constexpr bool gateRows = TransposeK ? F::kColumns : F::kRows;
        constexpr bool gateCols = TransposeL ? F::lRows : F::lColumns;
        constexpr bool gateInnerK = TransposeK ? F::kRows : F::kColumns;
        constexpr bool gateInnerL = TransposeL ? F::lColumns : F::lRows;
        const int* rowMask = TransposeK ? m.kColumns : m.kRows;
        const int* colMask = TransposeL ? m.lRows : m.lColumns;
        const int* innerKMask = TransposeK ? m.kRows : m.kColumns;
        const int* innerLMask = TransposeL ? m.lColumns : m.lRows;

        for (int i = 0; i < resultCols; ++i) {
            if (!keep<gateCols>(colMask, i)) continue;
            for (int j = 0; j < resultRows; ++j) {
                if (!keep<gateRows>(rowMask, j)) continue;
                const auto term = [&](int q, double& sum) {
                    if (keep<gateInnerK>(innerKMask, q) && keep<gateInnerL>(innerLMask, q)) {
                        const double a = TransposeK ? k[q][j] : k[j][q];
                        const double b = TransposeL ? l[i][q] : l[q][i];
                        sum += a * b;
                    }
                };
                // Unrolled by four; the terms are still added one by one in ascending order.
                double sum = 0.0;
                int q = 0;
                for (; q + 4 <= inner; q += 4) {
                    term(q, sum);
                    term(q + 1, sum);
                    term(q + 2, sum);
                    term(q + 3, sum);
                }
                for (; q < inner; ++q) term(q, sum);
                r[j][i] = sum;
            }
        }
        return true;
    }
};

// Full K (as stored or transposed) times diagonal L (bMmulD, bTmulD): element (j, i) is
// K(j, i) L[i], L's one index i gated by both of its masks.
template <bool TransposeK>
struct FullTimesDiagonal {
    double* const* k;
    const double* l;
    double* const* r;
    int resultRows, resultCols;

    template <typename F>
    bool run(const Masks& m) const {
        constexpr bool gateRows = TransposeK ? F::kColumns : F::kRows;
        constexpr bool gateInnerK = TransposeK ? F::kRows : F::kColumns;
        const int* rowMask = TransposeK ? m.kColumns : m.kRows;
        const int* innerKMask = TransposeK ? m.kRows : m.kColumns;
        for (int i = 0; i < resultCols; ++i) {
            if (!keep<F::lColumns>(m.lColumns, i) || !keep<F::lRows>(m.lRows, i) ||
                !keep<gateInnerK>(innerKMask, i))
                continue;
            for (int j = 0; j < resultRows; ++j) {
                if (!keep<gateRows>(rowMask, j)) continue;
                r[j][i] = (TransposeK ? k[i][j] : k[j][i]) * l[i];
            }
        }
        return true;
    }
};

// Diagonal K times full L (as stored or transposed) (bDmulM, bDmulT): element (j, i) is
// K[j] L(j, i), K's one index j gated by both of its masks.
template <bool TransposeL>
struct DiagonalTimesFull {
    const double* k;
    double* const* l;
    double* const* r;
    int resultRows, resultCols;

    template <typename F>
    bool run(const Masks& m) const {
        constexpr bool gateCols = TransposeL ? F::lRows : F::lColumns;
        constexpr bool gateInnerL = TransposeL ? F::lColumns : F::lRows;
        const int* colMask = TransposeL ? m.lRows : m.lColumns;
        const int* innerLMask = TransposeL ? m.lColumns : m.lRows;
        for (int i = 0; i < resultCols; ++i) {
            if (!keep<gateCols>(colMask, i)) continue;
            for (int j = 0; j < resultRows; ++j) {
                if (!keep<F::kColumns>(m.kColumns, j) || !keep<F::kRows>(m.kRows, j) ||
                    !keep<gateInnerL>(innerLMask, j))
                    continue;
                r[j][i] = k[j] * (TransposeL ? l[i][j] : l[j][i]);
            }
        }
        return true;
    }
};

// Diagonal times diagonal (bDmulD): the main diagonal only.
struct DiagonalTimesDiagonal {
    const double* k;
    const double* l;
    double* const* r;
    int size;

    template <typename F>
    bool run(const Masks& m) const {
        for (int i = 0; i < size; ++i) {
            if (keep<F::kColumns>(m.kColumns, i) && keep<F::lColumns>(m.lColumns, i) &&
                keep<F::kRows>(m.kRows, i) && keep<F::lRows>(m.lRows, i))
                r[i][i] = k[i] * l[i];
        }
        return true;
    }
};

}  // namespace

template <bool TransposeK, bool TransposeL>
bool stcMtxQD::multiply(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2, const int* m3,
                        const int* m4) {
    // Reading an operand while writing it would give garbage.
    if (&K == this || &L == this) return false;

    // A diagonal operand is its own transpose.
    const bool kDiagonal = K.isDiagonal();
    const bool lDiagonal = L.isDiagonal();
    const bool readKTransposed = TransposeK && !kDiagonal;
    const bool readLTransposed = TransposeL && !lDiagonal;
    const int resultRows = readKTransposed ? K.cols() : K.rows();
    const int innerK = readKTransposed ? K.rows() : K.cols();
    const int innerL = readLTransposed ? L.cols() : L.rows();
    const int resultCols = readLTransposed ? L.rows() : L.cols();

    double** r = getRows();
    const bool fits = !isDiagonal() && r != nullptr && resultRows <= capRows() && resultCols <= capCols();
    if (innerK != innerL || !fits) {
        setSizeInUse(0, 0);
        return false;
    }

    // Every allocated row, also those beyond the product's, is cleared over the product's columns.
    for (double** row = r; *row != nullptr; ++row) zeroDoubleArray(*row, resultCols);

    const Masks masks{m1, m2, m3, m4};
    bool ok = false;
    if (!kDiagonal && !lDiagonal) {
        const FullTimesFull<TransposeK, TransposeL> kernel{K.getRows(), L.getRows(), r,
                                                           resultRows,  innerK,      resultCols};
        ok = runWithMasks(kernel, masks);
    } else if (!kDiagonal) {
        const FullTimesDiagonal<TransposeK> kernel{K.getRows(), L.getDiagonal(), r, resultRows, resultCols};
        ok = runWithMasks(kernel, masks);
    } else if (!lDiagonal) {
        const DiagonalTimesFull<TransposeL> kernel{K.getDiagonal(), L.getRows(), r, resultRows, resultCols};
        ok = runWithMasks(kernel, masks);
    } else {
        const DiagonalTimesDiagonal kernel{K.getDiagonal(), L.getDiagonal(), r, resultRows};
        ok = runWithMasks(kernel, masks);
    }
    setSizeInUse(ok ? resultRows : 0, ok ? resultCols : 0);
    return ok;
}

bool stcMtxQD::bMultiply(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2, const int* m3,
                         const int* m4) {
    return multiply<false, false>(K, L, m1, m2, m3, m4);
}

bool stcMtxQD::bMultiplyTransposedLeft(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                       const int* m3, const int* m4) {
    return multiply<true, false>(K, L, m1, m2, m3, m4);
}

bool stcMtxQD::bMultiplyTransposedRight(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                        const int* m3, const int* m4) {
    return multiply<false, true>(K, L, m1, m2, m3, m4);
}

bool stcMtxQD::bMultiplyTransposedBoth(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                       const int* m3, const int* m4) {
    return multiply<true, true>(K, L, m1, m2, m3, m4);
}
