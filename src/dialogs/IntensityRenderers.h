#pragma once
// The two renderers of the result images: a matrix (first index along x) drawn into a bitmap of the
// display's format, black where a value is 0 or below, grey from the contrast up to the contrast
// range over [low, high] (log10 of the values and of nothing else with `log`).
#include <windows.h>

class qelBitmap;
class stcMtx;

// One pixel per cell: the bitmap becomes rows x cols. `margins` is kept for the callers' signature;
// all of them pass 0.
bool renderIntensityImage(HWND window, qelBitmap& bitmap, int margins, const stcMtx& matrix, bool log,
                          double low, double high, int contrast, int contrastRange);

// A width x height picture, each pixel the area-weighted mean of the cells it covers. An empty size
// (a definition of 0) gives a single black pixel.
bool renderIntensityImageResampled(HWND window, qelBitmap& bitmap, int margins, int width, int height,
                                   const stcMtx& matrix, bool log, double low, double high, int contrast,
                                   int contrastRange);
