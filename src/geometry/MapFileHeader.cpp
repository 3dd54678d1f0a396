/*
 * Writes the text or binary header of a map file after checking the dimensions. The product rows *
 * cols is formed in 64 bits, so large dimensions cannot overflow int before the comparison with
 * count.
 */
#include "geometry/MapFileHeader.h"

#include <cstdint>
#include <cstring>

bool writeMapFileHeader(std::ostream& out, int count, int layers, int rows, int cols, const char* mode) {
    if (count <= 0 || layers <= 0 || rows <= 0 || cols <= 0) return false;
    if (static_cast<std::int64_t>(rows) * cols != count) return false;

    if (mode != nullptr && std::strchr(mode, 't') != nullptr) {
        out << "t\n" << rows << "\n" << cols << "\n" << layers << "\n\n";
        return out.good();
    }

    // Little-endian whatever the machine, so that files move between machines.
    unsigned char bytes[14] = {'b', '\n'};
    const std::int32_t values[3] = {rows, cols, layers};
    for (int v = 0; v < 3; ++v) {
        // Taking the bytes low first gives little-endian order: rows = 300 (0x12C) is written as
        // 0x2C, 0x01, 0, 0.
        const auto bits = static_cast<std::uint32_t>(values[v]);
        for (int b = 0; b < 4; ++b)
            bytes[2 + 4 * v + b] = static_cast<unsigned char>((bits >> (8 * b)) & 0xFFu);
    }
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return out.good();
}
