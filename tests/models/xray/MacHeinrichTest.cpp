#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DebugLog.h"
#include "models/xray/MacHeinrich.h"
#include "models/xray/XrayLine.h"

namespace {

TEST(MacHeinrichData, FixedValuesOnlyAtTheExactLineEnergy) {
    const double cuKa1 = getXrayLineEnergy_keV(29, kLineKa1);
    const double cuKa2 = getXrayLineEnergy_keV(29, kLineKa2);
    EXPECT_EQ(MacHeinrichData_cm2_g(cuKa1, 29.0), 52.4);
    EXPECT_EQ(MacHeinrichData_cm2_g(cuKa2, 29.0), 52.4);
    const double lambda = 12.3779 / (cuKa1 + 1e-9);
    EXPECT_DOUBLE_EQ(MacHeinrichData_cm2_g(cuKa1 + 1e-9, 29.0), 16.45 * std::pow(lambda, 2.73));
    EXPECT_EQ(MacHeinrichData_cm2_g(getXrayLineEnergy_keV(79, kLineMa), 79.0), 1060.0);
    EXPECT_EQ(MacHeinrichData_cm2_g(getXrayLineEnergy_keV(13, kLineKa1), 28.0), 4234.0);
    // The absorber decides: Cu K-alpha in nickel is no fixed pair.
    EXPECT_NE(MacHeinrichData_cm2_g(cuKa1, 28.0), 52.4);
}

TEST(MacHeinrichData, PowerLawPerInterval) {
    struct Case {
        double energy_keV, Z, C, n;
    };
    const Case cases[] = {
        {2.0, 13.0, 14.87, 2.78},    // Al beyond its K edge (7.951 A)
        {1.0, 13.0, 1.18, 2.73},     // Al between K and L
        {10.0, 29.0, 126.8, 2.71},   // Cu beyond K (1.38 A)
        {5.0, 29.0, 16.45, 2.73},    // Cu between K and L1 (11.27 A)
        {1.0, 29.0, 14.06, 2.73},    // Cu between L1 and L2 (13.02 A)
        {0.94, 29.0, 7.397, 2.73},   // Cu between L2 and L3 (13.29 A): the stand-in interval
        {0.5, 29.0, 27.11, 1.63},    // Cu below L3, with the stand-in's own exponent
        {0.8, 26.0, 10.57, 2.6},     // Fe between L1 (14.68 A) and L2 (17.22 A)
        {0.71, 26.0, 7.272, 2.6},    // Fe between L2 and L3 (17.54 A)
        {0.5, 26.0, 13.21, 1.78},    // Fe below L3
        {0.2, 20.0, 21.08, 1.52},    // Ca below L3 (35.81 A)
        {0.5, 32.0, 14.05, 1.95},    // Ge below L3 (10.19 A)
        {14.0, 79.0, 232.0, 2.59},   // Au between L1 (0.863 A) and L2 (0.903 A)
        {12.0, 79.0, 167.0, 2.59},   // Au between L2 and L3 (1.04 A)
        {15.0, 79.0, 272.0, 2.59},   // Au at shorter wavelengths than L1: the K interval's law
        {10.0, 79.0, 67.64, 2.6},    // Au between L3 and M1
        {2.5, 79.0, 41.8, 2.6},      // Au between M3 (4.522 A) and M4
        {2.0, 79.0, 22.5, 2.22},     // Au beyond M5 (5.629 A)
        {5.0, 3.0, 0.135, 2.88},     // Li
        {0.05, 3.0, 0.1575, 1.95},   // Li below its K edge (226.7 A): the stand-in interval
        {0.277, 6.0, 0.4778, 2.27},  // C below its K edge (43.63 A)
        {0.3, 6.0, 1.453, 2.86},     // C just above it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Z) + " at " + std::to_string(c.energy_keV));
        const double lambda = 12.3779 / c.energy_keV;
        EXPECT_DOUBLE_EQ(MacHeinrichData_cm2_g(c.energy_keV, c.Z), c.C * std::pow(lambda, c.n));
    }
}

TEST(MacHeinrichData, TungstenByEnergy) {
    EXPECT_DOUBLE_EQ(MacHeinrichData_cm2_g(69.6, 74.0), 1344.73 * std::pow(12.3779 / 69.6, 2.85));
    EXPECT_DOUBLE_EQ(MacHeinrichData_cm2_g(69.5, 74.0), 233.79 * std::pow(12.3779 / 69.5, 2.65));
    EXPECT_DOUBLE_EQ(MacHeinrichData_cm2_g(11.8, 74.0), 223.05 * std::pow(12.3779 / 11.8, 2.6143));
    EXPECT_DOUBLE_EQ(MacHeinrichData_cm2_g(11.0, 74.0), 197.21 * std::pow(12.3779 / 11.0, 2.3554));
    EXPECT_DOUBLE_EQ(MacHeinrichData_cm2_g(5.0, 74.0), 54.46 * std::pow(12.3779 / 5.0, 2.575));
}

TEST(MacHeinrichData, NoConstantsGiveZeroWithAnErrorRecord) {
    LogCapture capture;
    EXPECT_EQ(MacHeinrichData_cm2_g(5.0, 2.0), 0.0);
    EXPECT_EQ(MacHeinrichData_cm2_g(5.0, 86.0), 0.0);
    EXPECT_EQ(MacHeinrichData_cm2_g(5.0, std::nan("")), 0.0);
    const std::string log = capture.text();
    EXPECT_NE(log.find("Error no MAC for this atomic number: 2\n"), std::string::npos);
    EXPECT_NE(log.find("No data for atomic number 86which has a wavelength 2.47558"), std::string::npos);
}

TEST(MacHeinrichParameters, GoldenValuesPerInterval) {
    // The formulas evaluated independently in double precision with the element and edge tables.
    struct Case {
        const char* interval;
        double energy_keV, Z, mac;
    };
    const Case cases[] = {
        {"Cu K at the edge", 8.979, 29, 293.10331715316573},
        {"Cu L1 just below K", 8.978999999999997, 29, 38.679071414371883},
        {"Cu L1", 8.047, 29, 52.398304540792921},
        {"Cu M1", 0.5, 29, 6029.2733232317923},
        {"Au M3", 2.8, 79, 2540.1043460174619},
        {"Au M5", 2.21, 79, 1543.9297717123638},
        {"Au N1", 1.0, 79, 5116.514754169204},
        {"C below K: missing L1 edge reaches down to 0", 0.2, 6, 4808.2231773234771},
        {"C K, Z <= 5.5 form not used", 1.0, 6, 2154.0465317987741},
        // Where the formulas as first written went negative or far off: Heinrich's K-interval forms
        // for Z >= 50 and 57, and curium below the K edge of the ionisation table (the edge table has
        // none). (Below N1, where the scheme has only a ramp, the stand-in intervals hold: see the
        // absorption tables' band test.)
        {"Sn K", 29.5, 50, 36.705748294238454},
        {"Cm below K", 10.0, 96, 687.32859743734139},
    };
    ASSERT_EQ(8.979 * 1000.0, 8979.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        EXPECT_NEAR(MacHeinrichParameters_cm2_g(c.energy_keV, c.Z) / c.mac, 1.0, 1e-12);
    }
    EXPECT_EQ(MacHeinrichParameters_cm2_g(0.0, 29.0), 1e7);
    // Si at 10 eV, where the formula gives -5.8e4: a stand-in interval holds it.
    EXPECT_GT(MacHeinrichParameters_cm2_g(0.010, 14.0), 1e3);
    EXPECT_EQ(MacHeinrichParameters_cm2_g(5.0, 0.0), 0.0);
    EXPECT_EQ(MacHeinrichParameters_cm2_g(5.0, 97.0), 0.0);
}

TEST(MacHeinrichParameters, BelowTheN1EdgeKeepsTheMagnitudeOfTheTables) {
    // C K-alpha in gold, about 1.7e4 cm2/g in Chantler's table; Heinrich's ramp from 10 eV gave
    // 4.0e4, the coefficient squared about 2; the stand-in interval follows the table.
    const double mac = MacHeinrichParameters_cm2_g(0.277, 79.0);
    EXPECT_GT(mac, 1e4);
    EXPECT_LT(mac, 5e4);
}

}  // namespace
