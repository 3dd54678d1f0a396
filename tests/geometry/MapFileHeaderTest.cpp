/*
 * Checks writeMapFileHeader, which takes a count, layers, rows and columns. It writes a type
 * letter and then rows, columns and layers: one per line in text mode, or after a newline as three
 * four-byte little-endian integers in binary mode. Sizes that do not fit together make it write
 * nothing and return false.
 */
#include <gtest/gtest.h>

#include <string>

#include "MatrixTestSupport.h"
#include "geometry/MapFileHeader.h"

TEST(MapFileHeader, TextAndBinaryForms) {
    bool ok = false;
    EXPECT_EQ(captureText([&](std::ostream& f) { ok = writeMapFileHeader(f, 12, 1, 3, 4, "wt"); }),
              "t\n3\n4\n1\n\n");
    EXPECT_TRUE(ok);

    const std::string binary =
        captureText([&](std::ostream& f) { ok = writeMapFileHeader(f, 12, 1, 3, 4, "wb"); });
    EXPECT_TRUE(ok);
    // Two header bytes and three four-byte integers make 14; the length is given because the bytes
    // hold zeros.
    EXPECT_EQ(binary, std::string("b\n\x03\0\0\0\x04\0\0\0\x01\0\0\0", 14));

    const std::string large =
        captureText([&](std::ostream& f) { ok = writeMapFileHeader(f, 70000 * 2, 258, 70000, 2, "wb"); });
    // 70000 is 0x11170 and 258 is 0x102, so each integer comes out low byte first; the count of
    // 140000 is checked but not written.
    EXPECT_EQ(large, std::string("b\n\x70\x11\x01\0\x02\0\0\0\x02\x01\0\0", 14));
}

TEST(MapFileHeader, RefusesInconsistentSizes) {
    struct RefusedCase {
        const char* name;
        int count, layers, rows, cols;
    };
    // In the overflowing case, 65536 × 65536 wraps to 0 in 32 bits and so matches the count of 0,
    // yet the writer still refuses it.
    const RefusedCase cases[] = {
        {"CountNotRowsTimesCols", 11, 1, 3, 4}, {"NoLayers", 12, 0, 3, 4},
        {"NegativeRows", 12, 1, -3, -4},        {"NoCount", 0, 1, 0, 4},
        {"Overflowing", 0, 1, 65536, 65536},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        EXPECT_EQ(captureText([&](std::ostream& f) {
                      ok = writeMapFileHeader(f, c.count, c.layers, c.rows, c.cols, "wb");
                  }),
                  "");
        EXPECT_FALSE(ok);
    }
}
