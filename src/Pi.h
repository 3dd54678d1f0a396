#pragma once
// pi to double precision, the value of 4 atan(1). It is a compile-time constant rather than a value
// computed at start-up so that static initialisers in any translation unit may read it safely.
inline constexpr double PI = 3.141592653589793;
