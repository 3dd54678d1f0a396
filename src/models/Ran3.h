#pragma once
// The process-wide subtractive generator (Knuth, The Art of Computer Programming, vol. 2, 3.2.2;
// modulus 10^9). Free-path, azimuth, simulated-spectrum and Poisson sampling draw from it directly,
// whatever generator model the run selected.
#include <cstdint>

// The value of the latest draw of ran3; the transport reads it back to reuse the free-path number of a
// step that leaves its region.
extern double lastRan3Value;

// The seed variable: a negative value makes the next draw start a new sequence from its absolute
// value. After (re)starting a sequence the generator sets it to 1.
extern std::int32_t ran3Seed;

// One uniform draw in [1e-8, 1); also stored in lastRan3Value. Not thread-safe: one thread draws at a
// time.
double ran3();

// Makes the next draw start a new sequence from `seed` (used when a run's seed is set).
void restartRan3(std::int32_t seed);
