#pragma once
// The process-wide source of uniform random numbers in [0, 1), following the generator model that the
// run selects. Every consumer draws in a fixed order, so a run repeats exactly for a given seed.
#include <boost/random/lagged_fibonacci.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_real.hpp>
#include <boost/random/variate_generator.hpp>
#include <cstdint>

#include "Pi.h"
#include "models/Ran3.h"

// Generator model: 1 the subtractive generator (ran3), 3 the Mersenne twister, any other value the
// lagged Fibonacci generator. A plain number: files may hold any value.
using RANDOM_NUMBER_Model = std::int32_t;
inline constexpr RANDOM_NUMBER_Model kRandomNumberModelSubtractive = 1;
inline constexpr RANDOM_NUMBER_Model kRandomNumberModelLaggedFibonacci = 2;
inline constexpr RANDOM_NUMBER_Model kRandomNumberModelMersenneTwister = 3;

class RandomNumberGenerator {
  public:
    // The one instance, built on first use (during start-up, before the program's entry point), so
    // that other static objects may take it in any order.
    static RandomNumberGenerator& getInstance();

    virtual ~RandomNumberGenerator();
    RandomNumberGenerator(const RandomNumberGenerator&) = delete;
    RandomNumberGenerator& operator=(const RandomNumberGenerator&) = delete;

    void setModel(RANDOM_NUMBER_Model model) { model_ = model; }
    RANDOM_NUMBER_Model getModel() const { return model_; }

    // Seeds all three generators (the subtractive one restarts its sequence). A seed of 0 is replaced
    // by the calling thread's identifier XOR the tick count in milliseconds.
    void setSeed(std::uint32_t seed);
    std::int32_t getSeed() const { return seed_; }

    double getRandomNumber() {
        switch (model_) {
            case kRandomNumberModelSubtractive:
                return ran3();
            case kRandomNumberModelMersenneTwister:
                return mersenneTwisterUniform_();
            default:
                return laggedFibonacciUniform_();
        }
    }

    // 2 pi times the next number (the subtractive model stores the undoubled draw in lastRan3Value).
    double getRandomAngle_rad() { return getRandomNumber() * (2.0 * PI); }

  private:
    RandomNumberGenerator();

    std::int32_t seed_ = 0;
    RANDOM_NUMBER_Model model_ = kRandomNumberModelMersenneTwister;
    boost::uniform_real<double> range_{0.0, 1.0};
    boost::mt19937 mersenneTwister_;
    boost::variate_generator<boost::mt19937&, boost::uniform_real<double>> mersenneTwisterUniform_{
        mersenneTwister_, range_};
    boost::lagged_fibonacci607 laggedFibonacci_;
    boost::variate_generator<boost::lagged_fibonacci607&, boost::uniform_real<double>>
        laggedFibonacciUniform_{laggedFibonacci_, range_};
};
