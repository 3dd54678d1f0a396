/*
 * Keeps a matrix in one of two forms, a row array or a diagonal array, described by owns_,
 * isDiagonal_, the size in use and the capacity; clear, allocate and the two conversions keep
 * these fields consistent. The size in use may be smaller than the capacity, so resize can shrink
 * and regrow without reallocating, and values beyond the size survive. Operations that work on
 * full storage call toFull first, and failures are reported by false or null rather than by
 * exceptions.
 */
#include "geometry/stcMtx.h"

#include <cfloat>
#include <utility>

#include "geometry/DoubleArray.h"
#include "geometry/RowArray.h"

stcMtx::stcMtx(int rows, int cols, double* const* sourceRows) {
    // isDiagonal_ starts at 0, so allocate makes full storage whose capacity equals the size.
    if (allocate(rows, cols, rows, cols)) copyRowArray(rowArray_, sourceRows, cols);
}

stcMtx::stcMtx(int rows, int cols, bool diagonal) {
    create(rows, cols, diagonal);
}

// isDiagonal_ is set first so allocate builds the same form; other's capacity is allocated and the
// copy spans capCols_ columns, so values beyond the columns in use come along.
stcMtx::stcMtx(const stcMtx& other) {
    isDiagonal_ = other.isDiagonal_;
    if (other.diagonal_ == nullptr && other.rowArray_ == nullptr) return;
    if (!allocate(other.rows_, other.cols_, other.capRows_, other.capCols_)) return;
    if (isDiagonal_ != 0)
        copyDoubleArray(diagonal_, other.diagonal_, capCols_);
    else
        copyRowArray(rowArray_, other.rowArray_, capCols_);
}

// This object starts empty, so the swap leaves other empty.
stcMtx::stcMtx(stcMtx&& other) noexcept {
    swap(other);
}

stcMtx& stcMtx::operator=(const stcMtx& other) {
    copyValues(other);
    return *this;
}

stcMtx& stcMtx::operator=(stcMtx&& other) noexcept {
    if (this != &other) {
        // Clearing first means other receives an empty matrix rather than this one's old storage.
        clear();
        swap(other);
    }
    return *this;
}

stcMtx::~stcMtx() {
    clear();
}

void stcMtx::swap(stcMtx& other) noexcept {
    std::swap(owns_, other.owns_);
    std::swap(isDiagonal_, other.isDiagonal_);
    std::swap(capRows_, other.capRows_);
    std::swap(capCols_, other.capCols_);
    std::swap(rows_, other.rows_);
    std::swap(cols_, other.cols_);
    std::swap(rowArray_, other.rowArray_);
    std::swap(diagonal_, other.diagonal_);
}

void stcMtx::clear() {
    // Storage that is not owned is only forgotten, never freed.
    if (owns_ != 0) {
        freeRowArray(&rowArray_);
        freeDoubleArray(&diagonal_);
    }
    owns_ = 0;
    isDiagonal_ = 0;
    capRows_ = capCols_ = rows_ = cols_ = 0;
    rowArray_ = nullptr;
    diagonal_ = nullptr;
}

bool stcMtx::allocate(int rows, int cols, int capRows, int capCols) {
    if (rows < 1 || cols < 1 || capRows < 1 || capCols < 1) return false;
    const bool diagonal = isDiagonal_ != 0;
    // A size in use above its capacity would send every later loop past the allocation.
    if (cols > capCols || (!diagonal && rows > capRows)) return false;
    // clear resets the form flag, hence the value saved above and restored on the next line.
    clear();
    isDiagonal_ = diagonal ? 1 : 0;
    if (diagonal) {
        diagonal_ = allocateDoubleArray(capCols);
        if (diagonal_ == nullptr) {
            clear();
            return false;
        }
        // A diagonal ignores rows and capRows: allocate(3, 5, 3, 5) gives a 5 x 5 diagonal with
        // room for 5.
        rows_ = cols_ = cols;
        capRows_ = capCols_ = capCols;
    } else {
        rowArray_ = allocateRowArray(capRows, capCols);
        if (rowArray_ == nullptr) {
            clear();
            return false;
        }
        rows_ = rows;
        cols_ = cols;
        capRows_ = capRows;
        capCols_ = capCols;
    }
    owns_ = 1;
    return true;
}

