#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/XRayDetector.h"
#include "geometry/stcVec.h"
#include "results/XraySimulatedSpectraRegionResults.h"
#include "results/XraySimulatedSpectraResults.h"

using Spectra = XraySimulatedSpectraRegionResults;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

stcVec<> vectorOf(std::initializer_list<double> values) {
    stcVec<> v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values) v[i++] = x;
    return v;
}
}  // namespace

TEST(XraySimulatedSpectraFormulas, NormalDeviateMatchesQuantiles) {
    struct Case {
        double p, z;
    };
    // Standard normal quantiles; the two-term rational approximation is good to 3e-3.
    for (const Case& c : {Case{0.5, 0.0}, Case{0.975, 1.959964}, Case{0.025, -1.959964}, Case{0.841345, 1.0},
                          Case{0.001, -3.090232}, Case{0.999, 3.090232}}) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(Spectra::sampleNormalDeviate(c.p), c.z, 3e-3);
    }
    // The far tails are capped at t = 6.43 on both sides; a draw of exactly 0 stays finite.
    const double cap = 6.43 - (2.30753 + 0.27061 * 6.43) / (1 + 0.99229 * 6.43 + 0.04481 * 6.43 * 6.43);
    EXPECT_DOUBLE_EQ(Spectra::sampleNormalDeviate(1.0), cap);
    EXPECT_DOUBLE_EQ(Spectra::sampleNormalDeviate(1.0 - 1e-12), cap);
    EXPECT_DOUBLE_EQ(Spectra::sampleNormalDeviate(0.0), -cap);
}

TEST(XraySimulatedSpectraFormulas, ChargeCollectionEfficiency) {
    const double Ld = 500.0, D = 2000.0, q = 1.0;
    EXPECT_EQ(Spectra::computeChargeCollectionEfficiency(Ld, Ld, D, q), 1.0);
    EXPECT_EQ(Spectra::computeChargeCollectionEfficiency(1e5, Ld, D, q), 1.0);
    // At the entrance face: exp(-Ld / (D sqrt(1 - q / (q + 1)))).
    EXPECT_NEAR(Spectra::computeChargeCollectionEfficiency(0.0, Ld, D, q),
                std::exp(-500.0 / (2000.0 * std::sqrt(0.5))), 1e-15);
    double previous = 0.0;
    for (double z = 0.0; z < Ld; z += 50.0) {
        const double c = Spectra::computeChargeCollectionEfficiency(z, Ld, D, q);
        EXPECT_GT(c, previous) << z;
        EXPECT_LT(c, 1.0) << z;
        previous = c;
    }
    // Unguarded detector values give NaN here; the measured channel drops such a photon.
    EXPECT_TRUE(std::isnan(Spectra::computeChargeCollectionEfficiency(0.0, Ld, 0.0, q)));
    EXPECT_TRUE(std::isnan(Spectra::computeChargeCollectionEfficiency(100.0, Ld, D, -2.0)));
}

TEST(XraySimulatedSpectraFormulas, CumulativeTableAndIndex) {
    stcVec<> cumulative;
    EXPECT_EQ(Spectra::computeCumulativeProbabilities(vectorOf({1, 2, 0, 1}), cumulative), 4.0);
    ASSERT_EQ(cumulative.length(), 4);
    EXPECT_EQ(cumulative[0], 0.25);
    EXPECT_EQ(cumulative[1], 0.75);
    EXPECT_EQ(cumulative[2], 0.75);
    EXPECT_EQ(cumulative[3], 1.0);
    struct Case {
        double x;
        int index;
    };
    for (const Case& c : {Case{1e-12, 0}, Case{0.25, 0}, Case{0.2500001, 1}, Case{0.75, 1}, Case{0.9, 3},
                          Case{1.0, 3}, Case{1.0 + 1e-9, 3}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Spectra::findCumulativeIndex(cumulative, c.x), c.index);
    }
    // Nothing to draw from: zeros rather than 0 / 0, and the draw falls back to the last index.
    EXPECT_EQ(Spectra::computeCumulativeProbabilities(vectorOf({0, 0, 0}), cumulative), 0.0);
    ASSERT_EQ(cumulative.length(), 3);
    for (double v : cumulative) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(Spectra::findCumulativeIndex(cumulative, 0.5), 2);
    EXPECT_EQ(Spectra::computeCumulativeProbabilities(stcVec<>(), cumulative), 0.0);
    EXPECT_EQ(Spectra::findCumulativeIndex(cumulative, 0.5), -1);
}

