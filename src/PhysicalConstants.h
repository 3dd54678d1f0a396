#pragma once
// Constants shared by the models, the run and the programs. The values are the ones the models were fitted
// and checked with (Avogadro's number and the degree factors at their historical precision): refining one
// would shift every result file, so they are kept as they are and defined once.
#include "Pi.h"

inline constexpr double kElectronRestEnergy_keV = 510.99891;
inline constexpr double kAvogadro = 6.023e23;  // per mole
// Parameter files keep angles in degrees with these rounded factors, so an angle does not read back
// exactly; files written before depend on them.
inline constexpr double kDegreesPerRadian = 57.295779513;
inline constexpr double kRadiansPerDegree = 0.0174532925199;
inline constexpr double kSpeedOfLight_m_s = 299792458.0;
// Lengths are kept in angstrom; the files and windows show some in nanometres or centimetres.
inline constexpr double kNanometresPerAngstrom = 0.1;
inline constexpr double kAngstromsPerNanometre = 10.0;
inline constexpr double kCentimetresPerAngstrom = 1e-8;
inline constexpr double kAngstromsPerCentimetre = 1e8;
