#pragma once
// The characteristic X-ray lines every X-ray datum, tally and result is indexed by, their labels,
// energies and relative weights inside their family.
#include <stdexcept>

// Line index. The K lines are emitted from subshell K, the L lines from L3, Ma from M5.
enum XrayLine : int {
    kLineKa1 = 0,
    kLineKa2 = 1,
    kLineKb1 = 2,
    kLineKb2 = 3,
    kLineLa = 4,
    kLineLb1 = 5,
    kLineLb2 = 6,
    kLineLg = 7,
    kLineMa = 8,
};
inline constexpr int kNumberOfXrayLines = 9;

// "Line Ka1", ..., "Line Ma " (eight characters each), in line order, closed by a null entry.
extern const char* const xrayLineLabels[kNumberOfXrayLines + 1];

// The line of the same number, unchecked.
inline XrayLine toXrayLine(int line) {
    return static_cast<XrayLine>(line);
}

// Energy of the line for atomic number Z in keV; 0.0 when the element lacks the line or Z is outside
// 1..96. A line outside 0..8 throws std::invalid_argument("No x-ray energy for this line.").
double getXrayLineEnergy_keV(unsigned int atomicNumber, XrayLine line);

// Relative weight (0 to 1) of the line inside its family (K, L or M) for atomic number Z, from
// empirical fits of the line intensity ratios. A line outside 0..8 throws
// std::invalid_argument("No x-ray energy for this line.").
double getXrayLineWeight(unsigned int atomicNumber, XrayLine line);
