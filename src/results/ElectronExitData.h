#pragma once
// Where, how and with what one electron left the specimen.
#include <cstdint>

#include "geometry/stcPoint.h"
#include "results/MinimumMaximumPosition.h"

class ElectronExitData {
  public:
    ElectronExitData() = default;
    ElectronExitData(const ElectronExitData&) = default;
    ElectronExitData& operator=(const ElectronExitData&) = default;
    virtual ~ElectronExitData() = default;

    stcPoint exitPosition_nm;
    MinimumMaximumPosition extremes;  // of the trajectory, angstrom
    double exitEnergy_keV = 0.0;
    double energyLost_keV = 0.0;          // incident beam energy - exit energy
    double polarAngle_rad = 0.0;          // of the exit direction to +z
    double azimuthalAngle_rad = 0.0;      // 0 to 2 pi
    stcPoint beamExitPosition_nm;         // exit position in the beam frame
    double beamPolarAngle_rad = 0.0;      // of the exit direction to the beam axis
    double beamAzimuthalAngle_rad = 0.0;  // 0 to 2 pi, in the beam frame
    std::int32_t collisionCount = 0;
    double pathLength_nm = 0.0;
};
