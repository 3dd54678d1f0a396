#pragma once
// Mean ionisation potential J of an element, for the Bethe stopping power.
#include "models/SelectableModel.h"

class AtomMeanIonizationPotentialModel : public SelectableModel {
  public:
    AtomMeanIonizationPotentialModel() : SelectableModel(0, 0, 0) {}

    // Stores J for atomic number Z (choice 0, Joy & Luo): 11.5 Z eV below Z = 13, else the Berger &
    // Seltzer fit 9.76 Z + 58.8 Z^-0.19 eV. Returns J in keV.
    double computeMeanIonizationPotential(double Z);

    double getMeanIonizationPotential_keV() const { return meanIonizationPotential_keV_; }

  private:
    double meanIonizationPotential_keV_ = 0.0;
};
