/*
 * Models the energy-dispersive X-ray detector and builds spectra from it. The constructor and
 * setDefaultValues fill the stored values; updateGeometry derives the angle to the specimen
 * normal, effective take-off angle, fractional solid angle and direction from them.
 * updateAcquisitionConstants turns the beam charge into the two scale constants that
 * computeDetectedIntensity uses. The spectrum methods spread a line over channels of width w in
 * two ways: by sampling the Gaussian density at channel centres (addGaussianPeak,
 * addGaussianContinuum) or by integrating the normal distribution over each channel
 * (spreadBroadenedPeak). fractionalSolidAngle follows crystal radius or distance changes only
 * after a later updateGeometry call.
 */
#include "geometry/XRayDetector.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "Pi.h"
#include "geometry/Microscope.h"
#include "models/Element.h"
#include "models/xray/MassAbsorptionCoefficient.h"
#include "options/OutputFile.h"
#include "options/ResultFileNames.h"

namespace {

// Multiplied by a charge in coulombs this gives xrayBackgroundConstant; setDefaultValues stores it
// alone, which is the value for one coulomb.
constexpr double kAvogadroPerElementaryCharge = 3.759261260460627e42;  // 6.023e23 / 1.602176487e-19
constexpr double kElementaryCharge_C = 1.602176487e-19;
constexpr double kFwhmPerSigma = 2.3548;
// Channel indices beyond any spectrum; keeps the conversion of a far-away line's channel defined.
constexpr double kFarChannel = 1e15;

// Index of the channel that holds `energy_keV`, as a wide integer so that a line far beyond the
// spectrum, or a tiny channel width, gives a large index instead of an overflow.
long long channelOf(double energy_keV, double channelWidth_keV) {
    // The quotient is truncated toward zero, then capped at kFarChannel before the conversion. For
    // example, e = 1.25 keV and w = 0.5 keV give 2.5, so channel 2.
    return static_cast<long long>(std::min(std::trunc(energy_keV / channelWidth_keV), kFarChannel));
}

}  // namespace

// Every member is zeroed first. updateGeometry(nullptr) then runs on the defaults, so
// effectiveTakeOffAngle_rad starts at pi/2 and the solid angle comes from the default radius and
// distance.
XRayDetector::XRayDetector()
    : crystalAtomicNumber(0.0),
      crystalDensity_g_cm3(0.0),
      crystalThickness_cm(0.0),
      crystalRadius_cm(0.0),
      crystalDistance_cm(0.0),
      energyFactor_eV(0.0),
      noise_eV(0.0),
      deadLayer_A(0.0),
      diffusionLength_A(0.0),
      surfaceQualityFactor(0.0),
      beWindow_cm(0.0),
      alWindow_cm(0.0),
      tiWindow_cm(0.0),
      oil_cm(0.0),
      h2o_cm(0.0),
      moxtekWindow_cm(0.0),
      airPath_cm(0.0),
      angles(),
      direction{0.0, 0.0, 0.0},
      takeOffAngle_rad(0.0),
      fractionalSolidAngle(0.0),
      brightFieldRange_rad{0.0, 0.0},
      darkFieldRange_rad{0.0, 0.0},
      haadfRange_rad{0.0, 0.0},
      crystalKind(kCrystalSilicon),
      xrayBackgroundConstant(0.0),
      xrayCharacteristicConstant(0.0),
      inverseSinEffectiveTakeOffAngle(0.0),
      effectiveTakeOffAngle_rad(0.0) {
    setDefaultValues();
    updateGeometry(nullptr);
}

