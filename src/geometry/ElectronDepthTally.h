#pragma once
// The one run tally that the electron itself keeps up to date on every move: the deepest point reached.
// It lives at this level so that `Electron` can raise it without knowing the run's full electron
// results, which derive from it one level up. The graphical program shows it while the run goes on,
// hence the atomic.
#include "RelaxedAtomic.h"

struct ElectronDepthTally {
    RelaxedAtomic<double> maximumPositionZ_A = 0.0;  // largest z reached outside vacuum during the run
};
