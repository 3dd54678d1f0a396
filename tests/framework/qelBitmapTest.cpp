/*
 * Exercises qelBitmap: its row-width helpers, the display header, failure on an empty bitmap,
 * saving BMP files at 32 bits and at palette depths and loading them back, copies with raster
 * codes, stretching, failed loads, bulk pixel setting and a failed save. Saved files are read back
 * whole with readFile, and their header fields are picked out at fixed offsets with readAt. While
 * a GuardedAllocation is alive, saveBmp's pixel buffer comes from guardedAllocate and goes back
 * through guardedFree. These record the requested size in lastRequest and clear guardIntact if
 * anything was written past that size, and the save tests check both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GuiTestFiles.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelBitmap.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, so the later
// size checks fail instead of throwing.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies sizeof(T) bytes from offset in host byte order, which on Windows is the little-endian
// order BMP headers use. A field past the end of a short file reads as zero, so a truncated file
// fails the comparison rather than being read out of bounds.
template <typename T>
T readAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Allocations of saveBmp's pixel buffer with guard bytes behind them, checked on release: a writer
// that overruns the buffer it asked for leaves a mark.
constexpr std::size_t kGuardBytes = 256;
constexpr unsigned char kGuard = 0xA5;
std::size_t lastRequest = 0;
bool guardIntact = true;

// Lays out each block as a size_t holding the request, then the requested bytes, then kGuardBytes
// copies of kGuard, and hands out the pointer just past the size. A 24-byte request thus takes
// sizeof(size_t) + 24 + 256 bytes, and guardedFree can find the guard from the pointer alone.
void* guardedAllocate(std::size_t bytes) {
    lastRequest = bytes;
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::size_t) + bytes + kGuardBytes));
    std::memcpy(block, &bytes, sizeof(bytes));
    std::memset(block + sizeof(std::size_t) + bytes, kGuard, kGuardBytes);
    return block + sizeof(std::size_t);
}

// Steps back over the stored size to find the block start, then checks every guard byte. A single
// changed byte sets guardIntact to false, and it stays false until the next GuardedAllocation
// resets it.
void guardedFree(void* pointer) {
    auto* block = static_cast<unsigned char*>(pointer) - sizeof(std::size_t);
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof(bytes));
    for (std::size_t i = 0; i < kGuardBytes; ++i)
        if (block[sizeof(std::size_t) + bytes + i] != kGuard) guardIntact = false;
    std::free(block);
}

// Has static storage, so the pointer handed to setPixelBufferAllocator stays valid for the whole
// run.
const qelBitmap::PixelBufferAllocator kGuarded{guardedAllocate, guardedFree};

// Scoped switch: the constructor resets the recorded state before installing kGuarded, so results
// never carry over from an earlier save, and the destructor clears the setting with nullptr when
// the test's scope ends.
class GuardedAllocation {
  public:
    GuardedAllocation() {
        guardIntact = true;
        lastRequest = 0;
        qelBitmap::setPixelBufferAllocator(&kGuarded);
    }
    ~GuardedAllocation() { qelBitmap::setPixelBufferAllocator(nullptr); }
};

}  // namespace

// Two rounding rules: computeBitmapWidthBytes pads a row to 16-bit words, computeDibStride to
// 32-bit words. Worked: 3 × 24 = 72 bits is 10 bytes as words but 12 as a stride; 4 × 1 = 4 bits
// is 2 bytes versus 4; 9 × 4 = 36 bits rounds up to 64 bits, 8 bytes.
TEST(qelBitmap, WidthInBytesCoversWholeWords) {
    EXPECT_EQ(computeBitmapWidthBytes(3, 32), 12);
    EXPECT_EQ(computeBitmapWidthBytes(3, 24), 10);  // 72 bits: five 16-bit words
    EXPECT_EQ(computeBitmapWidthBytes(4, 1), 2);
    EXPECT_EQ(computeDibStride(3, 24), 12u);
    EXPECT_EQ(computeDibStride(4, 1), 4u);
    EXPECT_EQ(computeDibStride(9, 4), 8u);
}

TEST(qelBitmap, DisplayIsThirtyTwoBitsDeep) {
    // Saved files and headers below assume the 32-bit display the tests run on.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    ReleaseDC(nullptr, screen);
    // The display header describes half the screen in each direction; at 32 bits a row is a whole
    // number of words, so its width in bytes is exactly four per pixel.
    const BITMAP half = getDisplayBitmapHeader();
    EXPECT_EQ(half.bmWidth, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_EQ(half.bmHeight, GetSystemMetrics(SM_CYSCREEN) / 2);
    EXPECT_EQ(half.bmBitsPixel, 32);
    EXPECT_EQ(half.bmWidthBytes, half.bmWidth * 4);
}

// A default-constructed qelBitmap has nothing to draw into, and each operation reports that
// through its own failure value: false, zero or nullptr.
TEST(qelBitmap, OperationsOnAnEmptyBitmapFail) {
    qelBitmap empty;
    EXPECT_FALSE(empty.fill(0));
    EXPECT_EQ(empty.setPixel(0, 0, 0xFFFFFF), 0u);
    EXPECT_EQ(empty.makeInfoHeader(), nullptr);
    EXPECT_FALSE(empty.saveBmp(gui_test::outputPath("never.bmp").c_str()));
    EXPECT_FALSE(empty.blitToWindow(GetDesktopWindow()));
}

TEST(qelBitmap, SavesThirtyTwoBitRowsAndLoadsThemBack) {
    qelBitmap picture;
    ASSERT_TRUE(picture.create(nullptr, gui_test::makeBitmapHeader(3, 2, 32)));
    picture.erase(RGB(255, 255, 255));
    picture.setPixel(0, 0, RGB(255, 0, 0));
    picture.setPixel(2, 0, RGB(0, 0, 255));
    picture.setPixel(1, 1, RGB(12, 34, 56));
    const std::string path = gui_test::outputPath("bitmap32.bmp");
    // Installed only after the picture is drawn, so just saveBmp's buffer is watched; 24 bytes is
    // 3 pixels × 4 bytes × 2 rows, and 32-bit rows need no padding.
    GuardedAllocation guard;
    ASSERT_TRUE(picture.saveBmp(path.c_str()));
    EXPECT_TRUE(guardIntact);
    EXPECT_EQ(lastRequest, 24u);

    const auto bytes = readFile(path);
    // A 14-byte file header plus a 40-byte info header is 54, and the 24 pixel bytes bring it to
    // 78.
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 2), 78u);   // file size
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 6), 0u);    // reserved words
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 10), 54u);  // pixel offset
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 14), 40u);
    EXPECT_EQ(readAt<std::int32_t>(bytes, 18), 3);
    EXPECT_EQ(readAt<std::int32_t>(bytes, 22), 2);  // positive: bottom-up rows
    EXPECT_EQ(readAt<std::uint16_t>(bytes, 26), 1);
    EXPECT_EQ(readAt<std::uint16_t>(bytes, 28), 32);
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 30), 0u);   // BI_RGB
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 34), 24u);  // image size
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 46), 0u);   // no colour table
    // The bottom row comes first: pixel (1, 1) is the second pixel of the file.
    EXPECT_EQ(bytes[54 + 4], 56);
    EXPECT_EQ(bytes[54 + 5], 34);
    EXPECT_EQ(bytes[54 + 6], 12);

    // Reading the file back must reproduce every pixel, which also shows the bottom-up row order
    // was written and read consistently.
    qelBitmap loaded;
    ASSERT_TRUE(loaded.loadForWindow(nullptr, path.c_str()));
    ASSERT_EQ(loaded.getWidth(), 3);
    ASSERT_EQ(loaded.getHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(loaded.getPixel(x, y), picture.getPixel(x, y)) << x << "," << y;
}

TEST(qelBitmap, RoundTripsEveryPaletteDepthWithinItsBuffer) {
    struct Case {
        int bitsPerPixel;
        unsigned colours;
    };
    // Each depth with its colour-table size: palette depths carry 2^bits entries of 4 bytes, and
    // 24 bits carries none.
    const Case cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitsPerPixel);
        qelBitmap picture;
        ASSERT_TRUE(picture.create(nullptr, gui_test::makeBitmapHeader(5, 3, c.bitsPerPixel)));
        ASSERT_NE(picture.getDC(), nullptr);
        EXPECT_EQ(picture.getHeader().bmBitsPixel, c.bitsPerPixel);
        // Depths other than 1 and the display's are refused by device contexts: the pixels go in
        // through the bitmap's own bits.
        const std::uint32_t red = c.bitsPerPixel == 1 ? 0x000000 : 0xFF0000;
        // Pixels are 0xRRGGBB, row-major and top-down, so index 7 is x = 2, y = 1. With 1 bit per
        // pixel the test keeps to black and white, so red is black there.
        std::vector<std::uint32_t> pixels(15, 0xFFFFFF);
        pixels[0] = 0x000000;
        pixels[14] = 0x000000;
        pixels[5 + 2] = red;
        ASSERT_TRUE(picture.setPixels(pixels.data(), 5, 3));
        const std::string path = gui_test::outputPath("bitmap" + std::to_string(c.bitsPerPixel) + ".bmp");
        GuardedAllocation guard;
        ASSERT_TRUE(picture.saveBmp(path.c_str()));
        EXPECT_TRUE(guardIntact);
        // Worked strides for width 5: 1 bit gives 5 bits, padded to 4 bytes; 4 bits gives 20 bits,
        // 4 bytes; 8 bits gives 40 bits, 8 bytes; 24 bits gives 120 bits, 16 bytes. The buffer
        // request is one stride per row, for three rows.
        const DWORD stride = computeDibStride(5, static_cast<WORD>(c.bitsPerPixel));
        EXPECT_EQ(lastRequest, stride * 3);

        const auto bytes = readFile(path);
        // The colour table sits between the 54 header bytes and the pixels: at 8 bits it is 1024
        // bytes, so pixels start at 1078 and the file is 1078 + 24 = 1102 bytes.
        const std::uint32_t offset = 54 + 4 * c.colours;
        EXPECT_EQ(readAt<std::uint32_t>(bytes, 10), offset);
        EXPECT_EQ(readAt<std::uint32_t>(bytes, 2), offset + stride * 3);
        EXPECT_EQ(bytes.size(), offset + stride * 3);
        EXPECT_EQ(readAt<std::uint16_t>(bytes, 28), c.bitsPerPixel);
        EXPECT_EQ(readAt<std::uint32_t>(bytes, 34), stride * 3);
        EXPECT_EQ(readAt<std::uint32_t>(bytes, 46), c.colours);

        qelBitmap loaded;
        ASSERT_TRUE(loaded.loadForWindow(nullptr, path.c_str()));
        ASSERT_EQ(loaded.getWidth(), 5);
        ASSERT_EQ(loaded.getHeight(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const std::uint32_t p = pixels[y * 5 + x];
                // Converts the 0xRRGGBB input to the COLORREF getPixel returns; for example,
                // 0xFF0000 becomes RGB(255, 0, 0).
                EXPECT_EQ(loaded.getPixel(x, y), RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF)) << x << "," << y;
            }
        EXPECT_TRUE(gui_test::identifyAccepts(path)) << path;
    }
}

TEST(qelBitmap, CopyInvertsWithDstInvertAndLeavesContentWithoutTheFlag) {
    qelBitmap source;
    ASSERT_TRUE(source.create(nullptr, gui_test::makeBitmapHeader(4, 4, 32)));
    source.erase(RGB(255, 255, 255));
    source.setPixel(1, 2, RGB(10, 20, 30));

    qelBitmap inverted;
    // DSTINVERT turns each channel c into 255 − c: white becomes black, and (10, 20, 30) becomes
    // (245, 235, 225).
    EXPECT_TRUE(inverted.createCopy(source, true, DSTINVERT));
    EXPECT_EQ(inverted.getPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(inverted.getPixel(1, 2), RGB(245, 235, 225));

    qelBitmap copied;
    EXPECT_TRUE(copied.createCopy(source, true, 0x12345678));  // unknown: a plain copy
    EXPECT_EQ(copied.getPixel(1, 2), RGB(10, 20, 30));

    qelBitmap uncopied;
    // With the copy flag false the call returns false, yet the handle, device context and size are
    // set up, so false here does not mean nothing was made.
    EXPECT_FALSE(uncopied.createCopy(source, false, SRCCOPY));
    EXPECT_NE(uncopied.getHandle(), nullptr);
    EXPECT_NE(uncopied.getDC(), nullptr);
    EXPECT_EQ(uncopied.getWidth(), 4);
}

TEST(qelBitmap, StretchAndCopyBetweenBitmaps) {
    qelBitmap small;
    ASSERT_TRUE(small.create(nullptr, gui_test::makeBitmapHeader(2, 2, 32)));
    small.erase(RGB(0, 0, 0));
    small.setPixel(1, 1, RGB(255, 255, 255));
    qelBitmap large;
    ASSERT_TRUE(large.create(nullptr, gui_test::makeBitmapHeader(8, 8, 32)));
    // Each source pixel covers a 4 × 4 block of the 8 × 8 target: (1, 1) lies in the black block
    // from source (0, 0), and (6, 6) lies in the white one from source (1, 1).
    EXPECT_TRUE(small.stretchTo(large));
    EXPECT_EQ(large.getPixel(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(large.getPixel(6, 6), RGB(255, 255, 255));
    // The target is erased to blue first, so the later checks can only pass if copyFrom drew; (0,
    // 7) maps to source (0, 1), which is black.
    large.erase(RGB(0, 0, 255));
    EXPECT_TRUE(large.copyFrom(SRCCOPY, small));  // sizes differ: stretched
    EXPECT_EQ(large.getPixel(7, 7), RGB(255, 255, 255));
    EXPECT_EQ(large.getPixel(0, 7), RGB(0, 0, 0));
}

TEST(qelBitmap, LoadOfANonBitmapKeepsThePicture) {
    const std::string path = gui_test::outputPath("not_a_bitmap.gif");
    std::ofstream(path) << "GIF89a nothing";
    qelBitmap picture;
    ASSERT_TRUE(picture.create(nullptr, gui_test::makeBitmapHeader(6, 5, 32)));
    picture.erase(RGB(1, 2, 3));
    // A failed load leaves the earlier 6 × 5 picture and its pixels in place.
    EXPECT_FALSE(picture.load(path.c_str()));
    EXPECT_EQ(picture.getWidth(), 6);
    EXPECT_EQ(picture.getPixel(5, 4), RGB(1, 2, 3));
}

TEST(qelBitmap, PixelBufferLandsTopDownInOneCall) {
    qelBitmap picture;
    ASSERT_TRUE(picture.create(nullptr, gui_test::makeBitmapHeader(3, 2, 32)));
    // Three pixels per row, first row on top: index 1 is (1, 0), index 3 is (0, 1) and index 5 is
    // (2, 1).
    const std::uint32_t pixels[6] = {0x000000, 0x102030, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
    ASSERT_TRUE(picture.setPixels(pixels, 3, 2));
    EXPECT_EQ(picture.getPixel(1, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(picture.getPixel(0, 1), RGB(0, 0, 0xFF));
    EXPECT_EQ(picture.getPixel(2, 1), RGB(0xFF, 0, 0));
}

TEST(qelBitmap, SaveIntoAMissingFolderReportsTheSystemError) {
    qelBitmap picture;
    ASSERT_TRUE(picture.create(nullptr, gui_test::makeBitmapHeader(4, 4)));
    // Collects the message boxes shown during the test, so their caption and text can be checked.
    guitest::DialogAnswerer answerer;
    GuardedAllocation guard;
    EXPECT_FALSE(picture.saveBmp(gui_test::outputPath("no such folder\\picture.bmp").c_str()));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].caption, "Error");
    EXPECT_FALSE(answerer.boxes()[0].text.empty());
    EXPECT_TRUE(guardIntact);
    // The picture is still selected and usable.
    EXPECT_TRUE(picture.fill(RGB(1, 2, 3)));
    EXPECT_EQ(picture.getPixel(3, 3), RGB(1, 2, 3));
}
