#pragma once
// Screening of the nuclear charge by the atomic electrons, as used by the elastic cross section and
// the scattering-angle samplers. Only the Henoc & Maurice form exists (choice 0).
#include "models/SelectableModel.h"

// Henoc & Maurice (1976) screening parameter alpha = 0.0034 Z^0.67 / E, E in keV.
double computeScreeningParameter(double Z, double energy_keV);

class AtomScreeningModel : public SelectableModel {
  public:
    AtomScreeningModel() : SelectableModel(0, 0, 0) {}
};
