/*
 * Tests the RandomNumberGenerator singleton: each model must restart its sequence on setSeed, and
 * each must match the engine it draws from. Model 3 uses mt19937, models 2, 0, -5 and 4 use
 * lagged_fibonacci607, and model 1 uses ran3. Draws must stay uniform on [0, 1). Every test shares
 * the one instance, so each sets its model and seed before drawing instead of relying on what an
 * earlier test left. Seed 0 is replaced by a value built from the thread id and the clock, and
 * that value is written to the debug log.
 */
#include <gtest/gtest.h>

#include <boost/random/lagged_fibonacci.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_real.hpp>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "Platform.h"
#include "models/RandomNumberGenerator.h"

namespace {

// Collects count draws in order from the generator's current model, so whole sequences can be
// compared with == and !=.
std::vector<double> draw(RandomNumberGenerator& generator, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(generator.getRandomNumber());
    return values;
}

TEST(RandomNumberGenerator, OneInstance) {
    EXPECT_EQ(&RandomNumberGenerator::getInstance(), &RandomNumberGenerator::getInstance());
}

TEST(RandomNumberGenerator, SameSeedRepeatsEachModel) {
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    // Models 0 and -5 lie outside 1 to 3 but must still repeat for a given seed; the next test
    // shows they draw like model 2.
    for (RANDOM_NUMBER_Model model : {1, 2, 3, 0, -5}) {
        SCOPED_TRACE(model);
        generator.setModel(model);
        generator.setSeed(4711);
        EXPECT_EQ(generator.getSeed(), 4711);
        const std::vector<double> first = draw(generator, 1000);
        generator.setSeed(4711);
        EXPECT_EQ(draw(generator, 1000), first);
        generator.setSeed(4712);
        // A neighbouring seed must give a different sequence, which rules out a model that ignores
        // its seed.
        EXPECT_NE(draw(generator, 1000), first);
    }
}

TEST(RandomNumberGenerator, ModelsDrawFromTheirEngines) {
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    const std::uint32_t seed = 987654;

    generator.setModel(3);
    generator.setSeed(seed);
    // A freshly seeded boost engine fed through uniform_real(0, 1) is the reference, and the
    // comparison is exact, so the generator must map engine output to doubles the same way.
    boost::mt19937 twister(seed);
    boost::uniform_real<double> uniform(0.0, 1.0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(generator.getRandomNumber(), uniform(twister)) << i;

    for (RANDOM_NUMBER_Model model : {2, 0, -5, 4}) {
        SCOPED_TRACE(model);
        generator.setModel(model);
        generator.setSeed(seed);
        boost::lagged_fibonacci607 fibonacci(seed);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(generator.getRandomNumber(), uniform(fibonacci)) << i;
    }

    generator.setModel(1);
    generator.setSeed(seed);
    std::vector<double> fromModel = draw(generator, 100);
    // Model 1 leaves its last draw in lastRan3Value, and its sequence must equal ran3 restarted
    // directly with the same seed.
    EXPECT_EQ(lastRan3Value, fromModel.back());
    restartRan3(static_cast<std::int32_t>(seed));
    for (double value : fromModel) ASSERT_EQ(ran3(), value);
}

TEST(RandomNumberGenerator, MersenneTwisterMatchesItsReferenceValue) {
    // The 10000th output of mt19937 with its default seed 5489 is 4123659995 (C++ standard, rand.predef).
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    generator.setModel(3);
    generator.setSeed(5489);
    double value = 0.0;
    for (int i = 0; i < 10000; ++i) value = generator.getRandomNumber();
    // Exact equality means model 3 turns each 32-bit output into a double by dividing by 2^32 and
    // nothing more.
    EXPECT_EQ(value, 4123659995.0 / 4294967296.0);
}

// setSeed restarts ran3 even while model 3 is active, so a direct ran3() call right after it
// repeats the same first value.
TEST(RandomNumberGenerator, SettingTheSeedRestartsTheSubtractiveGenerator) {
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    generator.setModel(3);
    generator.setSeed(31);
    const double first = ran3();
    ran3();
    generator.setSeed(31);
    EXPECT_EQ(ran3(), first);

    // Seeds above 2^31 - 1 are kept as their signed 32-bit value, also by the subtractive generator.
    generator.setSeed(4294967295u);
    // 4294967295 read as a signed 32-bit value is -1, and ran3 then runs as if seeded with 1
    // because a negative seed restarts from its absolute value.
    EXPECT_EQ(generator.getSeed(), -1);
    const double fromLargeSeed = ran3();
    restartRan3(1);
    EXPECT_EQ(ran3(), fromLargeSeed);
}

TEST(RandomNumberGenerator, AngleKeepsTheUndoubledDrawOfTheSubtractiveGenerator) {
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    generator.setModel(1);
    generator.setSeed(99);
    const double angle = generator.getRandomAngle_rad();
    // Model 1's angle is the raw ran3 draw times 2 pi; under model 3, drawing an angle must leave
    // ran3's last value untouched.
    EXPECT_EQ(angle, lastRan3Value * 6.283185307179586);
    EXPECT_GE(angle, 0.0);
    EXPECT_LT(angle, 6.283185307179586);

    generator.setModel(3);
    const double before = lastRan3Value;
    generator.getRandomAngle_rad();
    EXPECT_EQ(lastRan3Value, before);
}

TEST(RandomNumberGenerator, SeedZeroComesFromThreadAndClock) {
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    const std::uint64_t before = platform::tickCountMs();
    generator.setSeed(0);
    const std::uint64_t after = platform::tickCountMs();
    const auto seed = static_cast<std::uint32_t>(generator.getSeed());
    bool fromClock = false;
    // The clock may tick between the two reads, so every tick in [before, after] is tried; the
    // seed must equal the thread id XOR that tick, cut to 32 bits, for one of them.
    for (std::uint64_t tick = before; tick <= after; ++tick) {
        fromClock = fromClock || seed == static_cast<std::uint32_t>(platform::currentThreadId() ^ tick);
    }
    EXPECT_TRUE(fromClock) << seed;

    std::ifstream log(getLogFilename(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The chosen seed must appear in the log as a line of its own.
    EXPECT_NE(text.find("Current seed: " + std::to_string(generator.getSeed()) + "\n"), std::string::npos);
}

TEST(RandomNumberGenerator, UniformMeanAndVariance) {
    RandomNumberGenerator& generator = RandomNumberGenerator::getInstance();
    const int n = 1000000;
    for (RANDOM_NUMBER_Model model : {1, 2, 3}) {
        SCOPED_TRACE(model);
        generator.setModel(model);
        generator.setSeed(20240101);
        double sum = 0.0;
        double sumSquares = 0.0;
        for (int i = 0; i < n; ++i) {
            const double value = generator.getRandomNumber();
            ASSERT_GE(value, 0.0);
            ASSERT_LT(value, 1.0);
            sum += value;
            sumSquares += (value - 0.5) * (value - 0.5);
        }
        // Bounds are three standard deviations: for n = 10^6 the mean may stray by about 8.7e-4
        // from 0.5.
        EXPECT_NEAR(sum / n, 0.5, 3.0 * std::sqrt(1.0 / 12.0 / n));
        EXPECT_NEAR(sumSquares / n, 1.0 / 12.0, 3.0 * std::sqrt(1.0 / 180.0 / n));
    }
}

}  // namespace