bool stcMtx::create(int rows, int cols, bool diagonal) {
    // allocate reads the form from isDiagonal_, so clearing and then setting it selects the new
    // form; after a failure the second clear also resets the flag, leaving a plain empty matrix.
    clear();
    isDiagonal_ = diagonal ? 1 : 0;
    if (allocate(rows, cols, rows, cols)) return true;
    clear();
    return false;
}

bool stcMtx::setData(int rows, int cols, double* const* sourceRows) {
    // Copy before freeing the old storage: the source may be this matrix's own rows.
    double** rowArray = allocateRowArray(rows, cols);
    if (rowArray != nullptr) copyRowArray(rowArray, sourceRows, cols);
    clear();
    if (rowArray == nullptr) return false;
    rowArray_ = rowArray;
    rows_ = capRows_ = rows;
    cols_ = capCols_ = cols;
    owns_ = 1;
    return true;
}

bool stcMtx::resize(int rows, int cols, bool fill, double value) {
    bool result = false;
    // Outside the capacity, or negative, the matrix is re-created full, losing its values;
    // create's storage is zeroed, so a fill with 0 has nothing more to do.
    if (rows < 0 || cols < 0 || rows > capRows_ || cols > capCols_) {
        result = create(rows, cols, false);
        if (!fill || value == 0.0) return result;
    } else if ((rowArray_ != nullptr || diagonal_ != nullptr) && rows > 0 && cols > 0) {
        // A diagonal stays diagonal for a square size, e.g. 5 x 5 to 3 x 3; 3 x 4 needs toFull,
        // and its failure refuses the size.
        result = isDiagonal_ == 0 || rows == cols || toFull();
        if (result) {
            rows_ = rows;
            cols_ = cols;
        }
    }
    // A refused size leaves the values alone.
    if (result && fill) {
        // A non-zero value goes through fill, which converts a diagonal to full; zero clears over
        // capCols_, reaching the whole allocation.
        if (value != 0.0) {
            this->fill(value);
        } else if (isDiagonal_ != 0) {
            zeroDoubleArray(diagonal_, capCols_);
        } else {
            zeroRowArray(rowArray_, capCols_);
        }
    }
    return result;
}

bool stcMtx::toDiagonal() {
    // Only a square full matrix converts; the values off the diagonal are dropped.
    if (isDiagonal_ != 0 || rowArray_ == nullptr || rows_ != cols_) return false;
    double* diagonal = allocateDoubleArray(capCols_);
    if (diagonal == nullptr) return false;
    for (int i = 0; i < cols_; ++i) diagonal[i] = rowArray_[i][i];
    if (owns_ != 0) freeRowArray(&rowArray_);
    rowArray_ = nullptr;
    diagonal_ = diagonal;
    // A diagonal uses only the column capacity, so the row capacity is made to match it.
    capRows_ = capCols_;
    owns_ = 1;
    isDiagonal_ = 1;
    return true;
}

bool stcMtx::toFull() {
    if (isDiagonal_ == 0 || diagonal_ == nullptr) return false;
    // Only the diagonal is written into the new rows; the rest is as allocateRowArray leaves it.
    double** rowArray = allocateRowArray(capRows_, capCols_);
    if (rowArray == nullptr) return false;
    for (int i = 0; i < cols_; ++i) rowArray[i][i] = diagonal_[i];
    if (owns_ != 0) freeDoubleArray(&diagonal_);
    diagonal_ = nullptr;
    rowArray_ = rowArray;
    owns_ = 1;
    isDiagonal_ = 0;
    return true;
}

double* stcMtx::getRow(int i) const {
    if (isDiagonal_ != 0) return diagonal_;
    if (rowArray_ == nullptr) return nullptr;
    return rowArray_[i];
}

