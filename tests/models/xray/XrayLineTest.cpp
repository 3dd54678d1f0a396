#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/xray/ExpectInvalidArgument.h"
#include "models/xray/XrayLine.h"

namespace {

TEST(XrayLine, Labels) {
    // Each label is padded to 8 characters, as in "Line La ", and the array ends with a null
    // pointer at index kNumberOfXrayLines.
    const char* const expected[] = {"Line Ka1", "Line Ka2", "Line Kb1", "Line Kb2", "Line La ",
                                    "Line Lb1", "Line Lb2", "Line Lg ", "Line Ma "};
    for (int line = 0; line < kNumberOfXrayLines; ++line) {
        EXPECT_STREQ(xrayLineLabels[line], expected[line]);
        EXPECT_EQ(std::string(xrayLineLabels[line]).size(), 8u);
    }
    EXPECT_EQ(xrayLineLabels[kNumberOfXrayLines], nullptr);
    EXPECT_EQ(toXrayLine(5), kLineLb1);
    // toXrayLine does no range check: 9, one past the last line, comes back unchanged.
    EXPECT_EQ(static_cast<int>(toXrayLine(9)), 9);
}

// Rows follow the line order and columns the atomic numbers in `elements`; a 0 means the table
// holds no energy for that line.
TEST(XrayLine, ReferenceEnergies) {
    // Columns: C, Si, Cu, Au, U.
    const unsigned int elements[] = {6, 14, 29, 79, 92};
    const double energies_keV[kNumberOfXrayLines][5] = {
        {0.282, 1.74, 8.047, 68.794, 98.428},  // Ka1
        {0.282, 1.739, 8.027, 66.98, 94.649},  // Ka2
        {0, 1.832, 8.904, 77.968, 111.289},    // Kb1
        {0, 0, 0, 80.165, 114.549},            // Kb2
        {0, 0, 0.93, 9.713, 13.61},            // La
        {0, 0, 0.948, 11.439, 17.218},         // Lb1
        {0, 0, 0, 11.582, 16.425},             // Lb2
        {0, 0, 0, 13.379, 20.163},             // Lg
        {0, 0, 0, 2.123, 3.1709},              // Ma
    };
    for (int line = 0; line < kNumberOfXrayLines; ++line) {
        for (int e = 0; e < 5; ++e) {
            EXPECT_EQ(getXrayLineEnergy_keV(elements[e], toXrayLine(line)), energies_keV[line][e])
                << xrayLineLabels[line] << ", Z " << elements[e];
        }
    }
    EXPECT_EQ(getXrayLineEnergy_keV(3, kLineKa1), 0.0543);
    EXPECT_EQ(getXrayLineEnergy_keV(3, kLineKa2), 0.0543);
    EXPECT_EQ(getXrayLineEnergy_keV(93, kLineMa), 3.2595);
    EXPECT_EQ(getXrayLineEnergy_keV(94, kLineMa), 3.3482);
    EXPECT_EQ(getXrayLineEnergy_keV(95, kLineMa), 3.4368);
}

TEST(XrayLine, MissingEnergiesAreZeroAndBadLinesThrow) {
    EXPECT_EQ(getXrayLineEnergy_keV(6, kLineKb1), 0.0);
    EXPECT_EQ(getXrayLineEnergy_keV(93, kLineKa1), 0.0);
    EXPECT_EQ(getXrayLineEnergy_keV(96, kLineMa), 0.0);
    // Z = 0, Z past the table's end and the largest 32-bit unsigned value all give 0 rather than
    // throwing; only a bad line throws.
    EXPECT_EQ(getXrayLineEnergy_keV(0, kLineKa1), 0.0);
    EXPECT_EQ(getXrayLineEnergy_keV(97, kLineKa1), 0.0);
    EXPECT_EQ(getXrayLineEnergy_keV(4294967295u, kLineKa1), 0.0);
    // 9 is one past the last line, and -1 and 100 lie outside the enumeration on either side.
    for (int line : {9, -1, 100}) {
        SCOPED_TRACE(line);
        expectInvalidArgument([&] { getXrayLineEnergy_keV(29, toXrayLine(line)); },
                              "No x-ray energy for this line.");
        expectInvalidArgument([&] { getXrayLineWeight(29, toXrayLine(line)); },
                              "No x-ray energy for this line.");
    }
}

// Expected weight of every line within its family for one atomic number, with the tolerance
// allowed for that row.
struct WeightCase {
    unsigned int z;
    double weights[kNumberOfXrayLines];
    double tolerance;
};

const WeightCase kWeightCases[] = {
    {6, {1, 0, 0, 0, 1, 0, 0, 0, 0.58}, 1e-15},
    // T(Kb1) = -0.604 is dropped from the lines but kept in the total 149.653, so Ka1 + Ka2 > 1.
    {12, {0.668, 0.336, 0, 0, 1, 0, 0, 0, 0.58}, 5e-4},
    {29, {0.580, 0.298, 0.122, 0, 0.841, 0.159, 0, 0, 0.58}, 5e-4},
    // Z = 39 is the last Z of the first Kb2 fit and takes the constant T(Lg) = 10, not the Lg fit.
    {39, {0.5531, 0.2885, 0.1385, 0.0199, 100.0 / 163, 53.0 / 163, 0, 10.0 / 163, 0.58}, 5e-4},
    // Z = 40 starts the second Kb2 fit; T(Lb2) = -0.012 is dropped, T(Lg) = 0.582.
    {40, {0.5512, 0.2881, 0.1399, 0.0208, 0.651, 0.345, 0, 0.004, 0.58}, 5e-4},
    {79, {0.493, 0.290, 0.169, 0.049, 100.0 / 187, 53.0 / 187, 24.0 / 187, 10.0 / 187, 0.58}, 5e-4},
};

TEST(XrayLine, WeightsInsideTheirFamily) {
    for (const WeightCase& c : kWeightCases) {
        for (int line = 0; line < kNumberOfXrayLines; ++line) {
            EXPECT_NEAR(getXrayLineWeight(c.z, toXrayLine(line)), c.weights[line], c.tolerance)
                << "Z " << c.z << ", " << xrayLineLabels[line];
        }
    }
    // The Cu Ka2 to Ka1 ratio checks the split of the K-alpha pair independently of the family
    // total.
    EXPECT_NEAR(getXrayLineWeight(29, kLineKa2) / getXrayLineWeight(29, kLineKa1), 0.513, 5e-4);
    EXPECT_GT(getXrayLineWeight(12, kLineKa1) + getXrayLineWeight(12, kLineKa2), 1.0);
    // Near-exact values of the fits, where a wrong branch or order would show.
    EXPECT_NEAR(getXrayLineWeight(12, kLineKa1), 100.0 / 149.653, 1e-5);
    EXPECT_NEAR(getXrayLineWeight(40, kLineLg), 0.582 / 153.57, 2e-5);
}

// Runs Z from 0 to 100, past every element with lines: each weight must be a finite fraction. The
// K family must sum to 1 within 0.02 and the L family within 0.001, with Ma left out of both sums.
TEST(XrayLine, WeightsOfEveryElementAreFractions) {
    for (unsigned int z = 0; z <= 100; ++z) {
        double k = 0.0;
        double l = 0.0;
        for (int line = 0; line < 4; ++line) k += getXrayLineWeight(z, toXrayLine(line));
        for (int line = 4; line < 8; ++line) l += getXrayLineWeight(z, toXrayLine(line));
        for (int line = 0; line < kNumberOfXrayLines; ++line) {
            const double w = getXrayLineWeight(z, toXrayLine(line));
            EXPECT_TRUE(std::isfinite(w) && w >= 0.0 && w <= 1.0) << "Z " << z << ", line " << line;
        }
        // Only a dropped negative term (Mg to Ca, Kb1; Zr, Lb2) lets a family exceed 1.
        EXPECT_NEAR(k, 1.0, 0.02) << z;
        EXPECT_NEAR(l, 1.0, 0.001) << z;
    }
}

}  // namespace
