/*
 * Tests the reader and evaluator of per-subshell ionization cross-section parameters. The tests
 * cover reproducing published check values from the shipped file, which rows the reader keeps,
 * replacing earlier rows with later ones, and leaving the object as it was when a file is missing.
 * They also cover the zero below and at the ionization energy, the switch of form just above 16
 * times it, and the closed forms of the two fits. Each test builds its own reader, and the only
 * thing the tests share is the folder that writeFixture writes into.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestFiles.h"
#include "models/xray/IonizationCrossSectionBote2009.h"
#include "models/xray/XraySubshell.h"

namespace {

// Writes text to a named file in this process's folder and returns its path, and a second call
// with the same name overwrites the file.
std::filesystem::path writeFixture(const std::string& name, const std::string& text) {
    // One private folder per test process: checkouts tested at the same time must not share files.
    static const TestFolder testFolder;
    const std::filesystem::path& folder = testFolder.path();
    const std::filesystem::path path = folder / name;
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Cu K row of the published parameters (Ei, A1..A5, B1..B5, dA, dB, G1..G5).
const char* const kCopperK =
    "29,K,8.95025E+3,3.000E-3,5.003E-5,-3.480E-3,3.339E-3,-3.683E-3,0,0,0,0,0,7.650E-1,0,6.490E-8,3.024E-1,"
    "6.261E+0,-1.024E+0,4.543E-1";

// Values of the published parameters, from the README of the data's source.
struct CheckValue {
    int atomicNumber;
    int subshell;
    double energy_eV;
    double sigma_A2;
};

TEST(IonizationCrossSectionBote2009, ReproducesCheckValuesWithTheShippedFile) {
    IonizationCrossSectionBote2009 bote;
    ASSERT_TRUE(bote.readData("data/bote2009/bote2009_Parameters.csv"));
    EXPECT_EQ(bote.size(), 731u);
    const CheckValue cases[] = {
        {29, kSubshellK, 20000.0, 3.92576e-06},  {12, kSubshellL3, 77.1792, 3.85316e-02},
        {78, kSubshellM5, 2985.38, 2.02808e-04}, {23, kSubshellL1, 15399.3, 2.63508e-04},
        {1, kSubshellK, 687.86, 1.57729e-01},
    };
    for (const CheckValue& c : cases) {
        SCOPED_TRACE(c.atomicNumber);
        const double sigma = bote.computeCrossSection(c.energy_eV, c.atomicNumber, c.subshell, 0);
        // The expected values span about five decades, from 3.9e-6 to 0.16, so the test compares
        // the ratio to 1 rather than the absolute difference.
        EXPECT_NEAR(sigma / c.sigma_A2, 1.0, 1e-4);
    }
}

TEST(IonizationCrossSectionBote2009, ReaderKeepsOnlyRowsOfTwentyFields) {
    // Cutting at the last comma drops G5, which leaves 19 fields.
    const std::string nineteen = std::string(kCopperK).substr(0, std::string(kCopperK).rfind(','));
    // Each data row differs from the Cu K row by a single change, so that change alone decides
    // whether the row is kept. Row 35 swaps Ei for "x", because the first 15 characters of the Cu
    // K row are "29,K,8.95025E+3".
    const std::string text =
        std::string("# comment, with, commas\n") +
        "Z,subshell,Ei,A1,A2,A3,A4,A5,B1,B2,B3,B4,B5,dA,dB,G1,G2,G3,G4,G5\n" +  // heading
        "30," + nineteen.substr(3) + "\n" +                                     // 19 fields
        "31," + std::string(kCopperK).substr(3) + ",7\n" +                      // 21 fields
        "  32 , K ,8.95025E+3, 3.000E-3,,5.003E-5,-3.480E-3,3.339E-3,-3.683E-3,0,0,0,0,0,"
        "7.650E-1,0,6.490E-8,3.024E-1,6.261E+0,-1.024E+0,4.543E-1  \r\n" +
        "33,l3" + std::string(kCopperK).substr(4) + "\n" + "34,N1" + std::string(kCopperK).substr(4) + "\n" +
        "35,K,x" + std::string(kCopperK).substr(15) + "\n" + "\n" + kCopperK + "\n";
    IonizationCrossSectionBote2009 bote;
    ASSERT_TRUE(bote.readData(writeFixture("rows.csv", text)));

    // The 19-field and 21-field rows leave their elements without parameters.
    EXPECT_TRUE(bote.getParameters(30, kSubshellK).isEmpty());
    EXPECT_TRUE(bote.getParameters(31, kSubshellK).isEmpty());
    // Blanks around fields and two adjacent commas (one separator) still give the row.
    const IonizationCrossSectionBote2009Parameters& blanks = bote.getParameters(32, kSubshellK);
    EXPECT_DOUBLE_EQ(blanks.ionizationEnergy_eV, 8950.25);
    EXPECT_DOUBLE_EQ(blanks.A[0], 0.003);
    EXPECT_DOUBLE_EQ(blanks.G[4], 0.4543);
    // Unknown subshell names are stored apart, never found as one of the nine.
    EXPECT_EQ(bote.size(), 4u);  // 32 K, 33 "l3", 34 "N1" and 29 K
    for (int subshell = 0; subshell < IonizationCrossSectionBote2009::kSubshellCount; ++subshell) {
        EXPECT_TRUE(bote.getParameters(33, subshell).isEmpty());
        EXPECT_TRUE(bote.getParameters(34, subshell).isEmpty());
    }
    EXPECT_FALSE(bote.getParameters(33, IonizationCrossSectionBote2009::kUnknownSubshell).isEmpty());
    // The row whose Ei does not convert is dropped whole.
    EXPECT_TRUE(bote.getParameters(35, kSubshellK).isEmpty());

    // The plain Cu K row follows the blank line. Counting fields, field 14 is dA = 0.765, field 15
    // is dB = 0 and field 16 is G1.
    const IonizationCrossSectionBote2009Parameters& copper = bote.getParameters(29, kSubshellK);
    EXPECT_DOUBLE_EQ(copper.ionizationEnergy_eV, 8950.25);
    EXPECT_DOUBLE_EQ(copper.dA, 0.765);
    EXPECT_DOUBLE_EQ(copper.dB, 0.0);
    EXPECT_DOUBLE_EQ(copper.G[0], 6.49e-8);
}

TEST(IonizationCrossSectionBote2009, LaterRowsReplaceEarlierOnesAndAMissingFileChangesNothing) {
    IonizationCrossSectionBote2009 bote;
    ASSERT_TRUE(bote.readData(writeFixture("first.csv", std::string(kCopperK) + "\n")));
    const std::string replaced =
        "29,K,9000" + std::string(kCopperK).substr(std::string("29,K,8.95025E+3").size());
    ASSERT_TRUE(bote.readData(writeFixture("second.csv", replaced + "\n")));
    EXPECT_DOUBLE_EQ(bote.getParameters(29, kSubshellK).ionizationEnergy_eV, 9000.0);

    // Writing a file and then removing it gives a path in the fixture folder that is sure not to
    // exist.
    const std::filesystem::path missing = writeFixture("none.csv", "");
    std::filesystem::remove(missing);
    EXPECT_FALSE(bote.readData(missing));
    // The failed read keeps the row of the second file.
    EXPECT_EQ(bote.size(), 1u);
    EXPECT_DOUBLE_EQ(bote.getParameters(29, kSubshellK).ionizationEnergy_eV, 9000.0);

    IonizationCrossSectionBote2009 copy;
    copy = bote;
    // The assigned copy must give the same result as the original.
    EXPECT_DOUBLE_EQ(copy.computeCrossSection(20000.0, 29, kSubshellK, 0),
                     bote.computeCrossSection(20000.0, 29, kSubshellK, 0));
}

TEST(IonizationCrossSectionBote2009, ThresholdAndBranches) {
    IonizationCrossSectionBote2009 bote;
    ASSERT_TRUE(bote.readData(writeFixture("copper.csv", std::string(kCopperK) + "\n")));
    const IonizationCrossSectionBote2009Parameters& p = bote.getParameters(29, kSubshellK);
    const double ei = p.ionizationEnergy_eV;

    // Nothing comes out below or at Ei, whether the last argument is 0 or 1. A result only appears
    // strictly above Ei.
    EXPECT_EQ(bote.computeCrossSection(ei * 0.999, 29, kSubshellK, 0), 0.0);
    EXPECT_EQ(bote.computeCrossSection(ei * 0.999, 29, kSubshellK, 1), 0.0);
    EXPECT_EQ(bote.computeCrossSection(ei, 29, kSubshellK, 0), 0.0);
    EXPECT_GT(bote.computeCrossSection(ei * 1.001, 29, kSubshellK, 0), 0.0);
    // At 16 Ei the fit still applies; just above, the damped Bethe form, which meets it closely.
    const double atSixteen = bote.computeCrossSection(16.0 * ei, 29, kSubshellK, 0);
    // The exact equality shows that fit A, not an interpolation, is the form used at U = 16.
    EXPECT_EQ(atSixteen, IonizationCrossSectionBote2009::computeCrossSectionFitA(p, 16.0));
    // A factor of 1 + 1e-12 puts U just past 16. The two checks below show that another form is
    // taken there and that it stays within 0.2 % of the fit.
    const double above = bote.computeCrossSection(16.0 * ei * (1.0 + 1e-12), 29, kSubshellK, 0);
    EXPECT_NEAR(above / atSixteen, 1.0, 2e-3);
    EXPECT_NE(above, atSixteen);

    // No row, unknown atom or no energy: 0, never NaN.
    EXPECT_EQ(bote.computeCrossSection(20000.0, 28, kSubshellK, 0), 0.0);
    EXPECT_EQ(bote.computeCrossSection(20000.0, -3, kSubshellK, 0), 0.0);
    EXPECT_EQ(bote.computeCrossSection(20000.0, 29, 99, 0), 0.0);
    EXPECT_EQ(bote.computeCrossSection(0.0, 29, kSubshellK, 0), 0.0);
}

TEST(IonizationCrossSectionBote2009, FitsFollowTheirFormulas) {
    IonizationCrossSectionBote2009Parameters p;
    // The values are read in order: Ei = 100, A1..A5, B1..B5, dA, dB, G1..G5.
    const double values[IonizationCrossSectionBote2009Parameters::kCount] = {
        100.0, 0.5,  0.01, -0.2, 0.3,  -0.4,  0.6,  0.02, -0.1,
        0.2,   -0.3, 1.5,  2.0,  1e-5, 0.004, 20.0, -0.2, -0.6};
    p.setValues(values);
    const double U = 3.0;
    // At U = 3 the A terms trace as A1 + A2*3 + A3/4 + A4/4^3 + A5/4^5, where 4 is U + 1, and the
    // sum is squared.
    const double fitA =
        2.0 / 9.0 * 3.5189421719108402 * std::pow(0.5 + 0.03 - 0.2 / 4.0 + 0.3 / 64.0 - 0.4 / 1024.0, 2.0);
    // The B terms at U = 3 are B1 + B2*3 + B3/4 + B4*sqrt(3)/64 + B5*3/1024, and the sum is raised
    // to the fourth power.
    const double fitB =
        2.0 / 9.0 * 3.5189421719108402 *
        std::pow(0.6 + 0.06 - 0.1 / 4.0 + 0.2 * std::sqrt(3.0) / 64.0 - 0.3 * 3.0 / 1024.0, 4.0);
    EXPECT_NEAR(IonizationCrossSectionBote2009::computeCrossSectionFitA(p, U), fitA, 1e-15);
    EXPECT_NEAR(IonizationCrossSectionBote2009::computeCrossSectionFitB(p, U), fitB, 1e-15);
    // Fit B gives 0 below U = 1.
    EXPECT_EQ(IonizationCrossSectionBote2009::computeCrossSectionFitB(p, 0.99), 0.0);
    EXPECT_EQ(IonizationCrossSectionBote2009::computeCrossSectionBethe(p, 1500.0), 0.0);  // U < 16
}

}  // namespace
