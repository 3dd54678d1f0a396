#include "models/xray/XrayLine.h"

#include <cmath>

#include "models/xray/AtomicDataTables.h"

const char* const xrayLineLabels[kNumberOfXrayLines + 1] = {"Line Ka1", "Line Ka2", "Line Kb1", "Line Kb2",
                                                            "Line La ", "Line Lb1", "Line Lb2", "Line Lg ",
                                                            "Line Ma ", nullptr};

namespace {

const char* const kNoLineMessage = "No x-ray energy for this line.";

bool isValidLine(XrayLine line) {
    return line >= kLineKa1 && line <= kLineMa;
}

// Intensity terms of the K lines relative to Ka1 = 100. Sums are taken left to right and powers as
// repeated products, so that the weights are reproducible to the last bit.
double termKa2(double x) {
    return x >= 10.0 ? 49.72 + 0.04127 * x + 0.000175 * x * x + 9.512e-6 * x * x * x : 0.0;
}

double termKb1(double x) {
    if (x < 12.0) return 0.0;
    const double a = std::log(x);
    if (x <= 20.0)
        return 38935.1 * a - 25904.2 - 21916.9 * a * a + 5471.9 * a * a * a - 510.76 * a * a * a * a;
    if (x <= 29.0) return 1.86 * a + 14.74;
    return 13.15 * a - 23.13;
}

double termKb2(double x) {
    if (x <= 30.0) return 0.0;
    const double a = std::log(x);
    if (x >= 31.0 && x <= 39.0) return 15.68 * a - 53.85;
    if (x >= 40.0 && x <= 47.0) return 6.2 * a - 19.1;
    if (x >= 48.0 && x <= 56.0) return 16.87 * a - 60.3;
    if (x >= 57.0 && x <= 70.0) return 3.41 * a - 5.98;
    return 11.23 * a - 39.22;
}

// Intensity terms of the L lines relative to La = 100.
double termLb1(double x) {
    if (x < 26.0) return 0.0;
    return x <= 37.0 ? 126.6 * std::log(x) - 407.4 : 53.0;
}

double termLb2(double x) {
    if (x < 40.0) return 0.0;
    return x <= 59.0 ? 61.75 * std::log(x) - 227.8 : 24.0;
}

double termLg(double x) {
    if (x < 39.0) return 0.0;
    return x >= 40.0 && x <= 59.0 ? 23.2 * std::log(x) - 85.0 : 10.0;
}

// A line whose fitted term is negative (near the Z where it appears) is taken as absent, but its term
// still counts in the family total.
double weight(double term, double total) {
    return total <= 0.0 || term <= 0.0 ? 0.0 : term / total;
}

}  // namespace

double getXrayLineEnergy_keV(unsigned int atomicNumber, XrayLine line) {
    if (!isValidLine(line)) throw std::invalid_argument(kNoLineMessage);
    if (atomicNumber < 1 || atomicNumber > static_cast<unsigned int>(kNumberOfElements)) return 0.0;
    return xrayLineEnergy_keV[atomicNumber - 1][line];
}

double getXrayLineWeight(unsigned int atomicNumber, XrayLine line) {
    const double x = static_cast<double>(atomicNumber);
    switch (line) {
        case kLineKa1:
        case kLineKa2:
        case kLineKb1:
        case kLineKb2: {
            const double terms[4] = {100.0, termKa2(x), termKb1(x), termKb2(x)};
            const double total = terms[0] + terms[1] + terms[2] + terms[3];
            return weight(terms[line - kLineKa1], total);
        }
        case kLineLa:
        case kLineLb1:
        case kLineLb2:
        case kLineLg: {
            const double terms[4] = {100.0, termLb1(x), termLb2(x), termLg(x)};
            const double total = terms[1] + terms[0] + terms[2] + terms[3];
            return weight(terms[line - kLineLa], total);
        }
        case kLineMa:
            return 0.58;
    }
    throw std::invalid_argument(kNoLineMessage);
}
