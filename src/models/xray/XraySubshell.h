#pragma once
// Shells and subshells of the X-ray data, and which lines a subshell emits. Only the last subshell of
// the shells K, L and M (K, L3, M5) carries lines, ionisation energies and fluorescence yields.
#include <set>
#include <stdexcept>

#include "models/xray/XrayLine.h"

// Shell index.
enum XrayShell : int { kShellK = 0, kShellL = 1, kShellM = 2, kShellN = 3, kShellO = 4 };
inline constexpr int kNumberOfShells = 5;

// Subshell index: K 0; L1-L3 1-3; M1-M5 4-8; N1-N7 9-15; O1-O9 16-24. An atom keeps one slot each.
enum XraySubshell : int {
    kSubshellK = 0,
    kSubshellL1 = 1,
    kSubshellL2 = 2,
    kSubshellL3 = 3,
    kSubshellM1 = 4,
    kSubshellM2 = 5,
    kSubshellM3 = 6,
    kSubshellM4 = 7,
    kSubshellM5 = 8,
    kSubshellN1 = 9,
    kSubshellN7 = 15,
    kSubshellO1 = 16,
    kSubshellO9 = 24,
};

inline constexpr int kNumberOfSubshells = 25;

// The lines' shell groups, the one table of which lines a group holds: K (Ka1-Kb2, emitted from
// subshell K), L (La-Lg, from L3) and M (Ma, from M5).
struct XrayLineGroup {
    int firstLine;
    int lastLine;  // inclusive
    int subshell;  // whose ionisation energy is the group's edge
};
inline constexpr int kNumberOfXrayLineGroups = 3;
inline constexpr XrayLineGroup kXrayLineGroups[kNumberOfXrayLineGroups] = {
    {kLineKa1, kLineKb2, kSubshellK}, {kLineLa, kLineLg, kSubshellL3}, {kLineMa, kLineMa, kSubshellM5}};
// The group of a line 0-8.
inline constexpr int getXrayLineGroup(int line) {
    return line <= kXrayLineGroups[0].lastLine ? 0 : line <= kXrayLineGroups[1].lastLine ? 1 : 2;
}

// "Shell K", ..., "Shell O" in shell order, closed by a null entry.
extern const char* const shellLabels[kNumberOfShells + 1];

// The shell's last subshell (K 0, L 3, M 8, N 15, O 24), the one that carries its X-ray data. Any other
// shell throws std::invalid_argument("Cannot convert subshell.").
int getShellLastSubshell(int shell);
int convertShellToSubshell(int shell);

// The lines the subshell emits, ascending: K {Ka1, Ka2, Kb1, Kb2}, L3 {La, Lb1, Lb2, Lg}, M5 {Ma}.
// Any other subshell throws std::invalid_argument("No Lines for this subshell.").
std::set<XrayLine> getSubshellLines(int subshell);
