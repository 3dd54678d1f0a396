#pragma once
// The value ranges of the spectrum view's graphs, and the logarithms they are drawn in. Plain
// arithmetic, tested natively.
#include "DoubleEpsilon.h"
#include "geometry/stcMtx.h"
#include "geometry/stcVec.h"

// ε of the graphs' "is there anything to draw" tests.
constexpr double kGraphEpsilon = kDoubleEpsilon;

struct GraphRange {
    double low = 0.0;
    double high = 0.0;
    bool drawable = false;  // something above the floor: a curve or bars to draw
};

// Profiles and spectra. Log off: [smallest, largest], drawable when largest > ε. Log on: low is
// log10 of the smallest positive value and high log10 of the largest, both taken before the values
// become their logarithms in place (values of 0 or below go to -DBL_MAX, under the plot's floor);
// drawable when a value is positive, whatever the sign of its logarithm.
GraphRange takeCurveRange(stcVec<double>& values, bool log);

// Detector and sink images. Log off: [smallest, largest]. Log on: every entry v > 0 becomes
// ln(v) + 1, every other 0; high is log10 of the largest entry and low log10 of the smallest non-zero
// one, each 0 when its argument is not positive (the renderer takes log10 of the entries again).
GraphRange takeImageRange(stcMtx& matrix, bool log);
