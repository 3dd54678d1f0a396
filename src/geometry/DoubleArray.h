#pragma once
// Free functions on plain arrays of doubles, shared by stcVec, the matrices and the result views.
// An element count n <= 0 stands for an empty array; nothing here throws.

// n zeroed doubles, or null for n <= 0 or when the allocation fails. Free with freeDoubleArray.
double* allocateDoubleArray(int n);
// Frees the array (if any) and sets the pointer null.
void freeDoubleArray(double** array);
void copyDoubleArray(double* destination, const double* source, int n);
void zeroDoubleArray(double* array, int n);

// The reductions run in index order, so their rounding is reproducible.
double getMaximum(const double* array, int n);  // -DBL_MAX for an empty array
double getMinimum(const double* array, int n);  // DBL_MAX for an empty array
// The least |x| over the non-zero elements; 0 when every element is 0.
double getMinimumAbsNonZero(const double* array, int n);
double getSum(const double* array, int n);
double getSumOfAbsolute(const double* array, int n);
double getSumOfSquares(const double* array, int n);
// Divides the array by its norm (type 2: Euclidean, type 1: sum of magnitudes, any other: none) and
// returns that norm; a zero norm leaves the array as it is.
double normalizeArray(double* array, int n, int type);
// Index of the first smallest element, -1 for an empty array.
int getArgMinimum(const double* array, int n);
// Minimum and maximum in one pass; DBL_MAX and -DBL_MAX for an empty array.
void getMinMax(const double* array, int n, double& minimum, double& maximum);
// Every element below threshold becomes value.
void replaceBelow(double* array, int n, double threshold, double value);
