/*
 * Keeps a single file-scope subtractive generator. ran3 draws from a table of 55 entries with
 * lagged indices, and startSequence refills that table from a seed. restartRan3 only marks the
 * table as stale, so the next draw refills it. The draw loop discards values below 1e-8, so a zero
 * is never returned.
 */
#include "models/Ran3.h"

namespace {

constexpr std::int32_t kModulus = 1000000000;
constexpr std::int64_t kSeedOffset = 161803398;

// Constant-initialised, so it is valid before any dynamic initialisation runs.
struct SubtractiveState {
    std::int32_t table[56] = {};  // entries 1..55 are used
    int next = 0;
    int nextPlus31 = 0;
    bool initialised = false;
};

SubtractiveState state;

// Fills the table from the distance between the seed's magnitude and kSeedOffset, placing values
// at indices 21i mod 55. It then mixes the table four times, subtracting from each entry the one
// 31 places ahead, cyclically.
void startSequence(std::int32_t seed) {
    state.initialised = true;
    // In 64 bits: the absolute value of -2147483648 does not fit in 32.
    const std::int64_t magnitude = seed < 0 ? -static_cast<std::int64_t>(seed) : seed;
    const std::int64_t difference = kSeedOffset - magnitude;
    std::int32_t mj = static_cast<std::int32_t>((difference < 0 ? -difference : difference) % kModulus);
    state.table[55] = mj;
    std::int32_t mk = 1;
    for (int i = 1; i <= 54; ++i) {
        const int ii = (21 * i) % 55;
        state.table[ii] = mk;
        mk = mj - mk;
        if (mk < 0) mk += kModulus;
        mj = state.table[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i <= 55; ++i) {
            state.table[i] -= state.table[1 + (i + 30) % 55];
            if (state.table[i] < 0) state.table[i] += kModulus;
        }
    }
    state.next = 0;
    state.nextPlus31 = 31;
    // After this, later draws do not restart until a negative seed or restartRan3 arrives.
    ran3Seed = 1;
}

}  // namespace

double lastRan3Value = 0.0;
std::int32_t ran3Seed = 0;

double ran3() {
    double value = 0.0;
    do {
        // Only the seed's magnitude matters, so a restart from 5 and one from -5 give the same
        // sequence.
        if (ran3Seed < 0 || !state.initialised) startSequence(ran3Seed);
        if (++state.next == 56) state.next = 1;
        if (++state.nextPlus31 == 56) state.nextPlus31 = 1;
        std::int32_t mj = state.table[state.next] - state.table[state.nextPlus31];
        if (mj < 0) mj += kModulus;
        state.table[state.next] = mj;
        value = mj * 1e-9;
    } while (value < 1e-8);
    lastRan3Value = value;
    return value;
}

void restartRan3(std::int32_t seed) {
    ran3Seed = seed;
    state.initialised = false;
}