TEST(XraySimulatedSpectraFormulas, AbsorptionPoint) {
    const double L_cm = -1e-4;  // 1 micrometre attenuation length
    const double distance_A = 4e8;
    // Straight in: the point lies on the axis at the sampled depth.
    const stcPoint axial = Spectra::computeAbsorptionPoint(1.0, 0.0, 0.5, L_cm, distance_A);
    EXPECT_DOUBLE_EQ(axial.z, std::log(0.9999989 * 0.5 + 1e-6) * L_cm * 1e8);
    EXPECT_NEAR(axial.x, 0.0, 1e-9);
    EXPECT_NEAR(axial.y, 0.0, 1e-9);
    // No depth exceeds ln(1e-6) attenuation lengths; u close to 1 is close to the face.
    const double deepest = Spectra::computeAbsorptionPoint(0.0, 0.0, 0.0, L_cm, distance_A).z;
    EXPECT_DOUBLE_EQ(deepest, std::log(1e-6) * L_cm * 1e8);
    EXPECT_NEAR(deepest, 13.8155 * 1e4, 1.0);
    const double shallowest = Spectra::computeAbsorptionPoint(0.0, 0.0, 1.0 - 1e-12, L_cm, distance_A).z;
    EXPECT_GE(shallowest, 0.0);
    EXPECT_LT(shallowest, 1e-2);
    // Oblique: enters the face at the radius tan(theta) x distance and goes on at theta.
    const double theta = 0.05, phi = 0.5 * 3.141592653589793;
    const stcPoint oblique = Spectra::computeAbsorptionPoint(phi, theta, 0.3, L_cm, distance_A);
    const double depth = std::log(0.9999989 * 0.3 + 1e-6) * L_cm * 1e8;
    EXPECT_NEAR(oblique.x, 0.0, 1e-3);
    EXPECT_NEAR(oblique.y, depth * std::sin(theta) + std::tan(theta) * distance_A, 1e-3);
    EXPECT_NEAR(oblique.z, depth * std::cos(theta), 1e-9);
}

TEST(XraySimulatedSpectraFormulas, MeasuredChannel) {
    struct Case {
        const char* name;
        double J, E0, w;
        int channel;
    };
    const Case cases[] = {
        {"SlightlyNegative", -0.004, 20.0, 0.01, 0},
        {"VeryNegative", -5.0, 20.0, 0.01, 0},
        {"Zero", 0.0, 20.0, 0.01, 0},
        {"Inside", 8.0455, 20.0, 0.01, 804},
        {"AtE0", 20.0, 20.0, 0.01, 2000},  // a channel past the spectrum: the caller drops it
        {"AboveE0", 20.0001, 20.0, 0.01, -1},
        {"NaN", kNaN, 20.0, 0.01, -1},
        {"ZeroWidth", 1.0, 20.0, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Spectra::computeMeasuredChannel(c.J, c.E0, c.w), c.channel);
    }
}

TEST(XraySimulatedSpectraFormulas, IncompleteChargeCollectionCases) {
    const int n = 2000;
    const double w = 0.01, E = 8.0478, noise = 50.0;
    const double sigma = std::sqrt(E * 1000 * 2.306 + noise * noise) / 1000 / 2.3548;
    auto probability = [&](int j) {
        return XRayDetector::computeGaussianIntegral((j * w - E) / sigma, ((j + 1) * w - E) / sigma);
    };
    const int peakChannel = static_cast<int>(E / w);
    double icc = -1, mean = -1;

    // A response that follows the Gaussian channel by channel inside the window.
    stcVec<> response(n);
    const double S = 1000.0;
    for (int j = 0; j < n; ++j) {
        const double d = (j + 0.5) * w - E;
        if (d * d / (2 * sigma * sigma) <= 15.0) response[j] = probability(j) * S;
    }
    Spectra::computePeakOutputs(response.data(), n, w, E, noise, icc, mean);
    EXPECT_NEAR(icc, 0.0, 1e-9);
    EXPECT_NEAR(mean, E, 0.002);

    // All counts in one channel of the window: 100 (1 - that channel's probability), at its centre.
    response.zero();
    response[peakChannel + 1] = 500.0;
    Spectra::computePeakOutputs(response.data(), n, w, E, noise, icc, mean);
    EXPECT_NEAR(icc, 100.0 * (1.0 - probability(peakChannel + 1)), 1e-9);
    EXPECT_DOUBLE_EQ(mean, (peakChannel + 1.5) * w);

    // Counts only farther than sqrt(30) sigma from the line.
    response.zero();
    response[10] = 7.0;
    response[1900] = 3.0;
    Spectra::computePeakOutputs(response.data(), n, w, E, noise, icc, mean);
    EXPECT_DOUBLE_EQ(icc, 100.0);
    EXPECT_DOUBLE_EQ(mean, (10.5 * 7 + 1900.5 * 3) / 10.0 * w);

    // No counts: both outputs 0.
    response.zero();
    Spectra::computePeakOutputs(response.data(), n, w, E, noise, icc, mean);
    EXPECT_EQ(icc, 0.0);
    EXPECT_EQ(mean, 0.0);
}

TEST(XraySimulatedSpectraFormulas, PhotonNumbersRoundHalfAwayFromZero) {
    struct Case {
        const char* name;
        double regionTotal, detectedTotal;
        unsigned photons;
        double expected;
    };
    const Case cases[] = {
        {"OneRegionGetsAll", 12.5, 12.5, 10000, 10000},
        {"OneRegionTinyTotal", 1e-30, 1e-30, 7, 7},
        {"HalfOfOdd", 4.0, 8.0, 3, 2},
        {"Third", 1.0, 3.0, 10000, 3333},
        {"TwoThirds", 2.0, 3.0, 10000, 6667},
        {"NothingDetected", 0.0, 0.0, 10000, 0},
        {"NoPhotons", 5.0, 10.0, 0, 0},
        {"NaNTotal", kNaN, 3.0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XraySimulatedSpectraResults::computePhotonNumber(c.regionTotal, c.detectedTotal, c.photons),
                  c.expected);
    }
}
