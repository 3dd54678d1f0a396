#pragma once
// The per-atom model selections with the per-element constants they use. Every atom holds one
// block, computed for its element; a region holds one for its mean composition.
#include "models/AtomCollisionModel.h"
#include "models/AtomCrossSectionModel.h"
#include "models/AtomElectronRangeModel.h"
#include "models/AtomEnergyLossModel.h"
#include "models/AtomMeanIonizationPotentialModel.h"

class AtomModels {
  public:
    // Default choices; the collision model points at the process-wide generator.
    AtomModels() = default;

    // Fills the per-element constants of every model for atomic number Z, atomic weight A (g/mol)
    // and mass density rho (g/cm3): J, Z powers, range factor and Joy & Luo k, in that order.
    void initialize(double Z, double A_g_mol, double density_g_cm3);

    AtomMeanIonizationPotentialModel& getMeanIonizationPotentialModel() { return meanIonizationPotential_; }
    const AtomMeanIonizationPotentialModel& getMeanIonizationPotentialModel() const {
        return meanIonizationPotential_;
    }
    AtomCrossSectionModel& getCrossSectionModel() { return crossSection_; }
    const AtomCrossSectionModel& getCrossSectionModel() const { return crossSection_; }
    AtomCollisionModel& getCollisionModel() { return collision_; }
    const AtomCollisionModel& getCollisionModel() const { return collision_; }
    AtomElectronRangeModel& getElectronRangeModel() { return electronRange_; }
    const AtomElectronRangeModel& getElectronRangeModel() const { return electronRange_; }
    AtomEnergyLossModel& getEnergyLossModel() { return energyLoss_; }
    const AtomEnergyLossModel& getEnergyLossModel() const { return energyLoss_; }

  private:
    AtomMeanIonizationPotentialModel meanIonizationPotential_;
    AtomCrossSectionModel crossSection_;
    AtomCollisionModel collision_;
    AtomElectronRangeModel electronRange_;
    AtomEnergyLossModel energyLoss_;
};
