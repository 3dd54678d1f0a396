/*
 * Tests Microscope, which holds the beam and the detector settings. The tests cover the defaults,
 * and how diameter and tilt shape the Gaussian spot that sampleBeamEntryPoint draws surface entry
 * points from. They check how update derives the detector's direction, effective take-off angle
 * and counting constants from the beam, and how copies refresh derived state. They also cover the
 * text parameter blocks, which settings hasSameSettings compares, and the energy tops that
 * absorption sources and a specimen's elements set. The sampling tests seed the shared
 * RandomNumberGenerator instance with a fixed model and seed, so their statistics replay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Pi.h"
#include "SameSettingsTable.h"
#include "TestFiles.h"
#include "geometry/Microscope.h"
#include "geometry/MicroscopeParameters.h"
#include "models/RandomNumberGenerator.h"

namespace {

// Radians per degree to twelve digits, so 90 × kDegree lies a hair below π/2 and tests angles next
// to the exact one.
constexpr double kDegree = 0.0174532925199;
// The double epsilon, 2^-52; the spot's lower bound is this fraction of the peak density or of 1,
// whichever is larger.
constexpr double kEpsilon = 2.220446049250313e-16;
// Sigma of the default spot: 90 % of the electrons lie within a 10 Å diameter, so the 5 Å radius
// divided by 1.65 gives about 3.03 Å.
const double kDefaultSigma = 10.0 * 0.5 / 1.65;

AnglePair makeAngles(double first, double second) {
    // Each angle travels with its cosine and sine, which is how the microscope's angle fields hold
    // them.
    return AnglePair{first, second, std::cos(first), std::sin(first), std::cos(second), std::sin(second)};
}

// Sets the beam of `m` to the given diameter and tilt, leaving everything else at its default.
void setSpot(Microscope& m, double diameter, double tilt, double rotation = 0.0) {
    // The microscope's current, energy and position are kept, so only the diameter and the angles
    // change.
    m.setBeam(diameter, m.beamCurrent_A, m.incidentEnergy_keV, m.beamPosition, makeAngles(tilt, rotation));
}

std::string readFile(const std::string& path) {
    // Binary mode keeps the golden comparison byte-exact; a missing file reads as empty and fails
    // the comparison.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(MicroscopeTest, DefaultBeamAndGaussianSpot) {
    Microscope m;
    EXPECT_EQ(m.incidentEnergy_keV, 20.0);
    EXPECT_EQ(m.beamCurrent_A, 1e-9);
    EXPECT_EQ(m.acquisitionTime_s, 100.0);
    EXPECT_EQ(m.spotDiameter_A, 10.0);
    EXPECT_EQ(m.beamDirection, (stcPoint{0, 0, 1}));
    EXPECT_EQ(m.beamAngles.cosFirst, 1.0);
    EXPECT_EQ(m.beamAngles.sinFirst, 0.0);
    EXPECT_EQ(m.beamAngles.cosSecond, 1.0);
    EXPECT_EQ(m.getGaussianMean(), 0.0);
    EXPECT_DOUBLE_EQ(m.getBeamStandardDeviation(), kDefaultSigma);
    // The peak density is 1 / (3.03 × 2.507) ≈ 0.132. Because it is below 1, the lower bound is
    // plain epsilon and the span is the peak less epsilon.
    EXPECT_DOUBLE_EQ(m.gaussianMaximum, 1.0 / (kDefaultSigma * std::sqrt(2.0 * PI)));
    EXPECT_NEAR(m.gaussianMaximum, 0.132, 0.001);
    EXPECT_EQ(m.gaussianLowerBound, kEpsilon);
    EXPECT_EQ(m.gaussianMaximumCopy, m.gaussianMaximum);
    EXPECT_EQ(m.gaussianSpan, m.gaussianMaximum - kEpsilon);
    // With no generator of its own, the microscope draws from the shared instance.
    EXPECT_EQ(m.generator, &RandomNumberGenerator::getInstance());
    // 100 s × 1e-9 A = 1e-7 C, which is about 6.24e11 electrons.
    EXPECT_DOUBLE_EQ(m.computeNumberOfElectrons(), 100.0 * 1e-9 / 1.602176487e-19);
    EXPECT_EQ(m.brightness.maximumBrightness, 1e9);
}

TEST(MicroscopeTest, TiltNarrowsTheSpotAndTurnsTheBeam) {
    Microscope m;
    // A 60° tilt halves sigma (cos 60° = 0.5) to about 1.52 Å, and gives the beam direction z =
    // 0.5 with the sine in x.
    setSpot(m, 10.0, 60.0 * PI / 180.0);
    EXPECT_NEAR(m.getBeamStandardDeviation(), 0.5 * kDefaultSigma, 1e-12);
    EXPECT_GT(m.beamDirection.x, 0.0);  // the transport starts along (-dx, -dy, dz), toward -x
    EXPECT_EQ(m.beamDirection.y, 0.0);
    EXPECT_NEAR(m.beamDirection.z, 0.5, 1e-12);

    // An all-zero pair keeps the angles that setBeam stored.
    m.updateBeamDirection(AnglePair());
    EXPECT_DOUBLE_EQ(m.beamAngles.first, 60.0 * PI / 180.0);
    EXPECT_NEAR(m.getBeamStandardDeviation(), 0.5 * kDefaultSigma, 1e-12);

    // A 90° rotation moves the tilt's sine, sin 30° = 0.5, from x into y.
    setSpot(m, 10.0, 30.0 * PI / 180.0, 90.0 * PI / 180.0);
    EXPECT_NEAR(m.beamDirection.x, 0.0, 1e-12);
    EXPECT_NEAR(m.beamDirection.y, 0.5, 1e-12);
}

TEST(MicroscopeTest, GaussianDistributionAndLimits) {
    Microscope m;
    m.setGaussianDistribution(1.5, 2.0);
    EXPECT_EQ(m.getGaussianMean(), 1.5);
    EXPECT_EQ(m.getBeamStandardDeviation(), 2.0);
    // The peak is 1 / (sqrt(2π) × 2) for σ = 2.
    EXPECT_DOUBLE_EQ(m.gaussianMaximum, 0.3989422804014327 / 2.0);
    EXPECT_EQ(m.gaussianMaximumCopy, m.gaussianMaximum);

    // A sigma of 0 or less keeps the Gaussian but still refreshes the bounds.
    for (double sigma : {0.0, -1.0}) {
        // Spoiling the copy first shows that the refresh rewrites it even when the mean and sigma
        // are refused.
        m.gaussianMaximumCopy = -7.0;
        m.setGaussianDistribution(9.0, sigma);
        EXPECT_EQ(m.getGaussianMean(), 1.5);
        EXPECT_EQ(m.getBeamStandardDeviation(), 2.0);
        EXPECT_EQ(m.gaussianMaximumCopy, m.gaussianMaximum);
    }

    // A narrow spot has a peak density above 1: the lower bound scales with it.
    m.setGaussianDistribution(0.0, 0.1);
    // σ = 0.1 gives a peak of about 3.99, so the lower bound becomes 3.99 × epsilon.
    EXPECT_GT(m.gaussianMaximum, 1.0);
    EXPECT_EQ(m.gaussianLowerBound, m.gaussianMaximum * kEpsilon);
    EXPECT_EQ(m.gaussianSpan, m.gaussianMaximum - m.gaussianLowerBound);

    // The next direction update takes the spot back from the diameter.
    m.update();
    EXPECT_EQ(m.getGaussianMean(), 0.0);
    EXPECT_DOUBLE_EQ(m.getBeamStandardDeviation(), kDefaultSigma);
}

TEST(MicroscopeTest, EntryPointsFollowTheGaussianSpot) {
    RandomNumberGenerator& rng = RandomNumberGenerator::getInstance();
    rng.setModel(kRandomNumberModelMersenneTwister);
    rng.setSeed(12345);
    Microscope m;
    m.beamPosition = {0, 0, 0};
    const int n = 200000;
    double sumRadius = 0.0;
    int inside = 0;
    for (int i = 0; i < n; ++i) {
        // Starting at (1, 1, 1) shows that every coordinate is overwritten, z with 0.
        stcPoint p{1, 1, 1};
        m.sampleBeamEntryPoint(p);
        ASSERT_EQ(p.z, 0.0);
        const double r = std::hypot(p.x, p.y);
        sumRadius += r;
        if (r <= 5.0) ++inside;
    }
    // Rayleigh radius: mean sigma sqrt(pi/2), sd sigma sqrt(2 - pi/2); 90 % diameter / 1.65 gives
    // 1 - exp(-1.65^2 / 2) = 74.4 % within half the diameter. Tolerances are 4 standard errors.
    const double meanRadius = kDefaultSigma * std::sqrt(PI / 2.0);
    // 3.03 × 1.2533 ≈ 3.80 Å. The standard error of the mean over 200000 draws is about 0.0044 Å,
    // which gives a tolerance near 0.018 Å.
    EXPECT_NEAR(meanRadius, 3.80, 0.005);
    EXPECT_NEAR(sumRadius / n, meanRadius, 4.0 * kDefaultSigma * std::sqrt(2.0 - PI / 2.0) / std::sqrt(n));
    const double p = 1.0 - std::exp(-1.65 * 1.65 / 2.0);
    EXPECT_NEAR(p, 0.744, 0.0005);
    // The tolerance is 4 × sqrt(0.744 × 0.256 / 200000) ≈ 0.0039.
    EXPECT_NEAR(static_cast<double>(inside) / n, p, 4.0 * std::sqrt(p * (1 - p) / n));
}

TEST(MicroscopeTest, TiltedBeamStretchesTheFootprintAlongX) {
    RandomNumberGenerator& rng = RandomNumberGenerator::getInstance();
    rng.setModel(kRandomNumberModelMersenneTwister);
    rng.setSeed(777);
    Microscope m;
    setSpot(m, 10.0, 60.0 * PI / 180.0);
    m.beamPosition = {100.0, -50.0, 30.0};
    const int n = 100000;
    double sx = 0, sy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        stcPoint p;
        m.sampleBeamEntryPoint(p);
        ASSERT_EQ(p.z, 0.0);  // the beam position's z plays no part
        const double x = p.x - 100.0, y = p.y + 50.0;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
    }
    // The spot is round across the beam; on the surface it spreads by 1 / cos(tilt) along x and is
    // narrowed by cos(tilt) across.
    EXPECT_NEAR(sx / n, 0.0, 0.05);
    EXPECT_NEAR(sy / n, 0.0, 0.05);
    // With σ₀ ≈ 3.03 Å, the spread on the surface must be about 6.06 Å along x and 1.52 Å along y,
    // each within 2 %.
    EXPECT_NEAR(std::sqrt(sxx / n), 2.0 * kDefaultSigma, 0.02 * 2.0 * kDefaultSigma);
    EXPECT_NEAR(std::sqrt(syy / n), 0.5 * kDefaultSigma, 0.02 * 0.5 * kDefaultSigma);
}

TEST(MicroscopeTest, ZeroDiameterPutsEveryElectronOnTheBeamPosition) {
    Microscope m;
    m.setBeam(0.0, 1e-9, 20.0, stcPoint{12.5, -3.25, 7.0}, makeAngles(20.0 * PI / 180.0, 0.3));
    // With a zero diameter all three bounds are 0, and each draw returns the beam position's x and
    // y whatever the tilt and rotation.
    EXPECT_EQ(m.gaussianLowerBound, 0.0);
    EXPECT_EQ(m.gaussianMaximumCopy, 0.0);
    EXPECT_EQ(m.gaussianSpan, 0.0);
    for (int i = 0; i < 100; ++i) {
        stcPoint p;
        m.sampleBeamEntryPoint(p);
        ASSERT_EQ(p, (stcPoint{12.5, -3.25, 0.0}));
    }
}

TEST(MicroscopeTest, BeamAlongTheSurfaceGivesFiniteEntryPoints) {
    Microscope m;
    // π/2 and the kDegree forms, a hair inside ±90°, put the beam along or nearly along the
    // surface, where the 1 / cos stretch has nothing finite to give. Every point must stay finite
    // and within 10 Å of the origin.
    for (double tilt : {PI / 2.0, 90.0 * kDegree, -90.0 * kDegree}) {
        setSpot(m, 10.0, tilt);
        for (int i = 0; i < 100; ++i) {
            stcPoint p;
            m.sampleBeamEntryPoint(p);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            ASSERT_LT(std::hypot(p.x, p.y), 10.0);
        }
    }
}

TEST(MicroscopeTest, DetectorGeometryFollowsTheBeamTilt) {
    struct Case {
        const char* name;
        double tilt_deg, azimuth_deg, angleToNormal_deg, effectiveTakeOff_deg;
    };
    // The default 40° take-off angle puts the detector axis 50° from the surface normal. Tilting
    // 10° toward the detector gives 60° and 30°; tilting away gives 40° and 50°.
    const Case cases[] = {
        {"NoTilt", 0, 90, 50, 40},
        {"TiltTowardDetector", 10, 0, 60, 30},
        // Across the tilt the detector axis leaves the tilt plane: acos(cos 50 cos 10).
        {"TiltAcross", 10, 90, 50.72654979290778, 40},
        {"TiltAway", 10, 180, 40, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Microscope m;
        setSpot(m, 10.0, c.tilt_deg * kDegree);
        m.detector.angles.second = c.azimuth_deg * kDegree;
        m.update();
        EXPECT_NEAR(m.detector.angles.first / kDegree, c.angleToNormal_deg, 1e-6);
        EXPECT_NEAR(m.detector.effectiveTakeOffAngle_rad / kDegree, c.effectiveTakeOff_deg, 1e-6);
        EXPECT_DOUBLE_EQ(m.detector.inverseSinEffectiveTakeOffAngle,
                         1.0 / std::sin(m.detector.effectiveTakeOffAngle_rad));
    }

    Microscope fresh;
    // Before the first update, the detector looks straight down and its effective take-off angle
    // is 90°.
    EXPECT_EQ(fresh.detector.direction, (stcPoint{0, 0, -1}));
    EXPECT_EQ(fresh.detector.effectiveTakeOffAngle_rad, PI / 2.0);
    fresh.update();
    const double a = 50.0 * kDegree;
    // The default azimuth, DetectorPitch=90, leaves cos(az) near 0, so the axis lies nearly in the
    // y–z plane with y = sin 50° and z = -cos 50°.
    const double az = fresh.detector.angles.second;
    EXPECT_NEAR(fresh.detector.direction.x, std::sin(a) * std::cos(az), 1e-12);
    EXPECT_NEAR(fresh.detector.direction.y, std::sin(a), 1e-9);
    EXPECT_NEAR(fresh.detector.direction.z, -std::cos(a), 1e-9);
}

TEST(MicroscopeTest, CopyTakesBeamAndDetectorAndRefreshesTheSpot) {
    Microscope a;
    a.setBeam(20.0, 2e-9, 15.0, stcPoint{1, 2, 3}, makeAngles(0.2, 0.4));
    a.setGaussianDistribution(0.5, 0.1);
    a.brightness.Cs_mm = 3.0;
    a.detector.setCrystal(32.0, 0.2, 0.5, 5.0);
    a.detector.noise_eV = 65.0;
    a.gaussianLowerBound = 123.0;  // stale bounds must not travel
    // A null generator must not travel either: every copy points at the shared instance.
    a.generator = nullptr;

    Microscope b;
    b = a;
    EXPECT_EQ(b.incidentEnergy_keV, 15.0);
    EXPECT_EQ(b.spotDiameter_A, 20.0);
    EXPECT_EQ(b.beamPosition, (stcPoint{1, 2, 3}));
    EXPECT_EQ(b.beamAngles.first, 0.2);
    EXPECT_EQ(b.beamDirection, a.beamDirection);
    EXPECT_EQ(b.brightness.Cs_mm, 3.0);
    EXPECT_EQ(b.getGaussianMean(), 0.5);
    EXPECT_EQ(b.getBeamStandardDeviation(), 0.1);
    // The bounds are recomputed from σ = 0.1, whose peak is above 1, instead of being copied as
    // 123.
    EXPECT_EQ(b.gaussianLowerBound, b.gaussianMaximum * kEpsilon);
    EXPECT_EQ(b.generator, &RandomNumberGenerator::getInstance());
    EXPECT_EQ(b.detector.crystalKind, XRayDetector::kCrystalGermanium);
    EXPECT_EQ(b.detector.noise_eV, 65.0);

    // The copy constructor follows the same rules as assignment.
    const Microscope c(a);
    EXPECT_EQ(c.detector.crystalRadius_cm, 0.2);
    EXPECT_EQ(c.generator, &RandomNumberGenerator::getInstance());
}

// The run set-up's update counts photons for the beam as it stands: a fresh microscope's detector
// constants (no line counted, the continuum of a whole coulomb) give way to current x time.
TEST(MicroscopeTest, UpdateDerivesTheAcquisitionConstantsFromTheBeam) {
    const struct {
        const char* name;
        double current_A;
        double time_s;
    } cases[] = {{"Defaults", 1e-9, 100.0}, {"OtherBeam", 5e-10, 30.0}, {"NoCharge", 0.0, 100.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Microscope m;
        // A fresh detector has counted no line before update.
        EXPECT_EQ(m.detector.xrayCharacteristicConstant, 0.0);
        m.beamCurrent_A = c.current_A;
        m.acquisitionTime_s = c.time_s;
        m.update();
        // For the defaults, 100 s × 1e-9 A / e ≈ 6.24e11; with no current, both constants drop to
        // 0.
        EXPECT_DOUBLE_EQ(m.detector.xrayCharacteristicConstant, c.time_s * c.current_A / 1.602176487e-19);
        EXPECT_DOUBLE_EQ(m.detector.xrayBackgroundConstant, c.time_s * c.current_A * 3.759261260460627e42);
        EXPECT_DOUBLE_EQ(m.detector.xrayCharacteristicConstant, m.computeNumberOfElectrons());
    }
}

TEST(MicroscopeTest, SetWritesNewValuesInBothBlocks) {
    Microscope m;
    m.detector.setCrystal(32.0, 0.3, 0.3, 4.0);
    m.set(25.0, 2e-9, 15.0, stcPoint{5, 6, 7}, makeAngles(10.0 * kDegree, 0.0),
          makeAngles(0.0, 45.0 * kDegree), 35.0 * kDegree);
    // set leaves the detector on silicon even though germanium was chosen just before it. The
    // counting constants take the new 2 nA over the default 100 s.
    EXPECT_EQ(m.detector.crystalKind, XRayDetector::kCrystalSilicon);
    EXPECT_DOUBLE_EQ(m.detector.xrayCharacteristicConstant, 100.0 * 2e-9 / 1.602176487e-19);
    EXPECT_DOUBLE_EQ(m.detector.xrayBackgroundConstant, 100.0 * 2e-9 * 3.759261260460627e42);

    std::ostringstream out;
    m.writeParameters(out);
    const std::string text = out.str();
    // Labels are padded to fixed widths, and each expected line must appear verbatim.
    for (const char* line :
         {"   Electron incident energy (keV)          = 15\n",
          "   Beam Current (A)                        = 2e-09\n",
          "   Diameter with 90% of the electrons (A) = 25\n",
          "   Beam position Z (A)                     = 7\n",
          "   Tilt angle (deg)                        = 10\n", "   Detector crystal is           Silicium\n",
          "   Angle between detector and x axis on the X-Y plane (deg) = 45\n",
          "   Take Off Angle at Normal Incidence (deg) = 35\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_NE(text.find("The Y axis is the rotation axis\n\nDetector Parameters:\n"), std::string::npos);
}

// Regenerate after a deliberate format change with QUILLON_UPDATE_GOLDEN=1 and review the diff.
TEST(MicroscopeTest, DefaultParameterBlocksMatchTheGoldenCopy) {
    Microscope m;
    m.update();
    std::ostringstream out;
    m.writeParameters(out);
    const std::string path =
        std::string(QUILLON_SOURCE_DIR) + "/tests/geometry/golden/MicroscopeParameters.txt";
    // With the variable set, the golden file is rewritten from this output before the comparison,
    // so the test then passes by construction; without it, a missing file reads as empty and
    // fails.
    if (std::getenv("QUILLON_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << out.str();
    EXPECT_EQ(out.str(), readFile(path));
}

namespace {

double nextUp(double value) {
    // The next double toward +infinity is the smallest change a setting can take, and
    // hasSameSettings must still see it.
    return std::nextafter(value, HUGE_VAL);
}

}  // namespace

// Each value the microscope file holds, each probe-model constant that the Brightness dialog edits and
// each other setting of the beam and the detector counts, to the last bit: a microscope that differs in
// any of them has not the same settings, whichever is asked. What the microscope derives does not
// count. A key that the file gains fails this test until its change is listed.
TEST(Microscope, SameSettingsSeesEachSettingChangedAlone) {
    using Change = SettingsChange<Microscope>;
    // In the file's order; each change alters the key's own line of the file and no other.
    const Change fileChanges[] = {
        {"BeamEnergy", [](Microscope& m) { m.incidentEnergy_keV = nextUp(m.incidentEnergy_keV); }},
        {"BeamCurrent", [](Microscope& m) { m.beamCurrent_A = nextUp(m.beamCurrent_A); }},
        {"AcquisitionTime", [](Microscope& m) { m.acquisitionTime_s = nextUp(m.acquisitionTime_s); }},
        {"BeamDiameter", [](Microscope& m) { m.spotDiameter_A = nextUp(m.spotDiameter_A); }},
        {"BeamPosX", [](Microscope& m) { m.beamPosition.x = nextUp(m.beamPosition.x); }},
        {"BeamPosY", [](Microscope& m) { m.beamPosition.y = nextUp(m.beamPosition.y); }},
        {"BeamTilt", [](Microscope& m) { m.beamAngles.first = 0.1; }},
        {"BeamStandardDeviation",
         [](Microscope& m) { m.setGaussianDistribution(m.gaussianMean_A, nextUp(m.gaussianSigma_A)); }},
        {"DetectorCrystalAtom",
         [](Microscope& m) {
             XRayDetector& d = m.detector;
             // Radius, thickness and distance are passed back unchanged, so only the element
             // changes.
             d.setCrystal(32.0, d.crystalRadius_cm, d.crystalThickness_cm, d.crystalDistance_cm);
         }},
        {"DetectorCrystalThickness",
         [](Microscope& m) { m.detector.crystalThickness_cm = nextUp(m.detector.crystalThickness_cm); }},
        {"DetectorCrystalRadius",
         [](Microscope& m) { m.detector.crystalRadius_cm = nextUp(m.detector.crystalRadius_cm); }},
        {"DetectorCrystalDistance",
         [](Microscope& m) { m.detector.crystalDistance_cm = nextUp(m.detector.crystalDistance_cm); }},
        {"DetectorDeadLayer", [](Microscope& m) { m.detector.deadLayer_A = nextUp(m.detector.deadLayer_A); }},
        {"DetectorDiffusionLenght",
         [](Microscope& m) { m.detector.diffusionLength_A = nextUp(m.detector.diffusionLength_A); }},
        {"DetectorSurfaceQuality",
         [](Microscope& m) { m.detector.surfaceQualityFactor = nextUp(m.detector.surfaceQualityFactor); }},
        {"DetectorNoise", [](Microscope& m) { m.detector.noise_eV = nextUp(m.detector.noise_eV); }},
        {"DetectorTOA", [](Microscope& m) { m.detector.takeOffAngle_rad += 0.01; }},
        {"DetectorPitch", [](Microscope& m) { m.detector.angles.second += 0.01; }},
        {"DetectorBFLow",
         [](Microscope& m) {
             m.detector.brightFieldRange_rad[0] = nextUp(m.detector.brightFieldRange_rad[0]);
         }},
        {"DetectorBFHigh",
         [](Microscope& m) {
             m.detector.brightFieldRange_rad[1] = nextUp(m.detector.brightFieldRange_rad[1]);
         }},
        {"DetectorDFLow",
         [](Microscope& m) { m.detector.darkFieldRange_rad[0] = nextUp(m.detector.darkFieldRange_rad[0]); }},
        {"DetectorDFHigh",
         [](Microscope& m) { m.detector.darkFieldRange_rad[1] = nextUp(m.detector.darkFieldRange_rad[1]); }},
        {"DetectorHAADFLow",
         [](Microscope& m) { m.detector.haadfRange_rad[0] = nextUp(m.detector.haadfRange_rad[0]); }},
        {"DetectorHAADFHigh",
         [](Microscope& m) { m.detector.haadfRange_rad[1] = nextUp(m.detector.haadfRange_rad[1]); }},
    };
    // Not in the file: the probe model of the Brightness dialog, the spot's mean that the Normal
    // dialog shows, and the beam and detector settings that only a program sets.
    const Change otherChanges[] = {
        {"maximum brightness",
         [](Microscope& m) { m.brightness.maximumBrightness = nextUp(m.brightness.maximumBrightness); }},
        {"energy of the maximum brightness",
         [](Microscope& m) { m.brightness.referenceEnergy_keV = nextUp(m.brightness.referenceEnergy_keV); }},
        {"convergence angle", [](Microscope& m) { m.brightness.alpha_rad = nextUp(m.brightness.alpha_rad); }},
        {"chromatic constant", [](Microscope& m) { m.brightness.Cc_mm = nextUp(m.brightness.Cc_mm); }},
        {"spherical constant", [](Microscope& m) { m.brightness.Cs_mm = nextUp(m.brightness.Cs_mm); }},
        {"energy spread", [](Microscope& m) { m.brightness.deltaE_eV = nextUp(m.brightness.deltaE_eV); }},
        {"spot mean", [](Microscope& m) { m.gaussianMean_A = nextUp(m.gaussianMean_A); }},
        {"beam position z", [](Microscope& m) { m.beamPosition.z = nextUp(m.beamPosition.z); }},
        {"beam rotation", [](Microscope& m) { m.beamAngles.second = nextUp(m.beamAngles.second); }},
        {"detector to the normal",
         [](Microscope& m) { m.detector.angles.first = nextUp(m.detector.angles.first); }},
        {"beryllium window", [](Microscope& m) { m.detector.beWindow_cm = nextUp(m.detector.beWindow_cm); }},
        {"aluminium window", [](Microscope& m) { m.detector.alWindow_cm = nextUp(m.detector.alWindow_cm); }},
        {"titanium window", [](Microscope& m) { m.detector.tiWindow_cm = nextUp(m.detector.tiWindow_cm); }},
        {"oil", [](Microscope& m) { m.detector.oil_cm = nextUp(m.detector.oil_cm); }},
        {"water", [](Microscope& m) { m.detector.h2o_cm = nextUp(m.detector.h2o_cm); }},
        {"polymer window",
         [](Microscope& m) { m.detector.moxtekWindow_cm = nextUp(m.detector.moxtekWindow_cm); }},
        {"air path", [](Microscope& m) { m.detector.airPath_cm = nextUp(m.detector.airPath_cm); }},
    };
    Microscope reference;
    // update runs first so that the derived values are in place before copies are compared.
    reference.update();
    EXPECT_TRUE(reference.hasSameSettings(Microscope(reference)));
    Microscope derived(reference);
    // Direction, Gaussian bounds, brightness beta and crystal density follow from other settings,
    // so changing them alone leaves the settings the same.
    derived.beamDirection.x = 0.5;
    derived.gaussianLowerBound = 1.0;
    derived.brightness.beta = nextUp(derived.brightness.beta);
    derived.detector.crystalDensity_g_cm3 += 1.0;
    EXPECT_TRUE(reference.hasSameSettings(derived));

    const auto same = [](const Microscope& a, const Microscope& b) { return a.hasSameSettings(b); };
    // The file text that each microscope writes lets the helper tie each change to its key's line.
    expectEachFileValueSeen(reference, fileChanges, same, [](Microscope& m) {
        return writtenFileText(m, &MicroscopeParameters::setMicroscope);
    });
    // Changes outside the file are checked only for being seen.
    expectEachChangeSeen(reference, otherChanges, same);
}

// A specimen's elements lower the beam energies a run takes only where the absorption source has no
// sound coefficients above an element's K edge (Heinrich's 1987 parameterisation for Np to Cm), the
// rule set-up applies; the lowest such edge sets the top and is named. A source's own top comes first.
TEST(Microscope, AbsorptionDataTopForTheSpecimensElements) {
    const std::string above =
        ", above which Heinrich's 1987 absorption parameterisation has no sound "
        "coefficients for it";
    const struct {
        MACSOURCE model;
        // There is one list of atomic numbers per region, and the lowest troublesome edge across
        // all regions sets the top.
        std::vector<std::vector<double>> elements;  // by region
        double energy_keV;
        double top_keV;
        std::string reason;
    } cases[] = {
        {kMacSourceHeinrichParameters, {}, 1000.0, 1000.0, ""},
        {kMacSourceHeinrichParameters, {{29.0, 92.0}}, 200.0, 1000.0, ""},
        {kMacSourceHeinrichParameters, {{29.0, 93.0}}, 118.66, 118.66, ""},
        {kMacSourceHeinrichParameters,
         {{29.0, 93.0}},
         118.67,
         118.66,
         "is above 118.66 keV, the K edge of Neptunium" + above},
        {kMacSourceHeinrichParameters,
         {{96.0}, {94.0}},  // the lower edge in the second region
         125.0,
         121.79,
         "is above 121.79 keV, the K edge of Plutonium" + above},
        {kMacSourceHeinrichParameters,
         {{96.0}},
         128.1,
         128.08,
         "is above 128.08 keV, the K edge of Curium" + above},
        {kMacSourceHenke, {{93.0}}, 40.0, 30.0, "is above 30 keV, the top of the Henke absorption table"},
        // Chantler's table ends at uranium: set-up refuses neptunium itself, at any energy.
        {kMacSourceChantler2005,
         {{93.0}},
         150.0,
         Microscope::getMaximumIncidentEnergy_keV(kMacSourceChantler2005),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " at " + std::to_string(c.energy_keV) + " keV");
        // Cu with U keeps 1000 keV. Adding Np lowers the top to its K edge of 118.66 keV, where
        // the energy itself is still accepted and 118.67 keV is refused. Cm in one region and Pu
        // in another give Pu's lower edge of 121.79 keV.
        EXPECT_EQ(Microscope::getMaximumIncidentEnergy_keV(c.model, c.elements), c.top_keV);
        // Henke's own 30 keV top comes before any element. Chantler with Np gives no reason here,
        // because set-up refuses Np by another rule.
        EXPECT_EQ(Microscope::findEnergyAboveAbsorptionData(c.energy_keV, c.model, c.elements), c.reason);
    }
}