double stcMtx::getValue(int i, int j) const {
    if (isDiagonal_ != 0) return i == j ? diagonal_[i] : 0.0;
    return rowArray_[i][j];
}

double* stcMtx::getRowCopy(int i, double* out) const {
    if (i < 0 || i >= rows_ || (rowArray_ == nullptr && diagonal_ == nullptr)) return nullptr;
    double* row = out != nullptr ? out : allocateDoubleArray(cols_);
    if (row == nullptr) return nullptr;
    for (int j = 0; j < cols_; ++j) row[j] = getValue(i, j);
    return row;
}

double* stcMtx::getColumnCopy(int j, double* out) const {
    if (j < 0 || j >= cols_ || (rowArray_ == nullptr && diagonal_ == nullptr)) return nullptr;
    double* column = out != nullptr ? out : allocateDoubleArray(rows_);
    if (column == nullptr) return nullptr;
    for (int i = 0; i < rows_; ++i) column[i] = getValue(i, j);
    return column;
}

bool stcMtx::copyValues(const stcMtx& other) {
    if (&other == this) return true;
    if (other.rows_ > capRows_ || other.cols_ > capCols_) return false;
    // One conversion at most (it keeps the capacity that was just tested, and changes nothing when it
    // fails): a full matrix that is not square cannot take a diagonal one.
    if (isDiagonal_ != other.isDiagonal_ && !(other.isDiagonal_ != 0 ? toDiagonal() : toFull())) return false;
    // The whole diagonal is cleared first, so entries beyond other's size end up zero.
    if (isDiagonal_ != 0) {
        zeroDoubleArray(diagonal_, capCols_);
        rows_ = other.rows_;
        cols_ = other.cols_;
        copyDoubleArray(diagonal_, other.diagonal_, cols_);
    } else {
        rows_ = other.rows_;
        cols_ = other.cols_;
        copyRowArray(rowArray_, other.rowArray_, other.cols_);
    }
    return true;
}

// Three cases: both diagonal stays diagonal; a diagonal this is made full against a full other; a
// full this with a diagonal other changes only its main diagonal, e.g. [[1,2],[3,4]] plus diagonal
// (10,20) gives [[11,2],[3,24]].
template <typename Operation>
bool stcMtx::combine(const stcMtx& other, Operation operation) {
    const bool hasStorage = rowArray_ != nullptr || diagonal_ != nullptr;
    const bool otherHasStorage = other.rowArray_ != nullptr || other.diagonal_ != nullptr;
    if (!hasStorage || !otherHasStorage || rows_ != other.rows_ || cols_ != other.cols_) return false;
    if (isDiagonal_ != 0 && other.isDiagonal_ == 0 && !toFull()) return false;
    if (isDiagonal_ != 0) {
        for (int i = 0; i < cols_; ++i) diagonal_[i] = operation(diagonal_[i], other.diagonal_[i]);
    } else if (other.isDiagonal_ != 0) {
        for (int i = 0; i < cols_; ++i) rowArray_[i][i] = operation(rowArray_[i][i], other.diagonal_[i]);
    } else {
        for (int j = 0; j < cols_; ++j)
            for (int i = 0; i < rows_; ++i)
                rowArray_[i][j] = operation(rowArray_[i][j], other.rowArray_[i][j]);
    }
    return true;
}

bool stcMtx::add(const stcMtx& other) {
    return combine(other, [](double a, double b) { return a + b; });
}

bool stcMtx::subtract(const stcMtx& other) {
    return combine(other, [](double a, double b) { return a - b; });
}

stcMtx& stcMtx::operator+=(const stcMtx& other) {
    // add's result is not passed on; on a mismatch the matrix comes back unchanged.
    add(other);
    return *this;
}

stcMtx& stcMtx::operator-=(const stcMtx& other) {
    subtract(other);
    return *this;
}

bool stcMtx::fill(double value) {
    if (isDiagonal_ != 0 && !toFull()) return false;
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < cols_; ++j) rowArray_[i][j] = value;
    return true;
}

