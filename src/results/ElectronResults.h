#pragma once
// Electron counters and totals of one run. The maximum depth sits in the base so that
// `Electron::moveTo` can raise it on every move.
#include "geometry/ElectronDepthTally.h"

class ElectronResults : public ElectronDepthTally {
  public:
    ElectronResults() = default;
};
