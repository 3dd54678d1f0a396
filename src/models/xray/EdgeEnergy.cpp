#include "models/xray/EdgeEnergy.h"

#include "models/xray/AtomicDataTables.h"

double getEdgeEnergy(int subshell, double atomicNumber) {
    // Compared as a double first, so that no value (NaN, huge) reaches the integer conversion.
    if (subshell < 0 || subshell >= kNumberOfEdgeSubshells) return 0.0;
    if (!(atomicNumber >= 1.0 && atomicNumber < kNumberOfElements + 1.0)) return 0.0;
    return subshellIonizationEnergy_eV[static_cast<int>(atomicNumber) - 1][subshell];
}
