#pragma once
// The settings dialogs' words for an element of the run's specimen that its absorption data do not
// take (findElementBeyondMacData, set-up's rule): Model Settings refuses such absorption data and
// Specimen Settings such an element, each adding what the user can do there.
#include <string>

#include "models/xray/MassAbsorptionCoefficient.h"

// "Region 2: Neptunium is beyond the elements 1 to 92 of the Mass Absorption Coefficients Chantler
// (2005)", or "Region 1: Neptunium takes beams only up to 118.66 keV with the Mass Absorption
// Coefficients Heinrich Parameters (1987), not the beam energy of 120 keV: above its K edge they have
// no sound coefficients for it". Regions are counted from 1, as the Specimen dialog shows them.
std::string describeAbsorptionDataRefusal(const MacElementProblem& problem, MACSOURCE model,
                                          double beamEnergy_keV);
