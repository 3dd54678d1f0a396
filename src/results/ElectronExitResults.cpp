#include "results/ElectronExitResults.h"

#include <algorithm>
#include <cmath>

#include "Pi.h"

namespace {

// Angles this close to 0 are rounding residues of an exact 0.
constexpr double kSmallAngle_rad = 1e-7;

// Angle to the unit vector `axis`; the dot product of two unit vectors can stray just past +-1,
// where acos would give NaN.
double polarAngle_rad(const stcPoint& direction, const stcPoint& axis) {
    const double angle = std::acos(std::clamp(dotProduct(direction, axis), -1.0, 1.0));
    return angle < kSmallAngle_rad ? 0.0 : angle;
}

// Azimuth of the direction around +z in [0, 2 pi). With `clearSmall`, an azimuth of magnitude below
// the small angle is taken as 0 before negative values are brought into range.
double azimuthalAngle_rad(const stcPoint& d, bool clearSmall) {
    if (d.x == 0.0) {
        if (d.y > 0.0) return PI / 2.0;
        if (d.y < 0.0) return 3.0 * PI / 2.0;
        return 0.0;
    }
    double angle = std::atan2(d.y, d.x);
    if (clearSmall && std::fabs(angle) < kSmallAngle_rad) angle = 0.0;
    if (angle < 0.0) angle += 2.0 * PI;
    return angle;
}

}  // namespace

void ElectronExitResults::setup(const std::string& baseFilename, double beamEnergy_keV,
                                const AnglePair& beamAngles, std::uint64_t maximumNumber) {
    baseFilename_ = baseFilename;
    beamEnergy_keV_ = beamEnergy_keV;
    beamAngles_ = beamAngles;
    maximumNumber_ = maximumNumber;
    exits_.clear();
    exits_.reserve(static_cast<std::size_t>(maximumNumber_));
}

bool ElectronExitResults::addExit(const stcPoint& position_A, double energy_keV, const stcPoint& direction,
                                  const MinimumMaximumPosition& extremes, std::int32_t collisionCount,
                                  double pathLength_nm) {
    if (exits_.size() >= maximumNumber_) return false;
    ElectronExitData exit;
    exit.exitPosition_nm = 0.1 * position_A;
    exit.extremes = extremes;
    exit.exitEnergy_keV = energy_keV;
    exit.energyLost_keV = beamEnergy_keV_ - energy_keV;
    exit.collisionCount = collisionCount;
    exit.pathLength_nm = pathLength_nm;
    exit.polarAngle_rad = polarAngle_rad(direction, stcPoint{0.0, 0.0, 1.0});
    exit.azimuthalAngle_rad = azimuthalAngle_rad(direction, false);

    exit.beamExitPosition_nm = 0.1 * rotatePointByAngles(beamAngles_, position_A);
    stcPoint beamAxis;
    rotateVectorByAngles(beamAxis, beamAngles_, stcPoint{0.0, 0.0, 1.0});
    exit.beamPolarAngle_rad = polarAngle_rad(direction, beamAxis);
    stcPoint beamDirection;
    rotateVectorByAngles(beamDirection, beamAngles_, direction);
    exit.beamAzimuthalAngle_rad = azimuthalAngle_rad(beamDirection, true);
    exits_.push_back(exit);
    return true;
}
