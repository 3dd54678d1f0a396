// The text tables of stcMtxQD. A table has a header of column numbers and one line per row: the row
// number padded to the width of the column count, a tab, and every value in "% 7.6e " form.
#include <cstdio>

#include "geometry/stcMtxQD.h"

namespace {

// floor(log10 k) for k > 0, 0 for k = 0, counted in integers so that no rounding can shift it.
int digitsBeyondFirst(int k) {
    int extra = 0;
    for (; k >= 10; k /= 10) ++extra;
    return extra;
}

// The width of the row-number column: the digits of the column count, none for no columns.
int rowNumberWidth(int cols) {
    return cols > 0 ? digitsBeyondFirst(cols) + 1 : 0;
}

void writeSpaces(std::FILE* file, int count) {
    for (int i = 0; i < count; ++i) std::fputc(' ', file);
}

void writeHeader(std::FILE* file, int width, int columns) {
    writeSpaces(file, width);
    std::fputs(" \t      ", file);
    for (int k = 0; k < columns; ++k) {
        std::fprintf(file, "%d", k);
        writeSpaces(file, 14 - digitsBeyondFirst(k));
    }
    std::fputs("\n", file);
}

void writeRowStart(std::FILE* file, int width, int i) {
    std::fprintf(file, "%d", i);
    writeSpaces(file, width - 1 - digitsBeyondFirst(i));
    std::fputs("\t", file);
}

void writeValue(std::FILE* file, double value) {
    std::fprintf(file, "% 7.6e ", value);
}

// Writes the table of R lines of C values, value(i, j) giving line i, column j.
template <typename Value>
void writeTable(std::FILE* file, int width, int lines, int columns, Value value) {
    writeHeader(file, width, columns);
    for (int i = 0; i < lines; ++i) {
        writeRowStart(file, width, i);
        for (int j = 0; j < columns; ++j) writeValue(file, value(i, j));
        std::fputs("\n", file);
    }
}

void printRows(std::FILE* file, double* const* rows, int R, int C) {
    writeTable(file, rowNumberWidth(C), R, C, [rows](int i, int j) { return rows[i][j]; });
}

void printDiagonal(std::FILE* file, const double* diagonal, int C) {
    writeTable(file, rowNumberWidth(C), C, C,
               [diagonal](int i, int j) { return i == j ? diagonal[i] : 0.0; });
}

// The transposed table keeps the width of the column count C although its row numbers run to C - 1.
void printRowsTransposed(std::FILE* file, double* const* rows, int R, int C) {
    writeTable(file, rowNumberWidth(C), C, R, [rows](int i, int j) { return rows[j][i]; });
}

void printRowsMasked(std::FILE* file, double* const* rows, int R, int C, const int* columnMask,
                     const int* rowMask) {
    writeTable(file, rowNumberWidth(C), R, C, [=](int i, int j) {
        const bool shown =
            (rowMask == nullptr || rowMask[i] != 0) && (columnMask == nullptr || columnMask[j] != 0);
        return shown ? rows[i][j] : 0.0;
    });
}

}  // namespace

void stcMtxQD::print(std::FILE* file, const char* name, const char* trailer, bool useCapacity) const {
    if (file == nullptr) return;
    const int R = useCapacity ? capRows() : rows();
    const int C = useCapacity ? capCols() : cols();
    if (name != nullptr) std::fprintf(file, "%s(%dx%d)\n", name, R, C);
    if (isDiagonal())
        printDiagonal(file, getDiagonal(), C);
    else
        printRows(file, getRows(), R, C);
    if (trailer != nullptr) std::fprintf(file, "%s", trailer);
}

void stcMtxQD::printTransposed(std::FILE* file, const char* name, const char* trailer,
                               bool useCapacity) const {
    if (file == nullptr) return;
    const int R = useCapacity ? capRows() : rows();
    const int C = useCapacity ? capCols() : cols();
    if (name != nullptr) std::fprintf(file, "%s(%dx%d)\n", name, R, C);
    if (getRows() != nullptr) printRowsTransposed(file, getRows(), R, C);
    if (trailer != nullptr) std::fprintf(file, "%s", trailer);
}

void stcMtxQD::printMasked(std::FILE* file, const int* columnMask, const int* rowMask, const char* name,
                           const char* trailer, bool useCapacity) const {
    if (file == nullptr) return;
    const int R = useCapacity ? capRows() : rows();
    const int C = useCapacity ? capCols() : cols();
    if (name != nullptr) std::fprintf(file, "%s(%dx%d)\n", name, R, C);
    if (!isDiagonal()) printRowsMasked(file, getRows(), R, C, columnMask, rowMask);
    if (trailer != nullptr) std::fprintf(file, "%s", trailer);
}