// The fractionalSolidAngle of 1.0 set here is replaced at the next updateGeometry.
// xrayCharacteristicConstant stays 0, so K, L and M intensities are zero until
// updateAcquisitionConstants runs.
void XRayDetector::setDefaultValues() {
    crystalAtomicNumber = 14.0;
    crystalDensity_g_cm3 = getMassDensity_g_cm3(14);
    crystalThickness_cm = 0.3;
    crystalRadius_cm = 0.3;
    crystalDistance_cm = 4.0;
    energyFactor_eV = 2.6231;
    noise_eV = 50.0;
    deadLayer_A = 2000.0;
    diffusionLength_A = 500.0;
    surfaceQualityFactor = 1.0;
    beWindow_cm = 0.0;
    alWindow_cm = 2e-6;
    tiWindow_cm = 0.0;
    oil_cm = 0.0;
    h2o_cm = 0.0;
    moxtekWindow_cm = 3e-5;
    airPath_cm = 0.0;
    angles.second = 90.0 * kRadiansPerDegree;
    takeOffAngle_rad = 40.0 * kRadiansPerDegree;
    fractionalSolidAngle = 1.0;
    brightFieldRange_rad[0] = 0.0;
    brightFieldRange_rad[1] = 0.01;
    darkFieldRange_rad[0] = 0.02;
    darkFieldRange_rad[1] = 0.1;
    haadfRange_rad[0] = 0.15;
    haadfRange_rad[1] = 0.3;
    crystalKind = kCrystalSilicon;
    xrayBackgroundConstant = kAvogadroPerElementaryCharge;
    xrayCharacteristicConstant = 0.0;
}

// Only exact values 14 and 32 select silicon or germanium; any other value, 13.0 or 14.5 for
// example, marks the crystal as other.
void XRayDetector::setCrystal(double atomicNumber, double radius_cm, double thickness_cm,
                              double distance_cm) {
    crystalKind = kCrystalOther;
    if (atomicNumber == 14.0) crystalKind = kCrystalSilicon;
    if (atomicNumber == 32.0) crystalKind = kCrystalGermanium;
    crystalAtomicNumber = atomicNumber;
    // The range test keeps the integer conversion defined for any stored value; the table gives 0
    // outside 1..96 anyway.
    crystalDensity_g_cm3 = (atomicNumber >= 1.0 && atomicNumber < 97.0)
                               ? getMassDensity_g_cm3(static_cast<int>(atomicNumber))
                               : 0.0;
    crystalRadius_cm = radius_cm;
    crystalThickness_cm = thickness_cm;
    crystalDistance_cm = distance_cm;
}

// The angles are stored before updateGeometry reads them, and updateGeometry runs after
// setCrystal, so the solid angle uses the kept radius and distance.
void XRayDetector::set(const AnglePair& newAngles, double takeOffAngle, const Microscope& microscope) {
    setCrystal(14.0, crystalRadius_cm, crystalThickness_cm, crystalDistance_cm);
    takeOffAngle_rad = takeOffAngle;
    angles = newAngles;
    updateGeometry(&microscope);
    updateAcquisitionConstants(microscope);
}

void XRayDetector::updateAcquisitionConstants(const Microscope& microscope) {
    // Example: 100 s at 1e-9 A gives 1e-7 C, which makes xrayCharacteristicConstant about 6.24e11
    // electrons.
    const double charge_C = microscope.acquisitionTime_s * microscope.beamCurrent_A;
    xrayBackgroundConstant = charge_C * kAvogadroPerElementaryCharge;
    xrayCharacteristicConstant = charge_C / kElementaryCharge_C;
}

double XRayDetector::computeEffectiveTakeOffAngle_rad(double takeOffAngle_rad, double beamTilt_rad,
                                                      double azimuth_rad) {
    // Only the tilt component toward the detector's azimuth counts. With a take-off angle of 40
    // degrees, a tilt of 10 degrees and azimuth 0, the result is 30 degrees. At azimuth 90 degrees
    // the cosine is 0 and the angle is unchanged.
    return takeOffAngle_rad - std::atan(std::tan(beamTilt_rad) * std::cos(azimuth_rad));
}

bool XRayDetector::seesTheSurface(double effectiveTakeOffAngle_rad) {
    // A sine of 0 makes the reciprocal infinite, and a NaN angle makes it NaN; both give false.
    return std::isfinite(1.0 / std::sin(effectiveTakeOffAngle_rad));
}

