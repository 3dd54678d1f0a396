#pragma once
// Constants shared by the models, the run and the programs. The values are the ones the models were fitted
// and checked with (Avogadro's number and the degree factor at their historical precision): refining one
// would shift every result file, so they are kept as they are and defined once.
#include "Pi.h"

inline constexpr double kElectronRestEnergy_keV = 510.99891;
inline constexpr double kAvogadro = 6.023e23;  // per mole
inline constexpr double kDegreesPerRadian = 57.295779513;
