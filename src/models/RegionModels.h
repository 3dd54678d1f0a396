#pragma once
// The model selections of a region: the per-atom block, computed for the region's mean
// composition, followed by the region's stopping-power model.
#include "models/AtomModels.h"
#include "models/RegionEnergyLossModel.h"

class RegionModels {
  public:
    RegionModels() = default;

    AtomModels& getAtomModels() { return atomModels_; }
    const AtomModels& getAtomModels() const { return atomModels_; }
    RegionEnergyLossModel& getEnergyLossModel() { return energyLoss_; }
    const RegionEnergyLossModel& getEnergyLossModel() const { return energyLoss_; }

  private:
    AtomModels atomModels_;
    RegionEnergyLossModel energyLoss_;
};
