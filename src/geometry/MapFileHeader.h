#pragma once
// The header of the ".map" files in which result arrays are saved; the values follow it.
#include <ostream>

// Text (mode contains 't'): "t\n", then rows, cols and layers one per line and an empty line.
// Binary otherwise: "b\n", then rows, cols and layers as little-endian signed 32-bit integers
// (14 bytes in all). mode is the caller's own fopen mode ("wt" or "wb"). Writes nothing and returns
// false for a count other than rows x cols or any number below 1; false also when the stream fails.
bool writeMapFileHeader(std::ostream& out, int count, int layers, int rows, int cols, const char* mode);
