#pragma once
// The spacing of doubles at 1 (2^-52, the value of DBL_EPSILON): the relative tolerance of the
// geometry's rounding tests, and the exponent below which an absorption counts as none.
inline constexpr double kDoubleEpsilon = 2.220446049250313e-16;
