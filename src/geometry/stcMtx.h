#pragma once
// stcMtx: the matrix of doubles behind every two-dimensional result (energy, exit and bright-field
// maps, per-region tables, voxel projections, the views' display matrices). It stores full rows
// (a null-terminated row array, see RowArray.h) or, for a square diagonal matrix, one array of the
// diagonal. The products and the text printers are the virtual operations that stcMtxQD supplies.
//
// Nothing here throws: a bad size, a size mismatch or a failed allocation gives a false or null
// result. Element access is unchecked. A copy-constructed matrix is a deep copy; assignment copies
// the values into the existing storage (see copyValues) and leaves the target unchanged when they do
// not fit.
#include <cstdint>
#include <cstdio>

class stcMtx {
  public:
    stcMtx() = default;
    // Full rows x cols, values copied from a null-terminated source row array (cols per row).
    stcMtx(int rows, int cols, double* const* sourceRows);
    // Zeroed storage of the given form; a diagonal matrix is cols x cols.
    stcMtx(int rows, int cols, bool diagonal);
    stcMtx(const stcMtx& other);
    stcMtx(stcMtx&& other) noexcept;
    stcMtx& operator=(const stcMtx& other);
    stcMtx& operator=(stcMtx&& other) noexcept;
    virtual ~stcMtx();

    // Slot 0 and 1: row i (cols values) or column j (rows values) copied into out, or into a new
    // array (allocateDoubleArray; the caller frees it) when out is null. Null for an index outside
    // the matrix or a failed allocation. A diagonal matrix gives its row or column with the zeros.
    virtual double* getColumnCopy(int j, double* out) const;
    virtual double* getRowCopy(int i, double* out) const;

    // Slots 2 to 5: the masked products K.L, K'.L, K.L' and K'.L' written into this matrix (see
    // stcMtxQD). Masks: m1 the column mask of K, m2 of L; m3 the row mask of K, m4 of L.
    virtual bool bMultiply(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2, const int* m3,
                           const int* m4) = 0;
    virtual bool bMultiplyTransposedLeft(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                         const int* m3, const int* m4) = 0;
    virtual bool bMultiplyTransposedRight(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                          const int* m3, const int* m4) = 0;
    virtual bool bMultiplyTransposedBoth(const stcMtx& K, const stcMtx& L, const int* m1, const int* m2,
                                         const int* m3, const int* m4) = 0;

    // Slots 6 to 8: text tables (see stcMtxQD).
    virtual void print(std::FILE* file, const char* name, const char* trailer, bool useCapacity) const = 0;
    virtual void printTransposed(std::FILE* file, const char* name, const char* trailer,
                                 bool useCapacity) const = 0;
    virtual void printMasked(std::FILE* file, const int* columnMask, const int* rowMask, const char* name,
                             const char* trailer, bool useCapacity) const = 0;

    // Sizing. allocate keeps the storage form and makes rows x cols in use of capRows x capCols
    // (a diagonal uses only cols and capCols); false and nothing changed for a size below 1 or a size
    // above its capacity, false and empty when the allocation fails.
    bool allocate(int rows, int cols, int capRows, int capCols);
    bool create(int rows, int cols, bool diagonal);
    // Full rows x cols from a null-terminated source row array; the source may be this matrix's own.
    bool setData(int rows, int cols, double* const* sourceRows);
    // Within the capacity the size changes and the values stay (a diagonal matrix given two different
    // sizes becomes full); beyond it the matrix is re-created full and zeroed. With fill set, a
    // non-zero value fills the elements in use and a zero value clears the whole allocation.
    bool resize(int rows, int cols, bool fill = false, double value = 0.0);
    bool toDiagonal();
    bool toFull();
    void clear();

    bool isAllocated() const { return owns_ != 0; }
    bool isDiagonal() const { return isDiagonal_ != 0; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int capRows() const { return capRows_; }
    int capCols() const { return capCols_; }

    // Diagonal storage: the diagonal whatever i; full storage: row i (unchecked); null without storage.
    double* getRow(int i) const;
    double** getRows() const { return rowArray_; }
    double* getDiagonal() const { return diagonal_; }
    // Row i of full storage, unchecked: m[i][j].
    double* operator[](int i) const { return rowArray_[i]; }
    // Element (i, j) in either form, unchecked.
    double getValue(int i, int j) const;

    // False, and nothing changed, when other does not fit the capacity or the storage form cannot be
    // converted to other's. Rows of the allocation beyond other's rows are copied too, as far as
    // both row arrays reach.
    bool copyValues(const stcMtx& other);
    // False, and nothing changed, unless both have storage and the same size.
    bool add(const stcMtx& other);
    bool subtract(const stcMtx& other);
    stcMtx& operator+=(const stcMtx& other);
    stcMtx& operator-=(const stcMtx& other);
    // Every element in use := value; a diagonal matrix becomes full first (false if it cannot).
    bool fill(double value);
    // Clears the rows and columns whose mask entry is 0; with both masks null, the whole allocation.
    void zeroMasked(const int* columnMask, const int* rowMask);
    // Every element in use below threshold := value; a diagonal matrix becomes full first, since its
    // zeros off the diagonal may be below the threshold too.
    void replaceBelow(double threshold, double value);

    // A diagonal matrix's reductions look at the diagonal only.
    double getMaximum() const;
    double getMinimumNonZero() const;
    void getMinMax(double& minimum, double& maximum) const;
    // Sum over one element, a row, a column (a negative index stands for all) or the whole matrix;
    // 0 for an index beyond the size.
    double getSum(int row, int col) const;

    void swap(stcMtx& other) noexcept;

  protected:
    // For the products, which write into the storage they find and only set the size in use.
    void setSizeInUse(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
    }

  private:
    template <typename Operation>
    bool combine(const stcMtx& other, Operation operation);

    std::uint8_t owns_ = 0;
    std::uint8_t isDiagonal_ = 0;
    std::int32_t capRows_ = 0;
    std::int32_t capCols_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t cols_ = 0;
    double** rowArray_ = nullptr;
    double* diagonal_ = nullptr;
};
