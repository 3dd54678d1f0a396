#pragma once
// Small builders and readers for matrix tests.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/stcMtxQD.h"

using Rows = std::vector<std::vector<double>>;

inline stcMtxQD makeFull(const Rows& values) {
    const int rows = static_cast<int>(values.size());
    const int cols = rows > 0 ? static_cast<int>(values[0].size()) : 0;
    stcMtxQD m(rows, cols, false);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m[i][j] = values[i][j];
    return m;
}

inline stcMtxQD makeDiagonal(const std::vector<double>& values) {
    const int n = static_cast<int>(values.size());
    stcMtxQD m(n, n, true);
    for (int i = 0; i < n; ++i) m.getDiagonal()[i] = values[i];
    return m;
}

// The elements in use, the off-diagonal zeros of a diagonal matrix included.
inline Rows valuesOf(const stcMtx& m) {
    Rows values(m.rows(), std::vector<double>(m.cols()));
    for (int i = 0; i < m.rows(); ++i)
        for (int j = 0; j < m.cols(); ++j) values[i][j] = m.getValue(i, j);
    return values;
}

// Everything that writer puts into a stream.
template <typename Writer>
std::string captureText(Writer writer) {
    std::ostringstream out;
    writer(out);
    return out.str();
}

// Everything that writer puts into a temporary file, read back byte for byte.
template <typename Writer>
std::string captureFile(Writer writer) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "<no temporary file>";
    writer(file);
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}
