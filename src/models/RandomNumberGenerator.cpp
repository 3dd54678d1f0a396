#include "models/RandomNumberGenerator.h"

#include "DebugLog.h"
#include "Platform.h"

namespace {

// Touch the generator once during start-up, so that it is built (and its seed logged) before the
// program's entry point even when no other static object uses it.
[[maybe_unused]] const RandomNumberGenerator& startUpInstance = RandomNumberGenerator::getInstance();

}  // namespace

RandomNumberGenerator& RandomNumberGenerator::getInstance() {
    static RandomNumberGenerator instance;
    return instance;
}

RandomNumberGenerator::RandomNumberGenerator() {
    setSeed(0);
}

RandomNumberGenerator::~RandomNumberGenerator() = default;

void RandomNumberGenerator::setSeed(std::uint32_t seed) {
    LOG_INFO("RandomNumberGenerator::setSeed") << "Input seed: " << seed;
    std::uint32_t stored = seed;
    if (stored == 0) {
        stored = static_cast<std::uint32_t>(platform::currentThreadId() ^ platform::tickCountMs());
    }
    seed_ = static_cast<std::int32_t>(stored);
    LOG_INFO("RandomNumberGenerator::setSeed") << "Current seed: " << seed_;
    restartRan3(seed_);
    mersenneTwister_.seed(stored);
    laggedFibonacci_.seed(stored);
}