void XRayDetector::updateGeometry(const Microscope* microscope) {
    const double cosAzimuth = std::cos(angles.second);
    if (microscope != nullptr) {
        // a is the angle from the specimen normal to the detector axis at zero tilt. With an
        // untilted beam (first = 0), c = cos a, so a 40 degree take-off angle gives 50 degrees.
        const double a = PI / 2.0 - takeOffAngle_rad;
        const AnglePair& beam = microscope->beamAngles;
        const double c = std::cos(a) * beam.cosFirst - cosAzimuth * std::sin(a) * beam.sinFirst;
        // The clamp keeps acos defined when rounding pushes c just beyond plus or minus one.
        angles.first = std::acos(std::clamp(c, -1.0, 1.0));
    }
    angles.cosFirst = std::cos(angles.first);
    angles.sinFirst = std::sin(angles.first);
    angles.cosSecond = std::cos(angles.second);
    angles.sinSecond = std::sin(angles.second);
    effectiveTakeOffAngle_rad =
        microscope != nullptr
            ? computeEffectiveTakeOffAngle_rad(takeOffAngle_rad, microscope->beamAngles.first, angles.second)
            : PI / 2.0;
    // Becomes infinite when the effective take-off angle is 0; seesTheSurface tests for exactly
    // that.
    inverseSinEffectiveTakeOffAngle = 1.0 / std::sin(effectiveTakeOffAngle_rad);
    // With the defaults (radius 0.3 cm, distance 4 cm), 4 / sqrt(16.09) is about 0.9972, so the
    // fraction is about 0.0014.
    fractionalSolidAngle =
        0.5 * (1.0 - crystalDistance_cm / std::sqrt(crystalRadius_cm * crystalRadius_cm +
                                                    crystalDistance_cm * crystalDistance_cm));
    // A first angle of 0 makes the direction (0, 0, -1).
    direction.x = angles.sinFirst * angles.cosSecond;
    direction.y = angles.sinFirst * angles.sinSecond;
    direction.z = -angles.cosFirst;
}

// The crystal term always uses silicon's coefficient and density, whatever the crystal element. A
// window of thickness 0 transmits everything; its coefficients are then not even looked up. The
// factors are multiplied in a fixed order (Al, Be, Ti, oil, H2O, air, Moxtek, crystal).
double XRayDetector::computeEfficiency(double e) const {
    // Below 10 eV the efficiency is 0 and no coefficient is looked up.
    if (e < 0.01) return 0.0;
    const auto mac = [e](double z) { return Mac_cm2_g(e, z); };
    double efficiency = 1.0;
    // Each window multiplies in exp(-coefficient x constant x thickness), the fraction transmitted
    // through it.
    if (alWindow_cm != 0.0) efficiency *= std::exp(-mac(13.0) * 2.7 * alWindow_cm);
    if (beWindow_cm != 0.0) efficiency *= std::exp(-mac(4.0) * 1.848 * beWindow_cm);
    if (tiWindow_cm != 0.0) efficiency *= std::exp(-mac(22.0) * 4.51 * tiWindow_cm);
    if (oil_cm != 0.0) efficiency *= std::exp(-mac(6.0) * oil_cm);
    if (h2o_cm != 0.0) efficiency *= std::exp(-mac(8.0) * h2o_cm);
    if (airPath_cm != 0.0)
        efficiency *= std::exp(-(0.78 * mac(7.0) + 0.22 * mac(8.0)) * 0.001204 * airPath_cm);
    if (moxtekWindow_cm != 0.0)
        efficiency *=
            std::exp(-(0.7 * mac(6.0) + 0.075 * mac(7.0) + 0.335 * mac(8.0)) * 1.42 * moxtekWindow_cm);
    // The crystal contributes the fraction absorbed, one minus its transmission. A thickness of 0
    // or less skips this factor, so the efficiency is then the windows' transmission alone.
    if (crystalThickness_cm > 0.0) efficiency *= 1.0 - std::exp(-mac(14.0) * 2.33 * crystalThickness_cm);
    return efficiency;
}

double XRayDetector::computeResolutionSigma(double e) const {
    // The FWHM in eV is sqrt(E_eV x energyFactor + noise^2); it is turned into sigma and then into
    // keV. At 5.9 keV with the defaults this gives about 134 eV FWHM, so sigma is about 0.0569
    // keV.
    return std::sqrt(e * 1000.0 * energyFactor_eV + noise_eV * noise_eV) / kFwhmPerSigma / 1000.0;
}

double XRayDetector::computeSolidAngle() const {
    return fractionalSolidAngle * 4.0 * PI;
}

double XRayDetector::computeDetectedIntensity(double e, unsigned lineFamily) const {
    // 4 pi x fractionalSolidAngle is the same solid angle that computeSolidAngle returns.
    const double constant = lineFamily <= 2 ? xrayCharacteristicConstant : xrayBackgroundConstant;
    return computeEfficiency(e) * (4.0 * PI * fractionalSolidAngle * constant);
}

