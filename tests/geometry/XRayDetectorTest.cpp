/*
 * Exercises the X-ray detector model: its default geometry and constants, the choice of crystal,
 * the resolution and efficiency curves, the normal-distribution helpers, and the routines that add
 * a line or a continuum to a spectrum. A spectrum is an stcVec<> of channels of width w keV, where
 * channel k covers [k·w, (k+1)·w). The peak routines add into it and must never write outside it.
 * Several tests check one routine against another built from simpler pieces, such as a continuum
 * against one Gaussian peak per channel, with exact equality, so both routines must keep the same
 * arithmetic. The efficiency test writes a CSV into a test folder and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Pi.h"
#include "TestFiles.h"
#include "geometry/Microscope.h"
#include "geometry/XRayDetector.h"
#include "models/Element.h"

namespace {

// Radians per degree, so 40 * kDegree is an angle of 40 degrees in radians and angles.first /
// kDegree reads a stored angle back in degrees.
constexpr double kDegree = 0.0174532925199;

// Sums a spectrum from left to right, to check how much intensity a peak routine added or that it
// added none.
double sum(const stcVec<>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return s;
}

// Detector whose resolution sigma is exactly `sigma_keV` at every energy.
XRayDetector detectorWithSigma(double sigma_keV) {
    XRayDetector d;
    // A zero energy factor leaves only the noise term in the resolution, so sigma no longer
    // depends on energy.
    d.energyFactor_eV = 0.0;
    // noise_eV is a width in eV that computeResolutionSigma divides by 2.3548 and by 1000, as the
    // expected value in ResolutionAndDetectedIntensity shows. For example, a sigma of 0.05 keV
    // gives a noise of 117.74 eV.
    d.noise_eV = sigma_keV * 1000.0 * 2.3548;
    return d;
}

}  // namespace

// Pins every default a detector has before a microscope is set: a silicon crystal, the window
// thicknesses, the take-off angle, a direction straight down -z, and the solid angle. The expected
// values are exact literals, so any change to a default constant must be made here as well.
TEST(XRayDetectorTest, DefaultsWithoutMicroscope) {
    XRayDetector d;
    EXPECT_EQ(d.crystalAtomicNumber, 14.0);
    EXPECT_EQ(d.crystalDensity_g_cm3, getMassDensity_g_cm3(14));
    EXPECT_EQ(d.crystalKind, XRayDetector::kCrystalSilicon);
    EXPECT_EQ(d.alWindow_cm, 2e-6);
    EXPECT_EQ(d.moxtekWindow_cm, 3e-5);
    EXPECT_EQ(d.angles.first, 0.0);
    EXPECT_DOUBLE_EQ(d.angles.second, 1.5707963267910001);
    EXPECT_DOUBLE_EQ(d.takeOffAngle_rad, 0.698131700796);
    EXPECT_EQ(d.direction, (stcPoint{0, 0, -1}));
    EXPECT_EQ(d.effectiveTakeOffAngle_rad, PI / 2.0);
    EXPECT_EQ(d.inverseSinEffectiveTakeOffAngle, 1.0);
    EXPECT_DOUBLE_EQ(d.fractionalSolidAngle, 0.5 * (1.0 - 4.0 / std::sqrt(16.09)));
    // computeSolidAngle must stay exactly 4π times the stored fraction.
    EXPECT_DOUBLE_EQ(d.computeSolidAngle(), 4.0 * PI * d.fractionalSolidAngle);
    EXPECT_NEAR(d.computeSolidAngle(), 0.018, 0.0005);
    EXPECT_EQ(d.xrayBackgroundConstant, 3.759261260460627e42);
    // The characteristic constant stays zero until set() gives it the microscope's electron count,
    // as SetMakesTheCrystalSiliconAgain checks.
    EXPECT_EQ(d.xrayCharacteristicConstant, 0.0);
    EXPECT_EQ(d.brightFieldRange_rad[1], 0.01);
    EXPECT_EQ(d.darkFieldRange_rad[0], 0.02);
    EXPECT_EQ(d.haadfRange_rad[1], 0.3);
}

// setDefaultValues restores the noise to 50 eV but leaves angles.first as it was.
TEST(XRayDetectorTest, SetDefaultValuesKeepsTheAngleToTheNormal) {
    XRayDetector d;
    d.angles.first = 0.7;
    d.noise_eV = 99.0;
    d.setDefaultValues();
    EXPECT_EQ(d.angles.first, 0.7);
    EXPECT_EQ(d.noise_eV, 50.0);
}

TEST(XRayDetectorTest, CrystalKindFollowsTheExactAtomicNumber) {
    struct Case {
        double z;
        int kind;
        int densityOf;
    };
    const Case cases[] = {{14.0, 1, 14},  {32.0, 2, 32}, {14.5, -1, 14},
                          {31.9, -1, 31}, {0.0, -1, 0},  {97.0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        XRayDetector d;
        // Radius, thickness and distance are stored exactly as given, whatever the kind.
        d.setCrystal(c.z, 0.1, 0.2, 3.0);
        EXPECT_EQ(d.crystalKind, c.kind);
        EXPECT_EQ(d.crystalAtomicNumber, c.z);
        EXPECT_EQ(d.crystalDensity_g_cm3, getMassDensity_g_cm3(c.densityOf));
        EXPECT_EQ(d.crystalRadius_cm, 0.1);
        EXPECT_EQ(d.crystalThickness_cm, 0.2);
        EXPECT_EQ(d.crystalDistance_cm, 3.0);
    }
}

// set() keeps the crystal's size and distance from setCrystal but makes the material silicon
// again, so a germanium crystal has to be chosen again after set().
TEST(XRayDetectorTest, SetMakesTheCrystalSiliconAgain) {
    Microscope m;
    XRayDetector d;
    d.setCrystal(32.0, 0.25, 0.5, 6.0);
    d.set(AnglePair{0, 90 * kDegree, 1, 0, 0, 1}, 40 * kDegree, m);
    EXPECT_EQ(d.crystalKind, XRayDetector::kCrystalSilicon);
    EXPECT_EQ(d.crystalAtomicNumber, 14.0);
    EXPECT_EQ(d.crystalRadius_cm, 0.25);
    EXPECT_EQ(d.crystalThickness_cm, 0.5);
    EXPECT_EQ(d.crystalDistance_cm, 6.0);
    // A 40 degree take-off angle gives 50 degrees for the first angle, its complement.
    EXPECT_NEAR(d.angles.first / kDegree, 50.0, 1e-9);
    EXPECT_DOUBLE_EQ(d.xrayCharacteristicConstant, m.computeNumberOfElectrons());
}

// With no microscope, updateGeometry builds the direction from the stored angles alone. For
// example, 30 degrees gives (sin 30°, 0, -cos 30°) = (0.5, 0, -0.866), and the effective take-off
// angle stays π/2.
TEST(XRayDetectorTest, GeometryWithoutMicroscopeKeepsTheAngle) {
    XRayDetector d;
    d.angles.first = 30 * kDegree;
    d.angles.second = 0.0;
    d.updateGeometry(nullptr);
    EXPECT_NEAR(d.direction.x, 0.5, 1e-9);
    EXPECT_EQ(d.direction.y, 0.0);
    EXPECT_NEAR(d.direction.z, -std::cos(30 * kDegree), 1e-12);
    EXPECT_EQ(d.effectiveTakeOffAngle_rad, PI / 2.0);
}

TEST(XRayDetectorTest, ResolutionAndDetectedIntensity) {
    XRayDetector d;
    // The sigma in keV follows sqrt(E_eV·2.6231 + 50²)/2.3548/1000. At 1.74 keV that is
    // sqrt(4564.2 + 2500)/2354.8 ≈ 0.0357 keV.
    EXPECT_DOUBLE_EQ(d.computeResolutionSigma(1.74), std::sqrt(1740 * 2.6231 + 2500) / 2.3548 / 1000);
    EXPECT_NEAR(d.computeResolutionSigma(1.74), 0.036, 0.0005);

    d.xrayCharacteristicConstant = 5.0;
    d.xrayBackgroundConstant = 7.0;
    const double e = 5.0;
    // Both constants scale the same factor: the solid angle times the efficiency at the line's
    // energy.
    const double geometry = 4.0 * PI * d.fractionalSolidAngle * d.computeEfficiency(e);
    // Families 0 to 2 take the characteristic constant. Every other family, 3 and 100 included,
    // takes the background constant.
    for (unsigned family : {0u, 1u, 2u})
        EXPECT_DOUBLE_EQ(d.computeDetectedIntensity(e, family), geometry * 5.0);
    for (unsigned family : {3u, 100u})
        EXPECT_DOUBLE_EQ(d.computeDetectedIntensity(e, family), geometry * 7.0);
}

TEST(XRayDetectorTest, EfficiencyBoundsAndTransparentDetector) {
    XRayDetector d;
    // The efficiency is cut to exactly 0 at 0.009 keV and at negative energies. Above the cut it
    // must stay within [0, 1].
    EXPECT_EQ(d.computeEfficiency(0.009), 0.0);
    EXPECT_EQ(d.computeEfficiency(-1.0), 0.0);
    for (double e = 0.1; e < 20.0; e += 0.37) {
        const double eff = d.computeEfficiency(e);
        ASSERT_GE(eff, 0.0);
        ASSERT_LE(eff, 1.0);
    }

    // With the crystal thickness and both windows at zero, the efficiency is expected to be
    // exactly 1 at every energy tried, from 0.01 to 15 keV.
    XRayDetector open;
    open.crystalThickness_cm = 0.0;
    open.alWindow_cm = 0.0;
    open.moxtekWindow_cm = 0.0;
    for (double e : {0.01, 0.5, 1.0, 5.0, 15.0}) EXPECT_EQ(open.computeEfficiency(e), 1.0) << e;
}

TEST(XRayDetectorTest, EfficiencyIsAboutOneBetween3And10keV) {
    XRayDetector d;
    for (double e = 3.0; e <= 10.0; e += 0.5) {
        SCOPED_TRACE(e);
        EXPECT_GT(d.computeEfficiency(e), 0.98);
    }
    // Thin windows absorb soft X-rays; a thick crystal still stops most hard ones.
    EXPECT_LT(d.computeEfficiency(0.2), d.computeEfficiency(3.0));
}

TEST(XRayDetectorTest, NormalProbabilityAndGaussianIntegral) {
    // The rational approximation itself (values evaluated independently from its coefficients), not
    // the exact error function: spectra must match what the approximation gives.
    const double pinned[][2] = {{0.5, 0.6916530313401025},
                                {1.0, 0.8412067140840578},
                                {2.0, 0.9771566571735627},
                                {3.0, 0.9986513228902991}};
    for (const auto& p : pinned)
        EXPECT_NEAR(XRayDetector::computeNormalProbability(p[0]), p[1], 1e-15) << p[0];
    // Across (0, 10) the approximation must stay within 3e-4 of the exact normal distribution
    // function, 0.5·erfc(-x/√2).
    for (double x = 0.005; x < 10.0; x += 0.005) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(XRayDetector::computeNormalProbability(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 3e-4);
    }
    // computeGaussianIntegral(a, b) is the mass of a unit normal between a and b, built from the
    // same approximation. (0, 1) is Φ(1) - 0.5 and (-2, -1) is Φ(2) - Φ(1), with the pinned
    // values. Swapping the bounds gives the same value.
    EXPECT_NEAR(XRayDetector::computeGaussianIntegral(-10, 10), 1.0, 1e-8);
    EXPECT_EQ(XRayDetector::computeGaussianIntegral(0, 0), 0.0);
    EXPECT_EQ(XRayDetector::computeGaussianIntegral(1, -1), XRayDetector::computeGaussianIntegral(-1, 1));
    EXPECT_NEAR(XRayDetector::computeGaussianIntegral(-1, 1), 0.6824134281681156, 1e-15);
    EXPECT_NEAR(XRayDetector::computeGaussianIntegral(0, 1), 0.8412067140840578 - 0.5, 1e-15);
    EXPECT_NEAR(XRayDetector::computeGaussianIntegral(-2, -1), 0.9771566571735627 - 0.8412067140840578,
                1e-15);

    // A zero sigma gives 0. Otherwise the result is the normal density: points 2 apart with sigma
    // 2 are one sigma away, giving exp(-0.5)/(2√2π).
    EXPECT_EQ(XRayDetector::computeGaussianDensity(0.0, 1.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(XRayDetector::computeGaussianDensity(2.0, 3.0, 3.0), 1.0 / (2.0 * std::sqrt(2.0 * PI)));
    EXPECT_DOUBLE_EQ(XRayDetector::computeGaussianDensity(2.0, 5.0, 3.0),
                     std::exp(-0.5) / (2.0 * std::sqrt(2.0 * PI)));
}

// addUnbroadenedPeak puts the whole intensity into channel floor(E / w). It adds nothing when E ≤
// 0, when the intensity ≤ 0, or when the channel lies past the end.
TEST(XRayDetectorTest, UnbroadenedPeakGoesIntoItsChannel) {
    stcVec<> s(10);
    XRayDetector::addUnbroadenedPeak(s, 0.0, 5.0, 0.01);
    XRayDetector::addUnbroadenedPeak(s, 0.05, 0.0, 0.01);
    XRayDetector::addUnbroadenedPeak(s, 0.05, -1.0, 0.01);
    EXPECT_EQ(sum(s), 0.0);
    XRayDetector::addUnbroadenedPeak(s, std::nextafter(0.04, 0.0), 2.0, 0.01);  // just below channel 4
    EXPECT_EQ(s.data()[3], 2.0);
    XRayDetector::addUnbroadenedPeak(s, 0.1, 1.0, 0.01);  // channel 10: beyond the spectrum
    // A huge energy must not turn into a valid channel index when converted.
    XRayDetector::addUnbroadenedPeak(s, 1e30, 1.0, 0.01);
    EXPECT_EQ(sum(s), 2.0);
}

// addGaussianPeak samples the density at each channel centre, scales it by intensity·w, and covers
// only channels within 3 sigma of the line. The total is therefore about 99.73% of the intensity,
// not all of it.
TEST(XRayDetectorTest, GaussianPeakAddsTheDensityAtChannelCentres) {
    const XRayDetector d;
    const double w = 0.01, e = 5.0, intensity = 1000.0;
    const double sigma = d.computeResolutionSigma(e);
    stcVec<> s(2048);
    d.addGaussianPeak(s, e, intensity, w);
    EXPECT_NEAR(sum(s), intensity * 0.9973, intensity * 0.01);
    const int k = 500;
    EXPECT_DOUBLE_EQ(s.data()[k],
                     XRayDetector::computeGaussianDensity(sigma, (k + 0.5) * w, e) * intensity * w);
    // Channels just beyond ±3 sigma must stay untouched.
    EXPECT_EQ(s.data()[static_cast<int>((e - 3.0 * sigma) / w) - 1], 0.0);
    EXPECT_EQ(s.data()[static_cast<int>((e + 3.0 * sigma) / w) + 1], 0.0);

    // Refused inputs and lines at or past the ends of the spectrum.
    stcVec<> t(100);
    d.addGaussianPeak(t, -0.1, intensity, w);
    d.addGaussianPeak(t, e, 0.0, w);
    d.addGaussianPeak(t, e, intensity, 0.0);
    // A NaN energy is refused like a negative one.
    d.addGaussianPeak(t, std::nan(""), intensity, w);
    EXPECT_EQ(sum(t), 0.0);
    d.addGaussianPeak(t, 0.0, intensity, w);  // E = 0 is accepted
    EXPECT_GT(t.data()[0], 0.0);
    d.addGaussianPeak(t, 1.02, intensity, w);  // just beyond: the tail reaches the last channel
    EXPECT_GT(t.data()[99], 0.0);
    stcVec<> empty;
    // An empty spectrum must be accepted and left empty.
    d.addGaussianPeak(empty, e, intensity, w);
}

// addBroadenedPeak gives each channel the Gaussian mass over its own span, so the total comes
// close to the whole intensity. With w = 0.01 and E = 5.005, the line sits at the centre of
// channel 500, whose share is the mass within ±0.005/sigma.
TEST(XRayDetectorTest, BroadenedPeakSpreadsOverThreeSigma) {
    const XRayDetector d;
    const double w = 0.01, e = 5.005, intensity = 1000.0;
    stcVec<> s(2048);
    d.addBroadenedPeak(s, e, intensity, w);
    EXPECT_NEAR(sum(s), intensity, intensity * 0.005);
    const double sigma = d.computeResolutionSigma(e);
    const int k0 = 500;
    EXPECT_NEAR(s.data()[k0],
                intensity * XRayDetector::computeGaussianIntegral(-0.005 / sigma, 0.005 / sigma), 1e-9);
    // The upward pass stops after the first channel starting 3 sigma above; the downward pass after
    // the first channel ending 3 sigma below.
    int highest = k0, lowest = k0;
    while (s.data()[highest + 1] != 0.0) ++highest;
    while (s.data()[lowest - 1] != 0.0) --lowest;
    EXPECT_GE(highest * w - e, 3.0 * sigma);
    EXPECT_LT((highest - 1) * w - e, 3.0 * sigma);
    EXPECT_LE((lowest + 1) * w - e, -3.0 * sigma);
    EXPECT_GT((lowest + 2) * w - e, -3.0 * sigma);
}

TEST(XRayDetectorTest, BroadenedPeakNearChannelZero) {
    // A line in channel 0 is treated by the upward pass.
    const XRayDetector d = detectorWithSigma(0.001);
    stcVec<> s(10);
    d.addBroadenedPeak(s, 0.005, 1.0, 0.01);
    EXPECT_NEAR(s.data()[0], XRayDetector::computeGaussianIntegral(-5.0, 5.0), 1e-12);

    // With a wide peak in channel 5 the downward pass ends at channel 1; channel 0 stays empty.
    const XRayDetector wide = detectorWithSigma(1.0);
    stcVec<> t(10);
    wide.addBroadenedPeak(t, 0.055, 1.0, 0.01);
    EXPECT_EQ(t.data()[0], 0.0);
    for (int k = 1; k < 10; ++k) EXPECT_GT(t.data()[k], 0.0) << k;

    // Zero energy, zero intensity and negative intensity all add nothing.
    stcVec<> u(10);
    d.addBroadenedPeak(u, 0.0, 1.0, 0.01);
    d.addBroadenedPeak(u, 0.05, 0.0, 0.01);
    d.addBroadenedPeak(u, 0.05, -1.0, 0.01);
    EXPECT_EQ(sum(u), 0.0);
}

// A line beyond the last channel used to spread its lower tail past the end of the spectrum.
TEST(XRayDetectorTest, BroadeningNeverWritesOutsideTheSpectrum) {
    // For lines inside the spectrum, at its end and far beyond it, every routine must leave 100
    // finite values, and the background sum must be set to a non-negative value.
    const XRayDetector d = detectorWithSigma(0.05);
    const double w = 0.01;
    for (double e : {0.995, 1.0, 1.02, 1.1, 5.0, 1e12, 1e300}) {
        SCOPED_TRACE(e);
        // Exactly 100 doubles on the heap, so the sanitizer sees any write past the end.
        stcVec<> s(100);
        stcVec<> background(100);
        background.fill(1.0);
        d.addBroadenedPeak(s, e, 1.0, w);
        double backgroundSum = -1.0;
        d.addBroadenedPeakWithBackground(s, background, e, 1.0, backgroundSum, w);
        EXPECT_GE(backgroundSum, 0.0);
        d.addGaussianPeak(s, e, 1.0, w);
        XRayDetector::addUnbroadenedPeak(s, e, 1.0, w);
        for (double x : s) ASSERT_TRUE(std::isfinite(x));
    }
    // The tail of a line just past the end reaches the last channels.
    stcVec<> s(100);
    d.addBroadenedPeak(s, 1.02, 1.0, w);
    // For a line at 1.02 with sigma 0.05, channel 99 covers [0.99, 1.00). That is -0.03 to -0.02
    // keV from the line, or -0.6 to -0.4 sigma.
    EXPECT_NEAR(s.data()[99], XRayDetector::computeGaussianIntegral(-0.03 / 0.05, -0.02 / 0.05), 1e-12);
}

// addBroadenedPeakWithBackground adds the same broadened peak as addBroadenedPeak, with the sign
// of the intensity. It also sums the background over the peak's channels plus one channel below
// and two above.
TEST(XRayDetectorTest, BroadenedPeakWithBackgroundSumsUnderThePeak) {
    const XRayDetector d = detectorWithSigma(0.02);
    const double w = 0.01;
    stcVec<> background(100);
    for (int k = 0; k < 100; ++k) background.data()[k] = k;

    stcVec<> s(100), plain(100);
    double backgroundSum = -1.0;
    d.addBroadenedPeakWithBackground(s, background, 0.505, -2.0, backgroundSum, w);
    d.addBroadenedPeak(plain, 0.505, 2.0, w);
    // An intensity of -2 must give exactly the negative of the +2 peak in every channel.
    for (int k = 0; k < 100; ++k) ASSERT_EQ(s.data()[k], -plain.data()[k]) << k;  // a negative peak

    int highest = 50, lowest = 50;
    while (plain.data()[highest + 1] != 0.0) ++highest;
    while (plain.data()[lowest - 1] != 0.0) --lowest;
    double expected = 0.0;
    for (int k = lowest - 1; k <= highest + 2; ++k) expected += k;
    // The background values are small integers, so the sum is exact and can be compared with ==.
    EXPECT_EQ(backgroundSum, expected);

    // Nothing at all, the sum included, for a zero intensity or a non-positive energy.
    backgroundSum = -1.0;
    d.addBroadenedPeakWithBackground(s, background, 0.5, 0.0, backgroundSum, w);
    d.addBroadenedPeakWithBackground(s, background, 0.0, 1.0, backgroundSum, w);
    EXPECT_EQ(backgroundSum, -1.0);

    // An empty background gives a sum of 0; the ends are clamped to the background.
    stcVec<> empty;
    d.addBroadenedPeakWithBackground(s, empty, 0.5, 1.0, backgroundSum, w);
    EXPECT_EQ(backgroundSum, 0.0);
    stcVec<> shortBackground(3);
    shortBackground.fill(1.0);
    // A line in channel 0 with a background of three channels: the range is clamped to channels 0
    // to 2, giving a sum of 3.
    d.addBroadenedPeakWithBackground(s, shortBackground, 0.005, 1.0, backgroundSum, w);
    EXPECT_EQ(backgroundSum, 3.0);
}

// writeXrayDetectorEfficiency appends _XrayDetectorEfficiency.csv to the base path and writes one
// "energy, efficiency" line per 1 eV step from 0 up to below the maximum. For 20 keV that is 20000
// lines, with line k at k/1000 keV. Lines end without a carriage return, and efficiencies carry
// six significant digits.
TEST(XRayDetectorTest, EfficiencyFile) {
    const XRayDetector d;
    const TestFolder folder;
    const std::filesystem::path base = folder / "detector";
    const std::string file = base.string() + "_XrayDetectorEfficiency.csv";
    {
        std::ofstream old(file, std::ios::binary);
        old << std::string(1000000, 'x');  // an older, longer file is replaced, not patched
    }
    d.writeXrayDetectorEfficiency(base.string(), 20.0);
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.front(), "0, 0");
    EXPECT_EQ(lines[9], "0.009, 0");
    EXPECT_EQ(lines.back().substr(0, 8), "19.999, ");
    for (const std::string& l : lines) ASSERT_EQ(l.find('\r'), std::string::npos);
    double e = 0, eff = 0;
    ASSERT_EQ(std::sscanf(lines[10].c_str(), "%lf, %lf", &e, &eff), 2);
    EXPECT_DOUBLE_EQ(e, 0.01);
    ASSERT_EQ(std::sscanf(lines[5000].c_str(), "%lf, %lf", &e, &eff), 2);
    EXPECT_NEAR(eff, d.computeEfficiency(5.0), 1e-5);  // six significant digits
    in.close();
    std::filesystem::remove(file);

    // A folder that does not exist: an error record, no file, no crash.
    const std::filesystem::path missing = folder / "no_such_dir" / "x";
    d.writeXrayDetectorEfficiency(missing.string(), 20.0);
    EXPECT_FALSE(std::filesystem::exists(missing.string() + "_XrayDetectorEfficiency.csv"));
}

namespace {

// A detected bremsstrahlung continuum: Kramers' law through the detector's windows and crystal,
// with their absorption edges.
stcVec<> detectedContinuum(const XRayDetector& d, double E0, int channels) {
    stcVec<> counts(channels);
    const double w = E0 / channels;
    for (int j = 0; j < channels; ++j) {
        // Each channel is taken at its centre, so the first energy is w/2 rather than 0, which
        // keeps (E0 - e)/e finite.
        const double e = (j + 0.5) * w;
        counts.data()[j] = (E0 - e) / e * d.computeEfficiency(e);
    }
    return counts;
}

// Builds the reference for addGaussianContinuum: one addGaussianPeak per channel, at its centre,
// into a fresh spectrum of the same length.
stcVec<> channelByChannel(const XRayDetector& d, const stcVec<>& counts, double w) {
    stcVec<> s(counts.length());
    for (int j = 0; j < counts.length(); ++j) d.addGaussianPeak(s, (j + 0.5) * w, counts.data()[j], w);
    return s;
}

}  // namespace

TEST(XRayDetectorTest, GaussianContinuumIsTheSumOfItsChannelPeaks) {
    const XRayDetector d;
    // Channels of 10 and 5 eV at 20 keV, of 5 eV at 30 keV: every channel is its own peak, to the bit.
    for (const auto& [E0, channels] : {std::pair{20.0, 2000}, std::pair{20.0, 4000}, std::pair{30.0, 6000}}) {
        SCOPED_TRACE(channels);
        const double w = E0 / channels;
        const stcVec<> counts = detectedContinuum(d, E0, channels);
        stcVec<> s(channels);
        d.addGaussianContinuum(s, counts, w);
        const stcVec<> exact = channelByChannel(d, counts, w);
        // The comparison is exact, so any change to the order of additions in either routine shows
        // up here.
        for (int k = 0; k < channels; ++k) ASSERT_EQ(s.data()[k], exact.data()[k]) << k;
    }
}

// Far narrower channels than the resolution: runs of channels become one peak, and the spectrum stays
// within a few parts in ten thousand of the channel-by-channel sum, edges included.
TEST(XRayDetectorTest, GaussianContinuumOfNarrowChannelsKeepsItsShape) {
    XRayDetector d;
    const int channels = 65536;
    const double E0 = 30.0, w = E0 / channels;
    const stcVec<> counts = detectedContinuum(d, E0, channels);
    stcVec<> s(channels);
    d.addGaussianContinuum(s, counts, w);
    const stcVec<> exact = channelByChannel(d, counts, w);
    double largest = 0.0, error = 0.0, total = 0.0, exactTotal = 0.0;
    for (int k = 0; k < channels; ++k) {
        largest = std::max(largest, exact.data()[k]);
        error = std::max(error, std::fabs(s.data()[k] - exact.data()[k]));
        total += s.data()[k];
        exactTotal += exact.data()[k];
    }
    // Every channel must be within 3e-4 of the largest reference channel, and the totals within
    // one part per million.
    EXPECT_LT(error, 3e-4 * largest);
    EXPECT_NEAR(total, exactTotal, 1e-6 * exactTotal);
    // Empty and zero counts add nothing.
    stcVec<> none(channels);
    // A counts array of zeros must leave the spectrum empty.
    d.addGaussianContinuum(none, stcVec<>(channels), w);
    EXPECT_EQ(sum(none), 0.0);
}
