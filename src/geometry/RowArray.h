#pragma once
// Row arrays: the storage of full matrices. A row array is rows + 1 pointers, each of the first rows
// pointing to its own block of doubles, then a null terminator; the helpers walk up to that
// terminator, so they need no row count.

// rows + 1 pointers to cols zeroed doubles each, null-terminated; null for a size below 1 or when
// any allocation fails (nothing is left allocated then).
double** allocateRowArray(int rows, int cols);
// Frees every row and the pointer array, then sets the pointer null; nothing when it is null.
void freeRowArray(double*** rowArray);
// Copies n doubles per row, stopping at the first null pointer of either array.
void copyRowArray(double** destination, double* const* source, int n);
// Zeroes n doubles of every row.
void zeroRowArray(double** rowArray, int n);