void XRayDetector::addGaussianPeak(stcVec<>& spectrum, double e, double intensity, double w) const {
    // The negated tests also refuse NaN, which would otherwise reach an integer conversion.
    if (!(e >= 0.0) || !(intensity > 0.0) || !(w > 0.0)) return;
    const int n = spectrum.length();
    if (n <= 0) return;
    const double sigma = computeResolutionSigma(e);
    const double lastChannel = n - 1;
    // The bounds cover plus or minus 3 sigma around the line. They are clamped into the spectrum
    // before the conversion, so no index lies outside it.
    const int first = static_cast<int>(std::clamp(std::trunc((e - 3.0 * sigma) / w), 0.0, lastChannel));
    const int last = static_cast<int>(std::clamp(std::trunc((e + 3.0 * sigma) / w), 0.0, lastChannel));
    double* channel = spectrum.data();
    for (int i = first; i <= last; ++i)
        channel[i] += computeGaussianDensity(sigma, (2 * i + 1) * (w / 2.0), e) * intensity * w;
}

void XRayDetector::addGaussianContinuum(stcVec<>& spectrum, const stcVec<>& counts, double w) const {
    const int n = counts.length();
    const double* c = counts.data();
    for (int j = 0; j < n;) {
        const double e = (j + 0.5) * w;
        // Channels on one side of a peak at e: 3 sigma / w. Sigma grows with the energy, so a run
        // sized at its start stays narrow enough for its whole length.
        const double side = 3.0 * computeResolutionSigma(e) / w;
        // Example: a side of 200 channels gives floor(200 / 64) = 3, so three neighbouring
        // channels become one peak. A side of 64 channels or less keeps runs of one.
        const double run = side > kExactContinuumSpan ? std::floor(side / kExactContinuumSpan) : 1.0;
        // The run is cut where the counts end.
        const int length = static_cast<int>(std::min<double>(run, n - j));
        if (length <= 1) {
            addGaussianPeak(spectrum, e, c[j], w);
            ++j;
            continue;
        }
        double total = 0.0, moment = 0.0;
        for (int k = j; k < j + length; ++k) {
            // Channels holding zero, negative or NaN counts add nothing to a merged run's total or
            // centroid.
            if (!(c[k] > 0.0)) continue;
            total += c[k];
            moment += c[k] * ((k + 0.5) * w);
        }
        // Placing the peak at the centroid keeps the run's total and mean energy. A run with no
        // positive counts adds nothing.
        if (total > 0.0) addGaussianPeak(spectrum, moment / total, total, w);
        j += length;
    }
}

void XRayDetector::spreadBroadenedPeak(stcVec<>& spectrum, double e, double intensity, double w,
                                       int& lowestDownward, int& highestUpward) const {
    lowestDownward = -1;
    highestUpward = -1;
    const long long n = spectrum.length();
    double* channel = spectrum.data();
    const double sigma = computeResolutionSigma(e);
    // Callers pass e > 0, so k0 is never negative. When k0 is at or beyond n, the upward pass does
    // nothing.
    const long long k0 = channelOf(e, w);

    // Upward from the line's own channel until a channel starts 3 sigma above the line.
    for (long long i = k0; i < n; ++i) {
        const double z1 = (i * w - e) / sigma;
        const double z2 = ((i + 1) * w - e) / sigma;
        // Channel i spans [i w, (i + 1) w), so its share is the normal probability between the
        // standard scores of its two edges.
        channel[i] += computeGaussianIntegral(z1, z2) * intensity;
        highestUpward = static_cast<int>(i);
        // Stops once both edges are at least 3 sigma above the line; a NaN score also stops the
        // pass.
        if (!(z1 < 3.0 || z2 < 3.0)) break;
    }
    // Downward until a channel ends 3 sigma below the line; channel 0 is left to the upward pass. A
    // line beyond the spectrum starts at the last channel rather than outside the spectrum.
    for (long long j = std::min(k0 - 1, n - 1); j > 0; --j) {
        const double z1 = (j * w - e) / sigma;
        const double z2 = ((j + 1) * w - e) / sigma;
        channel[j] += computeGaussianIntegral(z1, z2) * intensity;
        lowestDownward = static_cast<int>(j);
        if (!(z1 > -3.0 || z2 > -3.0)) break;
    }
}

