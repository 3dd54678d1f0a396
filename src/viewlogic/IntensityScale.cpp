#include "viewlogic/IntensityScale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/stcMtx.h"

namespace {

struct Cover {
    int index;
    double fraction;
};

// The source cells covered by target cell t of `targets` over `sources` cells, with their covered
// fractions; `first[t]` is where t's list starts in `covers`.
void buildCovers(int sources, int targets, std::vector<Cover>& covers, std::vector<std::size_t>& first) {
    covers.clear();
    first.assign(static_cast<std::size_t>(targets) + 1, 0);
    const double step = static_cast<double>(sources) / targets;
    for (int t = 0; t < targets; ++t) {
        first[t] = covers.size();
        const double begin = t * step;
        const double end = std::min(static_cast<double>(sources), (t + 1) * step);
        for (int i = static_cast<int>(begin); i < sources && i < end; ++i) {
            const double fraction = std::min(end, i + 1.0) - std::max(begin, static_cast<double>(i));
            if (fraction > 0.0) covers.push_back({i, fraction});
        }
    }
    first[targets] = covers.size();
}

std::uint32_t greyPixel(int grey) {
    return static_cast<std::uint32_t>(grey) * 0x010101u;
}

}  // namespace

bool isFlatSpan(double low, double high) {
    return std::fabs(high - low) <= kFlatRelativeSpan * std::max(std::fabs(low), std::fabs(high));
}

IntensityScale makeIntensityScale(double low, double high, int contrast, int contrastRange, bool log) {
    IntensityScale s;
    s.lowest = std::min(low, high);
    double span = std::fabs(high - low);
    // A flat span stretched over the values' own size keeps everything within it short of the grey
    // above the contrast (kFlatRelativeSpan x the grey range is far below 1). Where that size is 0 the
    // span is 1, as it always was: a log range whose ends were both taken as 0 keeps the greys of the
    // entries below it.
    const bool flat = log ? isFlatSpan(std::pow(10.0, low), std::pow(10.0, high)) : isFlatSpan(low, high);
    if (flat) span = std::max({1.0, std::fabs(low), std::fabs(high)});
    s.scale = (contrastRange - contrast) / span;
    s.contrast = contrast;
    s.log = log;
    return s;
}

int computeGrey(const IntensityScale& s, double value) {
    if (!(value > 0.0)) return 0;
    const double shown = s.log ? std::log10(value) : value;
    const double grey = (shown - s.lowest) * s.scale + s.contrast;
    // A value below the range (log10 of a value under 1 with Log on) would be a negative grey.
    if (!(grey > 0.0)) return 0;
    return grey >= 255.0 ? 255 : static_cast<int>(grey);
}

void renderGreys(const stcMtx& matrix, const IntensityScale& s, std::vector<std::uint32_t>& pixels) {
    const int rows = matrix.rows();
    const int cols = matrix.cols();
    pixels.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0u);
    for (int x = 0; x < rows; ++x) {
        for (int y = 0; y < cols; ++y)
            pixels[static_cast<std::size_t>(y) * rows + x] = greyPixel(computeGrey(s, matrix.getValue(x, y)));
    }
}

void renderGreysResampled(const stcMtx& matrix, int width, int height, const IntensityScale& s,
                          std::vector<std::uint32_t>& pixels) {
    pixels.clear();
    const int rows = matrix.rows();
    const int cols = matrix.cols();
    if (width <= 0 || height <= 0 || rows <= 0 || cols <= 0) return;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    std::vector<Cover> xCovers, yCovers;
    std::vector<std::size_t> xFirst, yFirst;
    buildCovers(rows, width, xCovers, xFirst);
    buildCovers(cols, height, yCovers, yFirst);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            double sum = 0.0;
            double area = 0.0;
            double coveredLow = HUGE_VAL;
            double coveredHigh = -HUGE_VAL;
            for (std::size_t i = xFirst[x]; i < xFirst[x + 1]; ++i) {
                for (std::size_t j = yFirst[y]; j < yFirst[y + 1]; ++j) {
                    const double weight = xCovers[i].fraction * yCovers[j].fraction;
                    const double value = matrix.getValue(xCovers[i].index, yCovers[j].index);
                    sum += weight * value;
                    area += weight;
                    coveredLow = std::min(coveredLow, value);
                    coveredHigh = std::max(coveredHigh, value);
                }
            }
            // The fractions' rounding can take the mean of equal cells a last bit below them, under
            // the range's lowest value: black, or a grey darker than its cells.
            if (area > 0.0)
                pixels[static_cast<std::size_t>(y) * width + x] =
                    greyPixel(computeGrey(s, std::min(std::max(sum / area, coveredLow), coveredHigh)));
        }
    }
}
