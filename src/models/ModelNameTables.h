#pragma once
// The names under which each model family's choices are shown to users (the options summary of a
// run, the physical-model dialog). Each table is indexed by the choice number and ended by a null
// entry, so its length never has to be kept in step by hand.
extern const char* const atomMeanIonizationPotentialModelNames[];
extern const char* const atomScreeningModelNames[];
extern const char* const atomCrossSectionModelNames[];
extern const char* const atomCollisionModelNames[];
extern const char* const atomElectronRangeModelNames[];
extern const char* const regionEnergyLossModelNames[];
extern const char* const xrayCharacteristicModelNames[];
extern const char* const xrayBremsstrahlungModelNames[];
// The absorption sources by their MACSOURCE numbers.
extern const char* const massAbsorptionCoefficientModelNames[];

// The entry of `model` in a null-ended table; null for a negative choice or one past the table's end.
const char* findModelName(const char* const* table, int model);
