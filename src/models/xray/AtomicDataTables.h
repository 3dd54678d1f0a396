#pragma once
// The built-in atomic data, one row per element (row Z - 1). Generated from tools/atomic_data/ by
// tools/generate_atomic_tables.cpp; read them through the look-ups of XrayLine.h, EdgeEnergy.h,
// IonizationEnergyElements.h and FluorescenceYield.h, which handle atomic numbers outside the table.
#include "models/Element.h"

// keV; columns Ka1, Ka2, Kb1, Kb2, La, Lb1, Lb2, Lg, Ma (the line numbering).
extern const double xrayLineEnergy_keV[kNumberOfElements][9];
// eV; columns K, L1, L2, L3, M1, M2, M3, M4, M5, N1 (subshells 0 to 9).
extern const double subshellIonizationEnergy_eV[kNumberOfElements][10];
// keV; columns K, L3, M5.
extern const double ionizationEnergy_keV[kNumberOfElements][3];
// Columns K, L3, M5.
extern const double fluorescenceYield[kNumberOfElements][3];
