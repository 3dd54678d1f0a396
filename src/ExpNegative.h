#pragma once
// e^-x for x >= 0 with nothing but multiplications, additions and integer bit operations, so that a
// loop over an array of exponents compiles to vector instructions on every target (the library exp
// is a call per element). Within two units in the last place of the exact value for x <= 708; 0
// above 708, where e^-x < 3.3e-308 is at the bottom of the double range, and for NaN. The same
// operations on every target, hence the same bits.
#include <cstdint>
#include <cstring>

inline double expNegative(double x) {
    constexpr double kLog2e = 1.4426950408889634;
    // Adding 1.5 * 2^52 rounds a value of magnitude below 2^51 to an integer kept in the low
    // mantissa bits, the integer conversion SSE2 has no instruction for.
    constexpr double kRoundingShift = 6755399441055744.0;
    // ln 2 split so that k * kLn2High is exact for |k| < 2^20.
    constexpr double kLn2High = 6.93147180369123816490e-01;
    constexpr double kLn2Low = 1.90821492927058770002e-10;
    const double y = x < 708.0 ? -x : -708.0;
    // e^y = 2^k e^r with k the integer nearest y / ln 2 and |r| <= ln 2 / 2.
    const double shifted = y * kLog2e + kRoundingShift;
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const double k = shifted - kRoundingShift;
    const double r = (y - k * kLn2High) - k * kLn2Low;
    // Taylor series to r^13: the first omitted term is below 4e-18 of e^r.
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * (r * r) + r;
    p = p + 1.0;
    // 2^k from k in the low bits of `bits`: the shift drops the constant's own exponent and sign,
    // leaving k + 1023 (between 2 and 1023) as the biased exponent.
    const std::uint64_t scaleBits = (bits << 52) + (std::uint64_t(1023) << 52);
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return x <= 708.0 ? p * scale : 0.0;
}
