/*
 * Both renderers build an intensity scale from the range, contrast and log setting, and let
 * renderGreys or renderGreysResampled turn the matrix into 32-bit pixels. They hand those pixels
 * to fillBitmap, which makes the bitmap in the window's display format, clears it to black and
 * copies them in.
 */
#include "dialogs/IntensityRenderers.h"

#include <cstdint>
#include <vector>

#include "framework/qelBitmap.h"
#include "geometry/stcMtx.h"
#include "viewlogic/IntensityScale.h"

namespace {

// The picture at the size, black, then the pixels in one copy.
bool fillBitmap(HWND window, qelBitmap& bitmap, int width, int height,
                const std::vector<std::uint32_t>& pixels) {
    if (!bitmap.create(nullptr, makeWindowBitmapHeader(window, width, height))) return false;
    bitmap.erase(RGB(0, 0, 0));
    // An empty pixel vector leaves the bitmap all black, which is how an empty matrix or size
    // becomes one black pixel.
    if (pixels.empty()) return true;
    return bitmap.setPixels(pixels.data(), width, height);
}

}  // namespace

bool renderIntensityImage(HWND window, qelBitmap& bitmap, int, const stcMtx& matrix, bool log, double low,
                          double high, int contrast, int contrastRange) {
    const IntensityScale scale = makeIntensityScale(low, high, contrast, contrastRange, log);
    std::vector<std::uint32_t> pixels;
    renderGreys(matrix, scale, pixels);
    if (matrix.rows() <= 0 || matrix.cols() <= 0) return fillBitmap(window, bitmap, 1, 1, {});
    // Rows give the bitmap's width and columns its height, since the first index runs along x.
    return fillBitmap(window, bitmap, matrix.rows(), matrix.cols(), pixels);
}

bool renderIntensityImageResampled(HWND window, qelBitmap& bitmap, int, int width, int height,
                                   const stcMtx& matrix, bool log, double low, double high, int contrast,
                                   int contrastRange) {
    const IntensityScale scale = makeIntensityScale(low, high, contrast, contrastRange, log);
    std::vector<std::uint32_t> pixels;
    renderGreysResampled(matrix, width, height, scale, pixels);
    if (pixels.empty()) return fillBitmap(window, bitmap, 1, 1, {});
    return fillBitmap(window, bitmap, width, height, pixels);
}
