/*
 * Maps subshells K, L3 and M5 to columns 0, 1 and 2, then reads row Z - 1 when isValidAtomicNumber
 * accepts Z. For example, Z = 29 with L3 reads fluorescenceYield[28][1].
 */
#include "models/xray/FluorescenceYield.h"

#include "DebugLog.h"
#include "models/xray/AtomicDataTables.h"

double getFluorescenceYield(int atomicNumber, int subshell) {
    int column = 0;
    switch (subshell) {
        case kSubshellK:
            column = 0;
            break;
        case kSubshellL3:
            column = 1;
            break;
        case kSubshellM5:
            column = 2;
            break;
        default:
            LOG_INFO("getFluorescenceYield")
                << "No fluorescence yield for this subshell: " << subshell << " return 0.0.";
            return 0.0;
    }
    return isValidAtomicNumber(atomicNumber) ? fluorescenceYield[atomicNumber - 1][column] : 0.0;
}
