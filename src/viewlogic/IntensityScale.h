#pragma once
// The grey levels of the result images: the value range [low, high] maps onto [contrast, contrast
// range], zero and negative values stay black. Plain arithmetic on buffers, without the platform,
// so that it is tested natively; the renderers copy the buffer into a bitmap once.
#include <cstdint>
#include <vector>

class stcMtx;

struct IntensityScale {
    double lowest = 0.0;
    double scale = 0.0;
    int contrast = 0;
    bool log = false;
};

// lowest = min(low, high); span |high - low| (1 when 0); scale (contrastRange - contrast) / span.
IntensityScale makeIntensityScale(double low, double high, int contrast, int contrastRange, bool log);

// The grey of a value: 0 for a value that is not positive; else (v' - lowest) x scale + contrast,
// v' being log10(v) with log, truncated and held within [0, 255].
int computeGrey(const IntensityScale& s, double value);

// One grey per cell, the matrix's first index along x: pixels[y * rows + x], 0x00RRGGBB.
void renderGreys(const stcMtx& matrix, const IntensityScale& s, std::vector<std::uint32_t>& pixels);

// A width x height picture of the matrix: each pixel the area-weighted mean of the cells it covers
// (partial cells by their covered fraction). An empty size gives no pixel.
void renderGreysResampled(const stcMtx& matrix, int width, int height, const IntensityScale& s,
                          std::vector<std::uint32_t>& pixels);
