#pragma once
// Flight time of the electron in flight, kept only when the run asks for the generalised walk; with
// the live-time flag as well, the collision loop ends an electron once this time reaches the run's
// live-time maximum. Every operation does nothing while the walk is off.
#include "geometry/stcPoint.h"

class GeneralizedWalk {
  public:
    void setup(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Speeds from E0, time and path 0.
    void startElectron(const stcPoint& start, double E0_keV);
    // One piece of x angstrom over which the energy went from E1 to E2: the time at the mean of the
    // speeds at both ends.
    void addStep(double E2_keV, double x_A);

    double getElapsedTime_s() const { return elapsedTime_s_; }
    double getPath_A() const { return path_A_; }

  private:
    bool enabled_ = false;
    stcPoint start_;
    double previousSpeed_m_s_ = 0.0;
    double currentSpeed_m_s_ = 0.0;
    double elapsedTime_s_ = 0.0;
    double path_A_ = 0.0;
};
