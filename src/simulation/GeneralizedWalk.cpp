/*
 * Sums an electron's flight time and path while enabled; startElectron resets both and seeds the
 * starting speed of the first addStep.
 */
#include "simulation/GeneralizedWalk.h"

#include "geometry/ElectronSpeed.h"

void GeneralizedWalk::startElectron(const stcPoint& start, double E0_keV) {
    if (!enabled_) return;
    start_ = start;
    previousSpeed_m_s_ = currentSpeed_m_s_ = computeSpeed_m_s(E0_keV);
    elapsedTime_s_ = 0.0;
    path_A_ = 0.0;
}

void GeneralizedWalk::addStep(double E2_keV, double x_A) {
    if (!enabled_) return;
    previousSpeed_m_s_ = currentSpeed_m_s_;
    currentSpeed_m_s_ = computeSpeed_m_s(E2_keV);
    const double meanSpeed_m_s = (previousSpeed_m_s_ + currentSpeed_m_s_) * 0.5;
    // x_A times 1e-10 is metres; a zero mean speed adds no time.
    if (meanSpeed_m_s > 0.0) elapsedTime_s_ += x_A * 1e-10 / meanSpeed_m_s;
    path_A_ += x_A;
}
