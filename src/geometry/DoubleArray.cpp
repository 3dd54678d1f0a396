/*
 * Allocates, frees, copies and zeroes plain double arrays, and reduces them to one value. Every
 * loop runs for i < n, so a non-positive count does nothing and each reduction returns its
 * starting value. Only the allocation, free, copy and zero helpers check for null pointers; the
 * reductions read the array whenever n > 0.
 */
#include "geometry/DoubleArray.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

double* allocateDoubleArray(int n) {
    if (n <= 0) return nullptr;
    // The trailing () value-initialises every element to 0.0; with nothrow, a failed allocation
    // returns null instead of throwing.
    return new (std::nothrow) double[static_cast<std::size_t>(n)]();
}

void freeDoubleArray(double** array) {
    if (array == nullptr) return;
    // delete[] of a null pointer does nothing, and the pointer is nulled afterwards, so freeing
    // twice through the same variable is harmless.
    delete[] * array;
    *array = nullptr;
}

void copyDoubleArray(double* destination, const double* source, int n) {
    if (destination == nullptr || source == nullptr || n <= 0) return;
    // memmove: callers may copy between overlapping parts of one block.
    std::memmove(destination, source, static_cast<std::size_t>(n) * sizeof(double));
}

void zeroDoubleArray(double* array, int n) {
    if (array == nullptr) return;
    for (int i = 0; i < n; ++i) array[i] = 0.0;
}

double getMaximum(const double* array, int n) {
    // A NaN never compares greater than anything, so NaN elements never become the maximum.
    double maximum = -DBL_MAX;
    for (int i = 0; i < n; ++i)
        if (array[i] > maximum) maximum = array[i];
    return maximum;
}

double getMinimum(const double* array, int n) {
    double minimum = DBL_MAX;
    for (int i = 0; i < n; ++i)
        if (array[i] < minimum) minimum = array[i];
    return minimum;
}

double getMinimumAbsNonZero(const double* array, int n) {
    // The found flag lets the first non-zero magnitude seed the minimum; for example, {0, -3, 2}
    // gives 2.
    double minimum = 0.0;
    bool found = false;
    for (int i = 0; i < n; ++i) {
        if (array[i] == 0.0) continue;
        const double magnitude = std::fabs(array[i]);
        if (!found || magnitude < minimum) {
            minimum = magnitude;
            found = true;
        }
    }
    return minimum;
}

double getSum(const double* array, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += array[i];
    return sum;
}

double getSumOfAbsolute(const double* array, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += std::fabs(array[i]);
    return sum;
}

double getSumOfSquares(const double* array, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += array[i] * array[i];
    return sum;
}

double normalizeArray(double* array, int n, int type) {
    double norm = 0.0;
    // Example: {3, 4} with type 2 gives a norm of 5 and leaves {0.6, 0.8}.
    if (type == 2)
        norm = std::sqrt(getSumOfSquares(array, n));
    else if (type == 1)
        norm = getSumOfAbsolute(array, n);
    // Skips the division for an all-zero array and for any type other than 1 or 2, where the norm
    // stays 0.
    if (norm != 0.0)
        for (int i = 0; i < n; ++i) array[i] /= norm;
    return norm;
}

int getArgMinimum(const double* array, int n) {
    double minimum = DBL_MAX;
    int index = -1;
    for (int i = 0; i < n; ++i) {
        // The strict comparison keeps the first of equal minima, so {2, 1, 1} gives 1. An array
        // whose elements are all DBL_MAX or NaN gives -1.
        if (array[i] < minimum) {
            minimum = array[i];
            index = i;
        }
    }
    return index;
}

void getMinMax(const double* array, int n, double& minimum, double& maximum) {
    minimum = DBL_MAX;
    maximum = -DBL_MAX;
    for (int i = 0; i < n; ++i) {
        if (array[i] < minimum) minimum = array[i];
        if (array[i] > maximum) maximum = array[i];
    }
}

void replaceBelow(double* array, int n, double threshold, double value) {
    // A NaN element is never below the threshold, so it is kept.
    for (int i = 0; i < n; ++i)
        if (array[i] < threshold) array[i] = value;
}
