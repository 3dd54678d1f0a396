#pragma once
// Fluorescence yields: the fraction of vacancies of a subshell that end in an X-ray photon.
#include "models/xray/XraySubshell.h"

// Yield of subshell K (0), L3 (3) or M5 (8) for atomic number Z; 0.0 for an element without a value
// and for Z outside 1..96. Any other subshell gives 0.0 and an information record in the debug log.
double getFluorescenceYield(int atomicNumber, int subshell);
