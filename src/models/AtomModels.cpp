/*
 * Gives each model in one atom's block its element constants; the collision model receives nothing
 * here.
 */
#include "models/AtomModels.h"

void AtomModels::initialize(double Z, double A_g_mol, double density_g_cm3) {
    meanIonizationPotential_.computeMeanIonizationPotential(Z);
    crossSection_.setAtomicNumber(Z);
    electronRange_.initialize(Z, A_g_mol, density_g_cm3);
    energyLoss_.initialize(Z);
}
