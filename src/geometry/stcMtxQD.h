#pragma once
// stcMtxQD: the concrete matrix. It adds the masked products and the text tables to stcMtx.
//
// Products (bMultiply K.L, bMultiplyTransposedLeft K'.L, bMultiplyTransposedRight K.L',
// bMultiplyTransposedBoth K'.L'): the result is written into this matrix's existing full storage,
// which must be distinct from both operands and large enough; nothing is allocated. Masks: m1 the
// column mask of K, m2 the column mask of L, m3 the row mask of K, m4 the row mask of L; an entry 0
// leaves that row or column of that operand out as though it were zero, a null mask leaves nothing
// out. Every element is summed term by term in ascending inner index from 0, so results are
// reproducible to the bit. On success the size in use becomes the product's; on a size mismatch, or
// a result that is diagonal, too small or one of the operands, the product writes nothing, returns
// false and (unless the result is an operand) the size in use becomes 0 x 0 with the storage kept.
//
// Text tables (print, printTransposed, printMasked): an optional "name(RxC)" line, a header of
// column numbers, one line per row with its number, a tab and the values in "% 7.6e " form, then an
// optional trailer. useCapacity prints the whole allocation instead of the size in use.
#include <cstdio>

#include "geometry/stcMtx.h"

class stcMtxQD : public stcMtx {
  public:
    using stcMtx::stcMtx;
    stcMtxQD() = default;
    stcMtxQD(const stcMtxQD&) = default;
    stcMtxQD(stcMtxQD&&) noexcept = default;
    stcMtxQD& operator=(const stcMtxQD&) = default;
    stcMtxQD& operator=(stcMtxQD&&) noexcept = default;
    ~stcMtxQD() override = default;

    double* getColumnCopy(int j, double* out) const override { return stcMtx::getColumnCopy(j, out); }
    double* getRowCopy(int i, double* out) const override { return stcMtx::getRowCopy(i, out); }

    bool bMultiply(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2, const int* m3,
                   const int* m4) override;
    bool bMultiplyTransposedLeft(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                 const int* m3, const int* m4) override;
    bool bMultiplyTransposedRight(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                  const int* m3, const int* m4) override;
    bool bMultiplyTransposedBoth(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                 const int* m3, const int* m4) override;

    void print(std::FILE* file, const char* name, const char* trailer, bool useCapacity) const override;
    void printTransposed(std::FILE* file, const char* name, const char* trailer,
                         bool useCapacity) const override;
    // Rows whose row-mask entry is 0 and values whose column-mask entry is 0 are printed as zeros.
    void printMasked(std::FILE* file, const int* columnMask, const int* rowMask, const char* name,
                     const char* trailer, bool useCapacity) const override;

  private:
    template <bool TransposeK, bool TransposeL>
    bool multiply(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2, const int* m3,
                  const int* m4);
};
