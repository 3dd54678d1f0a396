/*
 * Allocates, frees, copies and zeroes null-terminated row arrays, handing each row to the
 * double-array helpers. The null terminator replaces a row count, so a failed allocation is undone
 * by the same walk that frees a finished array.
 */
#include "geometry/RowArray.h"

#include <new>

#include "geometry/DoubleArray.h"

double** allocateRowArray(int rows, int cols) {
    if (rows <= 0 || cols <= 0) return nullptr;
    // The extra slot and the value-initialisation leave every pointer null, so the array stays
    // terminated after each row written, even a partial one.
    double** rowArray = new (std::nothrow) double*[static_cast<std::size_t>(rows) + 1]();
    if (rowArray == nullptr) return nullptr;
    for (int i = 0; i < rows; ++i) {
        rowArray[i] = allocateDoubleArray(cols);
        if (rowArray[i] == nullptr) {
            freeRowArray(&rowArray);  // the rows so far end at the null just written
            return nullptr;
        }
    }
    return rowArray;
}

void freeRowArray(double*** rowArray) {
    if (rowArray == nullptr || *rowArray == nullptr) return;
    for (double** row = *rowArray; *row != nullptr; ++row) freeDoubleArray(row);
    delete[] * rowArray;
    *rowArray = nullptr;
}

void copyRowArray(double** destination, double* const* source, int n) {
    if (destination == nullptr || source == nullptr) return;
    // Only as many rows as the shorter array holds are copied.
    for (int i = 0; destination[i] != nullptr && source[i] != nullptr; ++i)
        copyDoubleArray(destination[i], source[i], n);
}

void zeroRowArray(double** rowArray, int n) {
    if (rowArray == nullptr) return;
    for (double** row = rowArray; *row != nullptr; ++row) zeroDoubleArray(*row, n);
}
