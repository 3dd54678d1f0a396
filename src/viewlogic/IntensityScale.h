#pragma once
// The grey levels of the result images: the value range [low, high] maps onto [contrast, contrast
// range], zero and negative values stay black, and a range the results do not tell apart is one grey.
// Plain arithmetic on buffers, without the platform, so that it is tested natively; the renderers
// copy the buffer into a bitmap once.
#include <cstdint>
#include <vector>

class stcMtx;

// How far apart, relative to the larger magnitude, two values of a result image may lie and still be
// one value to the eye. A map of a uniform specimen holds the same tally at every position but for
// rounding, which differs with the position's coordinates (a 4 x 4 map of bulk copper, 20 electrons a
// position over +-1500 nm, spreads its Ka1 intensities over 3e-11 of their value); stretched over the
// grey levels, such a span would draw one column black and the rest white. 1e-8 leaves that rounding
// room to grow a hundredfold with coordinates further out, lies far below any difference a Monte
// Carlo run resolves (that takes some 1e16 electrons), and below the last of the 7 significant digits
// the text exports write.
constexpr double kFlatRelativeSpan = 1e-8;

// Whether the results do not tell `low` and `high` apart: |high - low| at most kFlatRelativeSpan of
// the larger of |low| and |high| (two zeros included). The map's greys and the spectrum view's images both
// ask.
bool isFlatSpan(double low, double high);

struct IntensityScale {
    double lowest = 0.0;
    double scale = 0.0;
    int contrast = 0;
    bool log = false;
};

// lowest = min(low, high); span |high - low|; scale (contrastRange - contrast) / span. A flat span
// (isFlatSpan of the values, of 10^low and 10^high with log) becomes the larger of 1 and |low|,
// |high|: every value within the range is then the contrast grey.
IntensityScale makeIntensityScale(double low, double high, int contrast, int contrastRange, bool log);

// The grey of a value: 0 for a value that is not positive; else (v' - lowest) x scale + contrast,
// v' being log10(v) with log, truncated and held within [0, 255].
int computeGrey(const IntensityScale& s, double value);

// One grey per cell, the matrix's first index along x: pixels[y * rows + x], 0x00RRGGBB.
void renderGreys(const stcMtx& matrix, const IntensityScale& s, std::vector<std::uint32_t>& pixels);

// A width x height picture of the matrix: each pixel the area-weighted mean of the cells it covers
// (partial cells by their covered fraction), held within the lowest and highest of those cells. An
// empty size gives no pixel.
void renderGreysResampled(const stcMtx& matrix, int width, int height, const IntensityScale& s,
                          std::vector<std::uint32_t>& pixels);
