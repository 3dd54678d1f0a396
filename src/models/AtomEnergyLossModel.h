#pragma once
// Per-atom constant of the Joy & Luo low-energy correction to the Bethe stopping power.
#include "models/SelectableModel.h"

class AtomEnergyLossModel : public SelectableModel {
  public:
    AtomEnergyLossModel() : SelectableModel(0, 0, 0) {}

    // Stores k = 0.7344 Z^0.0367 (Joy & Luo, 1989) and returns it.
    double initialize(double Z);

    double getJoyLuoK() const { return k_; }

  private:
    double k_ = 0.0;
};
