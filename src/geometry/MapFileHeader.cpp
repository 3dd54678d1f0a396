#include "geometry/MapFileHeader.h"

#include <cstdint>
#include <cstring>

bool writeMapFileHeader(std::FILE* file, int count, int layers, int rows, int cols, const char* mode) {
    if (file == nullptr || count <= 0 || layers <= 0 || rows <= 0 || cols <= 0) return false;
    if (static_cast<std::int64_t>(rows) * cols != count) return false;

    if (mode != nullptr && std::strchr(mode, 't') != nullptr) {
        const bool letter = std::fprintf(file, "t\n") >= 0;
        const bool sizes = std::fprintf(file, "%d\n%d\n%d\n\n", rows, cols, layers) >= 0;
        return letter && sizes;
    }

    // Little-endian whatever the machine, so that files move between machines.
    unsigned char bytes[14] = {'b', '\n'};
    const std::int32_t values[3] = {rows, cols, layers};
    for (int v = 0; v < 3; ++v) {
        const auto bits = static_cast<std::uint32_t>(values[v]);
        for (int b = 0; b < 4; ++b)
            bytes[2 + 4 * v + b] = static_cast<unsigned char>((bits >> (8 * b)) & 0xFFu);
    }
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}