void stcMtx::zeroMasked(const int* columnMask, const int* rowMask) {
    // A diagonal element is both row i and column i, so a 0 in either mask clears it.
    if (isDiagonal_ != 0) {
        if (diagonal_ == nullptr) return;
        if (columnMask == nullptr && rowMask == nullptr) {
            zeroDoubleArray(diagonal_, capCols_);
            return;
        }
        for (int i = 0; columnMask != nullptr && i < cols_; ++i)
            if (columnMask[i] == 0) diagonal_[i] = 0.0;
        for (int i = 0; rowMask != nullptr && i < cols_; ++i)
            if (rowMask[i] == 0) diagonal_[i] = 0.0;
        return;
    }
    if (rowArray_ == nullptr) return;
    if (columnMask == nullptr && rowMask == nullptr) {
        zeroRowArray(rowArray_, capCols_);
        return;
    }
    // Columns are cleared over the rows in use, and rows over the columns in use.
    for (int j = 0; columnMask != nullptr && j < cols_; ++j)
        if (columnMask[j] == 0)
            for (int i = 0; i < rows_; ++i) rowArray_[i][j] = 0.0;
    for (int i = 0; rowMask != nullptr && i < rows_; ++i)
        if (rowMask[i] == 0) zeroDoubleArray(rowArray_[i], cols_);
}

void stcMtx::replaceBelow(double threshold, double value) {
    if (isDiagonal_ != 0 && !toFull()) return;
    // ::replaceBelow handles one row of cols_ values at a time.
    for (int i = 0; i < rows_; ++i) ::replaceBelow(rowArray_[i], cols_, threshold, value);
}

double stcMtx::getMaximum() const {
    if (isDiagonal_ != 0) return ::getMaximum(diagonal_, cols_);
    // With no rows in use the result stays -DBL_MAX.
    double maximum = -DBL_MAX;
    for (int i = 0; i < rows_; ++i) {
        const double rowMaximum = ::getMaximum(rowArray_[i], cols_);
        if (rowMaximum > maximum) maximum = rowMaximum;
    }
    return maximum;
}

double stcMtx::getMinimumNonZero() const {
    // Zeros are skipped and the smallest signed value wins: 0, 3 and -2 give -2; all zeros, or no
    // elements, give 0.
    double minimum = 0.0;
    bool found = false;
    const auto consider = [&](double x) {
        if (x != 0.0 && (!found || x < minimum)) {
            minimum = x;
            found = true;
        }
    };
    if (isDiagonal_ != 0) {
        for (int i = 0; i < cols_; ++i) consider(diagonal_[i]);
    } else {
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < cols_; ++j) consider(rowArray_[i][j]);
    }
    return minimum;
}

void stcMtx::getMinMax(double& minimum, double& maximum) const {
    if (isDiagonal_ != 0) {
        ::getMinMax(diagonal_, cols_, minimum, maximum);
        return;
    }
    // Without rows in use both bounds keep these start values, the minimum above the maximum.
    minimum = DBL_MAX;
    maximum = -DBL_MAX;
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < cols_; ++j) {
            const double x = rowArray_[i][j];
            if (x < minimum) minimum = x;
            if (x > maximum) maximum = x;
        }
    }
}

double stcMtx::getSum(int row, int col) const {
    // Negative indices pass this test and select the sum over all rows or all columns.
    if (row >= rows_ || col >= cols_) return 0.0;
    if (isDiagonal_ != 0) {
        if (row >= 0 && col >= 0) return row == col ? diagonal_[row] : 0.0;
        // A diagonal's row or column sum is its one diagonal element: row 1 of diagonal (4, 7, 9)
        // sums to 7.
        if (row >= 0) return diagonal_[row];
        if (col >= 0) return diagonal_[col];
        return ::getSum(diagonal_, cols_);
    }
    if (row >= 0 && col >= 0) return rowArray_[row][col];
    if (row >= 0) return ::getSum(rowArray_[row], cols_);
    double sum = 0.0;
    if (col >= 0) {
        for (int i = 0; i < rows_; ++i) sum += rowArray_[i][col];
    } else {
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < cols_; ++j) sum += rowArray_[i][j];
    }
    return sum;
}