void XRayDetector::addBroadenedPeak(stcVec<>& spectrum, double e, double intensity, double w) const {
    if (!(e > 0.0) || !(intensity > 0.0) || !(w > 0.0)) return;
    int lowest = -1, highest = -1;
    spreadBroadenedPeak(spectrum, e, intensity, w, lowest, highest);
}

void XRayDetector::addBroadenedPeakWithBackground(stcVec<>& spectrum, const stcVec<>& background, double e,
                                                  double intensity, double& backgroundSum, double w) const {
    if (intensity == 0.0 || !(e > 0.0) || !(w > 0.0)) return;
    int lowest = -1, highest = -1;
    spreadBroadenedPeak(spectrum, e, intensity, w, lowest, highest);
    // Reset only after the early return, so a refused line leaves the caller's backgroundSum
    // untouched.
    backgroundSum = 0.0;
    const long long m = background.length();
    if (m <= 0) return;
    const long long k0 = channelOf(e, w);
    // The window runs from one channel below the lowest treated channel to two above the highest;
    // for 10 and 20 it sums background channels 9 to 22. A pass that treated nothing falls back to
    // k0 - 1 or k0 + 1, and the range is clamped to the background's length.
    const long long from = std::max(lowest >= 0 ? lowest - 1LL : k0 - 1, 0LL);
    const long long to = std::min(highest >= 0 ? highest + 2LL : k0 + 1, m - 1);
    const double* values = background.data();
    for (long long k = from; k <= to; ++k) backgroundSum += values[k];
}

void XRayDetector::addUnbroadenedPeak(stcVec<>& spectrum, double e, double intensity, double w) {
    if (!(e > 0.0) || !(intensity > 0.0) || !(w > 0.0)) return;
    // All the intensity goes into one channel; a line beyond the spectrum is dropped.
    const long long k = channelOf(e, w);
    if (k < spectrum.length()) spectrum.data()[k] += intensity;
}

// Abramowitz and Stegun (1964), 26.2.17, with the density of 26.2.3 in rational form.
double XRayDetector::computeNormalProbability(double x) {
    // x must be positive (computeGaussianIntegral sees to this). tail / density is the upper-tail
    // probability, and the result is one minus it.
    const double t = 1.0 / (1.0 + 0.2316419 * x);
    const double x2 = x * x;
    const double density =
        2.5052367 + x2 * (1.2831204 + x2 * (0.2264718 + x2 * (0.130646 + x2 * (-0.020249 + x2 * 0.0039132))));
    const double tail =
        t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return 1.0 - tail / density;
}

double XRayDetector::computeGaussianIntegral(double z1, double z2) {
    const double a = std::min(z1, z2);
    const double b = std::max(z1, z2);
    const auto p = [](double z) {
        // Zero maps to exactly 0.5, and negative scores use symmetry, so the approximation only
        // ever sees positive x.
        if (z == 0.0) return 0.5;
        return z > 0.0 ? computeNormalProbability(z) : 1.0 - computeNormalProbability(-z);
    };
    // The scores are ordered first, so swapped arguments give the same non-negative probability;
    // -1 to 1 gives about 0.683.
    return p(b) - p(a);
}

double XRayDetector::computeGaussianDensity(double sigma, double x, double mean) {
    // A zero sigma gives 0 rather than a division by zero.
    if (sigma == 0.0) return 0.0;
    const double d = x - mean;
    return std::exp(-d * d / (2.0 * sigma * sigma)) / (sigma * std::sqrt(2.0 * PI));
}

