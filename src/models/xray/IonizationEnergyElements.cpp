/*
 * Serves subshell ionisation energies from a per-element table with three columns (K, L3, M5). The
 * singleton's method and the shell-and-position look-up both lead to the free function, so all
 * three give the same values.
 */
#include "models/xray/IonizationEnergyElements.h"

#include "models/xray/AtomicDataTables.h"

const IonizationEnergyElements& IonizationEnergyElements::getInstance() {
    // A function-local static is built once, on the first call, and its initialisation is safe
    // when several threads call at the same time.
    static const IonizationEnergyElements instance;
    return instance;
}

double IonizationEnergyElements::getIonizationEnergy(int atomicNumber, int subshell) const {
    return getIonizationEnergy_keV(atomicNumber, subshell);
}

double getIonizationEnergy_keV(int atomicNumber, int subshell) {
    if (!isValidAtomicNumber(atomicNumber)) return 0.0;
    // The table's row for Z is Z - 1 because it starts at hydrogen; the check above keeps the
    // index inside the table.
    const double* row = ionizationEnergy_keV[atomicNumber - 1];
    switch (subshell) {
        case kSubshellK:
            return row[0];
        case kSubshellL3:
            return row[1];
        case kSubshellM5:
            return row[2];
        default:
            return 0.0;
    }
}

double getShellIonizationEnergy_keV(int atomicNumber, int shell, int position) {
    const IonizationEnergyElements& energies = IonizationEnergyElements::getInstance();
    if (shell == kShellK) return energies.getIonizationEnergy(atomicNumber, kSubshellK);
    if (shell < kShellL || shell > kShellO) return -1.0;
    // A shell's subshells follow the last subshell of the shell before it, so position 0 maps to
    // the subshell just after that one.
    const int firstSubshell = getShellLastSubshell(shell - 1) + 1;
    const int subshellCount = getShellLastSubshell(shell) - firstSubshell + 1;
    if (position < 0 || position >= subshellCount) return -1.0;
    return energies.getIonizationEnergy(atomicNumber, firstSubshell + position);
}
