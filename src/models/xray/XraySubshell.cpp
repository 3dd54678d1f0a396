/*
 * Maps shells to the subshell that carries their X-ray data, and subshells to the lines they emit.
 * Both look-ups go through the shared kXrayLineGroups table. Only K, L3 and M5 match a group; any
 * other subshell throws.
 */
#include "models/xray/XraySubshell.h"

const char* const shellLabels[kNumberOfShells + 1] = {"Shell K", "Shell L", "Shell M",
                                                      "Shell N", "Shell O", nullptr};

int getShellLastSubshell(int shell) {
    switch (shell) {
        case kShellK:
            return kSubshellK;
        case kShellL:
            return kSubshellL3;
        case kShellM:
            return kSubshellM5;
        case kShellN:
            return kSubshellN7;
        case kShellO:
            return kSubshellO9;
        default:
            throw std::invalid_argument("Cannot convert subshell.");
    }
}

// Gives the same result and the same exception as getShellLastSubshell.
int convertShellToSubshell(int shell) {
    return getShellLastSubshell(shell);
}

std::set<XrayLine> getSubshellLines(int subshell) {
    for (const XrayLineGroup& group : kXrayLineGroups) {
        if (group.subshell != subshell) continue;
        std::set<XrayLine> lines;
        for (int line = group.firstLine; line <= group.lastLine; ++line) lines.insert(toXrayLine(line));
        return lines;
    }
    throw std::invalid_argument("No Lines for this subshell.");
}