void XRayDetector::writeParameters(std::ostream& out) const {
    out << "Detector Parameters:" << '\n';
    out << "   Detector crystal is           " << (crystalKind == kCrystalSilicon ? "Silicium" : "Germanium")
        << '\n';
    out << "   Crystal atomic number (g/cm3) = " << crystalAtomicNumber << '\n';
    out << "   Crystal density (g/cm3)       = " << crystalDensity_g_cm3 << '\n';
    out << "   Crystal thichness (cm)        = " << crystalThickness_cm << '\n';
    out << "   Crystal radius (cm)           = " << crystalRadius_cm << '\n';
    out << "   Distance beam-detector (cm)   = " << crystalDistance_cm << '\n';
    out << "   Energy factor (eV)         = " << energyFactor_eV << '\n';
    out << "   Noise at EDS detector (eV) = " << noise_eV << '\n';
    out << "   Dead layer (A)            = " << deadLayer_A << '\n';
    out << "   Diffusion length (A)      = " << diffusionLength_A << '\n';
    out << "   Surface quality factor    = " << surfaceQualityFactor << '\n';
    // Thicknesses are stored in cm and printed in micrometres (x 10000); angles are converted from
    // rad to degrees.
    out << "   Thickness of Be window (um)    = " << beWindow_cm * 10000.0 << '\n';
    out << "   Thickness of Al window (um)    = " << alWindow_cm * 10000.0 << '\n';
    out << "   Thickness of Ti window (um)    = " << tiWindow_cm * 10000.0 << '\n';
    out << "   Thickness of Oil (um)          = " << oil_cm * 10000.0 << '\n';
    out << "   Thickness of H2O (um)          = " << h2o_cm * 10000.0 << '\n';
    out << "   Thickness of Moxtek (um)       = " << moxtekWindow_cm * 10000.0 << '\n';
    out << "   Thickness of air path (cm)     = " << airPath_cm << '\n';
    out << "   Angle between detector axis and specimen normal (deg)    = "
        << angles.first * kDegreesPerRadian << '\n';
    out << "   Angle between detector and x axis on the X-Y plane (deg) = "
        << angles.second * kDegreesPerRadian << '\n';
    out << "   Detector direction X      = " << direction.x << '\n';
    out << "   Detector direction Y      = " << direction.y << '\n';
    out << "   Detector direction Z      = " << direction.z << '\n';
    out << "   Take Off Angle at Normal Incidence (deg) = " << takeOffAngle_rad * kDegreesPerRadian << '\n';
    out << "   Effective Take Off Angle (deg)           = " << effectiveTakeOffAngle_rad * kDegreesPerRadian
        << '\n';
    out << "   1.0 / sin(Xsi) (deg)                     = " << inverseSinEffectiveTakeOffAngle << '\n';
    out << "   Solid angle of the detector (sr)        = " << fractionalSolidAngle * 4.0 * PI << '\n';
    out << "   Fractional solid angle of the detector        = " << fractionalSolidAngle << '\n';
    out << "   BF annealing angles (deg)    = " << brightFieldRange_rad[0] * kDegreesPerRadian << '\n';
    out << "   BF annealing angles (deg)    = " << brightFieldRange_rad[1] * kDegreesPerRadian << '\n';
    out << "   DF annealing angles (deg)    = " << darkFieldRange_rad[0] * kDegreesPerRadian << '\n';
    out << "   DF annealing angles (deg)    = " << darkFieldRange_rad[1] * kDegreesPerRadian << '\n';
    out << "   HAADF annealing angles (deg) = " << haadfRange_rad[0] * kDegreesPerRadian << '\n';
    out << "   HAADF annealing angles (deg) = " << haadfRange_rad[1] * kDegreesPerRadian << '\n';
    out << "   xrayBackgroundConstant         = " << xrayBackgroundConstant << '\n';
    out << "   xrayCharacteristicConstant     = " << xrayCharacteristicConstant << '\n';
}

void XRayDetector::writeXrayDetectorEfficiency(const std::string& baseFilename,
                                               double incidentEnergy_keV) const {
    const std::string filename = resultFileName(baseFilename, ResultFile::kDetectorEfficiency);
    OutputFile file;
    // When the file cannot be opened, nothing is written and finishOutputFile is not called.
    if (!openOutputFile(file, filename, "Ouptions file is: ", "XRayDetector::writeXrayDetectorEfficiency"))
        return;
    constexpr double step_keV = 0.001;
    // One row per eV from 0 up to just below the incident energy; 20 keV gives about 20000 rows,
    // the first ten of them with efficiency 0.
    const double rows = std::trunc(incidentEnergy_keV / step_keV);
    // A non-positive or absurd energy writes an empty table rather than converting an out-of-range
    // value to an integer.
    const long long m = (rows > 0.0 && rows < kFarChannel) ? static_cast<long long>(rows) : 0;
    for (long long i = 0; i < m; ++i) {
        const double e = i * step_keV;
        file << e << ", " << computeEfficiency(e) << '\n';
    }
    finishOutputFile(file);
}
