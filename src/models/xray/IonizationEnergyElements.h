#pragma once
// Ionisation energies of the subshells that carry X-ray data (K, L3, M5).
#include "models/xray/XraySubshell.h"

class IonizationEnergyElements {
  public:
    // The process-wide instance (built on first use).
    static const IonizationEnergyElements& getInstance();

    virtual ~IonizationEnergyElements() = default;

    // Ionisation energy in keV of subshell K (0), L3 (3) or M5 (8) for atomic number Z; 0.0 for any
    // other subshell, for an element without the value and for Z outside 1..96.
    virtual double getIonizationEnergy(int atomicNumber, int subshell) const;
};

// The same value as IonizationEnergyElements::getIonizationEnergy, without an object.
double getIonizationEnergy_keV(int atomicNumber, int subshell);

// Ionisation energy in keV of the subshell at `position` inside `shell` (L1 0, L2 1, L3 2, ...). Only
// the last subshell of K, L and M holds a value, other subshells give 0.0; the K shell ignores the
// position. -1.0 for a shell outside 0..4 or a position outside the shell.
double getShellIonizationEnergy_keV(int atomicNumber, int shell, int position);
