// The closed-form pieces of the simulated spectrum: deviates, collection efficiency, cumulative
// tables, the absorption point, the measured channel and the peak outputs. They need no region, so
// they stay apart from the photon walk.
#include <cmath>

#include "geometry/XRayDetector.h"
#include "results/XraySimulatedSpectraRegionResults.h"

double XraySimulatedSpectraRegionResults::sampleNormalDeviate(double p) {
    // Abramowitz and Stegun 26.2.22, |error| < 3e-3; both far tails are capped at t = 6.43, so a
    // uniform draw of exactly 0 gives a finite deviate and not the NaN of ln 0.
    double t;
    double sign;
    if (p <= 0.5) {
        t = p >= 1e-9 ? std::sqrt(-2.0 * std::log(p)) : 6.43;
        sign = -1.0;
    } else {
        const double q = 1.0 - p;
        t = q >= 1e-9 ? std::sqrt(-2.0 * std::log(q)) : 6.43;
        sign = 1.0;
    }
    return sign * (t - (2.30753 + 0.27061 * t) / (1.0 + 0.99229 * t + 0.04481 * t * t));
}

double XraySimulatedSpectraRegionResults::computeChargeCollectionEfficiency(double z_A,
                                                                            double diffusionLength_A,
                                                                            double deadLayer_A,
                                                                            double surfaceQualityFactor) {
    if (z_A >= diffusionLength_A) return 1.0;
    const double q = surfaceQualityFactor;
    return std::exp(-(diffusionLength_A - z_A) /
                    (deadLayer_A * std::sqrt(std::exp(-z_A / deadLayer_A) * (1.0 - q / (q + 1.0)))));
}

double XraySimulatedSpectraRegionResults::computeCumulativeProbabilities(const stcVec<>& values,
                                                                         stcVec<>& cumulative) {
    const int n = values.length();
    cumulative.clear();
    if (n <= 0) return 0.0;
    cumulative.create(n);
    double total = 0.0;
    for (int i = 0; i < n; ++i) total += values[i];
    // An all-zero table would give 0 / 0 in every entry and NaN in the files; zeros say the same
    // thing (nothing to draw) without poisoning them.
    if (!(total > 0.0)) return total;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += values[i];
        cumulative[i] = sum / total;
    }
    return total;
}

int XraySimulatedSpectraRegionResults::findCumulativeIndex(const stcVec<>& cumulative, double x) {
    const int n = cumulative.length();
    for (int i = 0; i < n; ++i)
        if (cumulative[i] >= x) return i;
    return n - 1;
}

stcPoint XraySimulatedSpectraRegionResults::computeAbsorptionPoint(double phi_rad, double theta_rad, double u,
                                                                   double attenuationLength_cm,
                                                                   double crystalDistance_A) {
    // The attenuation length is negative, so the depth is positive; u near 1 gives a depth near 0
    // and no depth exceeds ln(1e-6) attenuation lengths.
    const double depth_A = std::log(0.9999989 * u + 1e-6) * attenuationLength_cm * 1e8;
    const double offset_A = std::tan(theta_rad) * crystalDistance_A;
    const double cosPhi = std::cos(phi_rad);
    const double sinPhi = std::sin(phi_rad);
    const double sinTheta = std::sin(theta_rad);
    return {depth_A * cosPhi * sinTheta + cosPhi * offset_A, depth_A * sinPhi * sinTheta + sinPhi * offset_A,
            depth_A * std::cos(theta_rad)};
}

int XraySimulatedSpectraRegionResults::computeMeasuredChannel(double measured_keV, double incidentEnergy_keV,
                                                              double channelWidth_keV) {
    // Written so that a NaN energy fails the test and is dropped before any conversion to an integer.
    if (!(measured_keV <= incidentEnergy_keV)) return -1;
    if (measured_keV < 0.0) return 0;
    const double channel = std::trunc(measured_keV / channelWidth_keV);
    if (!(channel < 2147483647.0)) return -1;  // a zero width: no channel can hold the photon
    return static_cast<int>(channel);
}

void XraySimulatedSpectraRegionResults::computePeakOutputs(const double* response, int n,
                                                           double channelWidth_keV, double peakEnergy_keV,
                                                           double noise_eV, double& icc,
                                                           double& meanMeasuredEnergy_keV) {
    icc = 0.0;
    meanMeasuredEnergy_keV = 0.0;
    if (response == nullptr || n <= 0) return;
    const double w = channelWidth_keV;
    const double E = peakEnergy_keV;
    // Resolution with the Fano-limited term 2.306 eV x E(eV) for silicon and the noise in FWHM.
    const double sigma_keV = std::sqrt(E * 1000.0 * 2.306 + noise_eV * noise_eV) / 1000.0 / 2.3548;
    double S = 0.0;
    for (int j = 0; j < n; ++j) S += response[j];
    if (S == 0.0) return;
    double meanSum = 0.0;
    double expected = 0.0;
    double excess = 0.0;
    for (int j = 0; j < n; ++j) {
        const double m = response[j];
        if (!(m > 0.0)) continue;
        const double referenceEnergy_keV = (j + 0.5) * w;
        meanSum += referenceEnergy_keV * m;
        const double d = referenceEnergy_keV - E;
        const double tt = d * d / (-2.0 * sigma_keV * sigma_keV);
        if (tt >= -15.0 && tt <= 0.0) {
            // The expected count runs over the whole peak, so only counts beyond the Gaussian so far
            // are taken as lost charge.
            expected += XRayDetector::computeGaussianIntegral((j * w - E) / sigma_keV,
                                                              ((j + 1) * w - E) / sigma_keV) *
                        S;
            if (m > expected) excess += m - expected;
        } else {
            excess += m;
        }
    }
    icc = excess / S * 100.0;
    meanMeasuredEnergy_keV = meanSum / S;
}
