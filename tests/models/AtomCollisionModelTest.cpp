/*
 * Tests the atom-level polar-angle samplers and the dispatcher that picks one by model choice,
 * using the process-wide RandomNumberGenerator shared by every test. Most tests reseed it with
 * kSeed, run a sampler, then read the next number and compare it with a reference sequence, which
 * shows how many draws the call consumed. Statistical tests compare sample mean cosines with
 * closed-form means within four standard errors. The branch test checks takesScreenedBranch
 * against the full threshold expression at edge inputs. The fixture puts the generator in model 3
 * before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "models/AtomCollisionModel.h"
#include "models/RandomNumberGenerator.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Every reseed with this value replays the same numbers, so draw counts and comparisons between
// configurations are exact rather than statistical.
constexpr std::uint32_t kSeed = 20240611;

// The first `count` numbers the process-wide generator gives after seeding with `seed`; leaves the
// generator seeded again with `seed`, ready to repeat them.
std::vector<double> referenceSequence(std::uint32_t seed, int count) {
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    generator.setSeed(seed);
    std::vector<double> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(generator.getRandomNumber());
    // Reseeding after reading lets the caller's next calls consume these same numbers, so the
    // number read after a sampler runs tells which index of the sequence it reached.
    generator.setSeed(seed);
    return numbers;
}

// Mean of 1 - cos(theta) under the screened Rutherford law the samplers invert:
// 2 alpha [(1 + alpha) ln((1 + alpha) / alpha) - 1].
double screenedMeanOneMinusCosine(double alpha) {
    // As alpha tends to 0, alpha ln(1/alpha) tends to 0, so the mean tends to 0 (strongly forward
    // scattering); for alpha = 1 it is 2 (2 ln 2 - 1), about 0.773.
    return 2.0 * alpha * ((1.0 + alpha) * std::log((1.0 + alpha) / alpha) - 1.0);
}

struct Moments {
    double mean = 0.0;
    // Standard error of the mean: the sample variance, taken as E[c^2] - mean^2, divided by count,
    // then square-rooted.
    double standardError = 0.0;
};

// Samples the atom-level dispatcher `count` times from a fixed seed and returns the mean cosine.
Moments sampleCosine(const AtomCollisionModel& model, double Z, double energy_keV, int count) {
    // Reseeding on every call makes each configuration replay identical random numbers.
    RandomNumberGenerator::getInstance().setSeed(kSeed);
    double sum = 0.0, sum2 = 0.0;
    for (int i = 0; i < count; ++i) {
        const double c = std::cos(model.computePolarAngle_rad(Z, energy_keV));
        sum += c;
        sum2 += c * c;
    }
    Moments m;
    m.mean = sum / count;
    m.standardError = std::sqrt((sum2 / count - m.mean * m.mean) / count);
    return m;
}

AtomCollisionModel modelWithChoice(int choice) {
    AtomCollisionModel model;
    // Widening the bounds to [-1, 5] first lets tests set choices such as -1 and 5, which setModel
    // rejects under the default collision bounds.
    model.getModelChoice().setMinimum(-1);
    model.getModelChoice().setMaximum(5);
    model.getModelChoice().setModel(choice);
    return model;
}

// The branch choice skips the power where bounds on it settle the answer: it must give the answer
// of the full expression everywhere, above all for draws next to the threshold, where the bounds
// settle nothing, and at energies and elements far outside a run's.
TEST(AtomCollisionModelBranch, ScreenedBranchIsTheFullExpressionsAnswer) {
    // With g the draw, the screened branch is taken when g <= f / (f + 1); for Z = 29, E = 20, f
    // is about 198.1 and the threshold about 0.995.
    const auto expected = [](double Z, double E, double g) {
        const double f = 300.0 * std::pow(E, 1.0 - Z / 2000.0) / Z + Z * Z * Z / (300000.0 * E);
        return g <= f / (f + 1.0);
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, negative, tiny, huge, infinite and NaN energies drive pow and the divisions to 0, inf
    // or NaN; any comparison with NaN is false, so such inputs expect the other branch.
    std::vector<double> energies = {1e-300, 1e-30, 1e-6, 0.0, -1.0, 1e30, 1e300, inf, nan};
    // Geometric steps of 1.37 % cover 1 eV to 40 keV in about 780 energies.
    for (double E = 1e-3; E <= 40.0; E *= 1.0137) energies.push_back(E);
    const double elements[] = {1.0, 4.0, 6.0, 14.0, 29.0, 47.0, 79.0, 92.0, 100.0, 0.0, -3.0, 1500.0, nan};
    int checked = 0;
    for (const double Z : elements) {
        for (const double E : energies) {
            const double f = 300.0 * std::pow(E, 1.0 - Z / 2000.0) / Z + Z * Z * Z / (300000.0 * E);
            const double p = f / (f + 1.0);
            // g == p must take the branch because the comparison is <=; NaN draws must not.
            std::vector<double> draws = {0.0, 0.5, 0.999999, 1.0, nan, p};
            // Offsets are only built for a finite threshold, since scaling or stepping from inf or
            // NaN adds nothing new.
            if (std::isfinite(p)) {
                for (const double d : {1e-15, 1e-12, 1e-10, 1e-9, 1e-7, 1e-4, 1e-2}) {
                    draws.push_back(p * (1.0 - d));
                    draws.push_back(p * (1.0 + d));
                }
                double below = p, above = p;
                // Four representable neighbours on each side of p, where bounds on the power
                // cannot decide and the full expression must be matched.
                for (int n = 0; n < 4; ++n) {
                    below = std::nextafter(below, -inf);
                    above = std::nextafter(above, inf);
                    draws.push_back(below);
                    draws.push_back(above);
                }
            }
            for (const double g : draws) {
                ASSERT_EQ(AtomCollisionModel::takesScreenedBranch(Z, E, g), expected(Z, E, g))
                    << "Z " << Z << ", E " << E << " keV, g " << g << ", threshold " << p;
                ++checked;
            }
        }
    }
    // A floor on the number of checks keeps an empty loop from passing.
    EXPECT_GT(checked, 100000);
}

}  // namespace

class AtomCollisionModelTest : public ::testing::Test {
  protected:
    void SetUp() override { RandomNumberGenerator::getInstance().setModel(3); }
};

TEST_F(AtomCollisionModelTest, RutherfordAngleLimits) {
    // R = 0 gives cos = 1 and an angle of exactly 0.
    EXPECT_EQ(AtomCollisionModel::computePolarAngleRutherford_rad(29, 20, 0.0), 0.0);
    // With cos = 1 - 2 alpha R / (1 + alpha - R), R near 1 gives 1 - 2 alpha / alpha = -1, an
    // angle near pi.
    const double nearlyOne = std::nextafter(1.0, 0.0);
    for (double Z : {6.0, 29.0, 79.0}) {
        const double angle = AtomCollisionModel::computePolarAngleRutherford_rad(Z, 20, nearlyOne);
        EXPECT_GT(angle, kPi - 1e-3) << Z;
        EXPECT_LE(angle, kPi) << Z;
    }
    // Half way through R the angle is small but not zero, and grows with R.
    const double a = AtomCollisionModel::computePolarAngleRutherford_rad(29, 20, 0.5);
    const double b = AtomCollisionModel::computePolarAngleRutherford_rad(29, 20, 0.9);
    EXPECT_GT(a, 0.0);
    EXPECT_LT(a, b);
    const double alpha = computeScreeningParameter(29, 20);
    // At R = 0.5 the formula reduces to cos = 1 - alpha / (alpha + 0.5).
    EXPECT_DOUBLE_EQ(a, std::acos(1.0 - 2.0 * alpha * 0.5 / (1.0 + alpha - 0.5)));
}

TEST_F(AtomCollisionModelTest, SamplersUseTheDocumentedNumberOfDraws) {
    const std::vector<double> sequence = referenceSequence(kSeed, 3);
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    const AtomCollisionModel model;

    AtomCollisionModel::computePolarAngleRutherford_rad(29, 20, 0.4);
    // R is passed in, so the generator is untouched and its next number is still the first of the
    // sequence.
    EXPECT_EQ(generator.getRandomNumber(), sequence[0]) << "Rutherford draws nothing";

    generator.setSeed(kSeed);
    model.computePolarAngleBrowning_rad(29, 20, 0.4);
    // Browning consumes one number beside the given R, so the next read is the second.
    EXPECT_EQ(generator.getRandomNumber(), sequence[1]) << "Browning draws one number";
}

TEST_F(AtomCollisionModelTest, VeltanSwitchesAtThirtyKeVAndDrawsBelow) {
    const std::vector<double> sequence = referenceSequence(kSeed, 2);
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    const AtomCollisionModel model;
    const double R = 0.37;

    for (double Z : {6.0, 29.0, 79.0}) {
        SCOPED_TRACE(Z);
        generator.setSeed(kSeed);
        // At exactly 30 keV Veltan is Rutherford and consumes nothing.
        EXPECT_EQ(model.computePolarAngleVeltan_rad(Z, 30.0, R),
                  AtomCollisionModel::computePolarAngleRutherford_rad(Z, 30.0, R));
        EXPECT_EQ(generator.getRandomNumber(), sequence[0]);

        generator.setSeed(kSeed);
        const double browning = model.computePolarAngleBrowning_rad(Z, 29.999, R);
        // Reseeding before each call gives Browning and Veltan the same draw, so just below 30 keV
        // their angles must be equal.
        generator.setSeed(kSeed);
        const double veltan = model.computePolarAngleVeltan_rad(Z, 29.999, R);
        EXPECT_EQ(veltan, browning);
        EXPECT_NE(veltan, AtomCollisionModel::computePolarAngleRutherford_rad(Z, 29.999, R));
        EXPECT_EQ(generator.getRandomNumber(), sequence[1]);
    }
}

TEST_F(AtomCollisionModelTest, DispatchByChoiceAlwaysDrawsR) {
    struct Case {
        int choice;
        double energy_keV;
        int draws;
        bool zeroAngle;
    };
    // draws is the index of the sequence expected next, i.e. how many numbers the dispatcher
    // consumed including R: choice 1 and choice 2 below 30 keV take two, choice 2 at 30 keV one,
    // and choices 3, -1 and 5, which give angle 0, still take R.
    const Case cases[] = {
        {0, 20, 1, false}, {1, 20, 2, false}, {2, 20, 2, false}, {2, 30, 1, false},
        {3, 20, 1, true},  {-1, 20, 1, true}, {5, 40, 1, true},
    };
    const std::vector<double> sequence = referenceSequence(kSeed, 3);
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.choice) + " at " + std::to_string(c.energy_keV) + " keV");
        const AtomCollisionModel model = modelWithChoice(c.choice);
        ASSERT_EQ(model.getModel(), c.choice);
        generator.setSeed(kSeed);
        const double angle = model.computePolarAngle_rad(29, c.energy_keV);
        if (c.zeroAngle) {
            EXPECT_EQ(angle, 0.0);
        } else {
            EXPECT_GT(angle, 0.0);
        }
        EXPECT_EQ(generator.getRandomNumber(), sequence[c.draws]);
    }
    // The first draw is R: Rutherford through the dispatcher equals Rutherford with that R.
    generator.setSeed(kSeed);
    // After the reseed the dispatcher takes sequence[0] as R, so both sides see the same R.
    EXPECT_EQ(modelWithChoice(0).computePolarAngle_rad(29, 20),
              AtomCollisionModel::computePolarAngleRutherford_rad(29, 20, sequence[0]));
}

TEST_F(AtomCollisionModelTest, RutherfordMeanCosineMatchesTheScreenedLaw) {
    const AtomCollisionModel model = modelWithChoice(0);
    const int count = 200000;
    for (double Z : {6.0, 29.0, 79.0}) {
        for (double energy_keV : {1.0, 20.0}) {
            SCOPED_TRACE(std::to_string(Z) + " at " + std::to_string(energy_keV) + " keV");
            const Moments m = sampleCosine(model, Z, energy_keV, count);
            const double expected =
                1.0 - screenedMeanOneMinusCosine(computeScreeningParameter(Z, energy_keV));
            EXPECT_NEAR(m.mean, expected, 4.0 * m.standardError);
        }
    }
}

TEST_F(AtomCollisionModelTest, BrowningMeanCosineMatchesItsMixture) {
    // A fraction f / (f + 1) follows screened Rutherford with alpha = 0.007 / E, the rest is
    // isotropic (mean cosine 0).
    const AtomCollisionModel model = modelWithChoice(1);
    const int count = 200000;
    for (double Z : {6.0, 29.0, 79.0}) {
        for (double energy_keV : {1.0, 5.0, 20.0}) {
            SCOPED_TRACE(std::to_string(Z) + " at " + std::to_string(energy_keV) + " keV");
            const double f = 300.0 * std::pow(energy_keV, 1.0 - Z / 2000.0) / Z +
                             std::pow(Z, 3.0) / (300000.0 * energy_keV);
            // The isotropic part adds 0, so the mixture's mean is the screened fraction times the
            // screened mean cosine.
            const double expected = f / (f + 1.0) * (1.0 - screenedMeanOneMinusCosine(0.007 / energy_keV));
            const Moments m = sampleCosine(model, Z, energy_keV, count);
            EXPECT_NEAR(m.mean, expected, 4.0 * m.standardError);
        }
    }
}

TEST_F(AtomCollisionModelTest, MeanCosineFallsWithZAndRisesWithEnergy) {
    // Every configuration replays the same random numbers, so the comparisons are not noisy.
    const double atomicNumbers[] = {6, 13, 29, 79};
    const double energies_keV[] = {2, 5, 10, 20, 29};
    for (int choice : {0, 1, 2}) {
        SCOPED_TRACE(choice);
        const AtomCollisionModel model = modelWithChoice(choice);
        for (double energy_keV : energies_keV) {
            // Starting outside [-1, 1] makes the first comparison pass whatever the mean.
            double previous = 2.0;
            for (double Z : atomicNumbers) {
                const double mean = sampleCosine(model, Z, energy_keV, 5000).mean;
                EXPECT_LT(mean, previous) << "Z " << Z << " at " << energy_keV << " keV";
                previous = mean;
            }
        }
        for (double Z : atomicNumbers) {
            double previous = -2.0;
            for (double energy_keV : energies_keV) {
                const double mean = sampleCosine(model, Z, energy_keV, 5000).mean;
                EXPECT_GT(mean, previous) << "Z " << Z << " at " << energy_keV << " keV";
                previous = mean;
            }
        }
    }
}
