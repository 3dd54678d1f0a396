/*
 * Tests the shell and subshell tables. Each shell index from 0 to 4 is checked against its label
 * and the index of its last subshell, and the label array is checked to end in a null entry.
 * Shells out of range, and subshells that have no lines, must raise the invalid-argument error
 * with the message given.
 */
#include <gtest/gtest.h>

#include "models/xray/ExpectInvalidArgument.h"
#include "models/xray/XraySubshell.h"

namespace {

TEST(XraySubshell, ShellLabelsAndLastSubshells) {
    const char* const labels[] = {"Shell K", "Shell L", "Shell M", "Shell N", "Shell O"};
    // The gaps between these values give the subshell counts: K has 1 (subshell 0), L has 3 (1–3),
    // M has 5 (4–8), N has 7 (9–15) and O has 9 (16–24).
    const int lastSubshells[] = {0, 3, 8, 15, 24};
    for (int shell = 0; shell < kNumberOfShells; ++shell) {
        EXPECT_STREQ(shellLabels[shell], labels[shell]);
        EXPECT_EQ(getShellLastSubshell(shell), lastSubshells[shell]);
        EXPECT_EQ(convertShellToSubshell(shell), lastSubshells[shell]);
    }
    EXPECT_EQ(shellLabels[kNumberOfShells], nullptr);
    EXPECT_EQ(getShellLastSubshell(kShellO), kNumberOfSubshells - 1);
    // 5 is one past the last shell and -1 is one below the first. Both conversions must refuse
    // them.
    for (int shell : {5, -1}) {
        SCOPED_TRACE(shell);
        expectInvalidArgument([&] { getShellLastSubshell(shell); }, "Cannot convert subshell.");
        expectInvalidArgument([&] { convertShellToSubshell(shell); }, "Cannot convert subshell.");
    }
}

TEST(XraySubshell, LinesOfASubshell) {
    EXPECT_EQ(getSubshellLines(kSubshellK), (std::set<XrayLine>{kLineKa1, kLineKa2, kLineKb1, kLineKb2}));
    EXPECT_EQ(getSubshellLines(kSubshellL3), (std::set<XrayLine>{kLineLa, kLineLb1, kLineLb2, kLineLg}));
    EXPECT_EQ(getSubshellLines(kSubshellM5), (std::set<XrayLine>{kLineMa}));
    // The loop runs from -1 through kNumberOfSubshells, so both out-of-range ends are covered
    // along with every valid subshell except the three that have lines.
    for (int subshell = -1; subshell <= kNumberOfSubshells; ++subshell) {
        if (subshell == kSubshellK || subshell == kSubshellL3 || subshell == kSubshellM5) continue;
        SCOPED_TRACE(subshell);
        expectInvalidArgument([&] { getSubshellLines(subshell); }, "No Lines for this subshell.");
    }
}

}  // namespace
