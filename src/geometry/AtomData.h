#pragma once
// The element data of one atom: name, symbol, atomic number, atomic weight, density of the pure
// element and the ionisation energy of each of the 25 subshells, read from the element and X-ray
// tables. An atomic number outside 1..96 leaves the defaults ("Undefined", "*", every number 0).
#include <string>

#include "models/xray/XraySubshell.h"

class AtomData {
  public:
    // initialize(), then setAtomicNumber(Z).
    explicit AtomData(int atomicNumber = 0);
    // The data are read again from the tables for the other's atomic number, not copied.
    AtomData(const AtomData& other);
    AtomData& operator=(const AtomData& other);
    virtual ~AtomData() = default;

    // Name "Undefined", symbol "*", every number 0.
    void initialize();
    // False, with nothing changed, for Z outside 1..96; otherwise reads every datum of Z.
    bool setAtomicNumber(int atomicNumber);

    // The texts are the tables' own, shared and never owned.
    const std::string& getName() const { return *name_; }
    const std::string& getSymbol() const { return *symbol_; }
    double getAtomicNumber() const { return Z_; }
    double getAtomicWeight_g_mol() const { return A_g_mol_; }
    double getMassDensity_g_cm3() const { return density_g_cm3_; }
    // Slot s for subshell s (0 K, 1-3 L1-L3, 4-8 M1-M5, 9-15 N1-N7, 16-24 O1-O9); only K, L3 and M5
    // hold values. Requires 0 <= s < 25.
    double getIonizationEnergy_keV(int subshell) const { return ionizationEnergy_keV_[subshell]; }

  private:
    const std::string* name_;
    const std::string* symbol_;
    double Z_;
    double A_g_mol_;
    double density_g_cm3_;
    double ionizationEnergy_keV_[kNumberOfSubshells];
};
