#pragma once
// Absorption-edge (binding) energies of the subshells K to N1, used to place the absorption intervals of
// mass absorption coefficients.
#include "models/xray/XraySubshell.h"

// Subshells with an edge table: K (0) to N1 (9).
inline constexpr int kNumberOfEdgeSubshells = 10;

// Edge energy in eV of subshell K (0) to N1 (9) for atomic number Z, selected by the integer part of Z;
// 0.0 when the element lacks the edge, for Z outside 1..96 and for any other subshell.
double getEdgeEnergy(int subshell, double atomicNumber);

// The same for one subshell fixed at compile time, e.g. getEdgeEnergy<kSubshellL3>(29.0).
template <int Subshell>
double getEdgeEnergy(double atomicNumber) {
    static_assert(Subshell >= kSubshellK && Subshell <= kSubshellN1, "no edge table for this subshell");
    return getEdgeEnergy(Subshell, atomicNumber);
}
