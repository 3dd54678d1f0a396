/*
 * Checks getFluorescenceYield for the K, L3 and M5 subshells against reference rows, with zero for
 * Z of 0, 96 and 97. Every other subshell index must give 0 and also write an information record
 * to the debug log. The test reads the log file back and checks that record's text and prefix.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DebugLog.h"
#include "models/xray/FluorescenceYield.h"

namespace {

TEST(FluorescenceYield, ReferenceRows) {
    struct Row {
        int z;
        double k, l3, m5;
    };
    const Row rows[] = {
        {1, 0, 0, 0},
        {2, 0, 0, 0},
        {6, 0.00198, 0, 0},
        {14, 0.0469, 0, 0},
        {29, 0.446, 0.00614, 0},
        {79, 0.964, 0.356, 0.00178},
        {92, 0.976, 0.478, 0.00155},
        {96, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.z);
        EXPECT_EQ(getFluorescenceYield(r.z, kSubshellK), r.k);
        EXPECT_EQ(getFluorescenceYield(r.z, kSubshellL3), r.l3);
        EXPECT_EQ(getFluorescenceYield(r.z, kSubshellM5), r.m5);
    }
    EXPECT_EQ(getFluorescenceYield(0, kSubshellK), 0.0);
    EXPECT_EQ(getFluorescenceYield(97, kSubshellK), 0.0);
}

std::string readLog() {
    std::ifstream log(getLogFilename(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
}

std::size_t countOccurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character past each hit, so overlapping matches are counted too.
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
    return count;
}

TEST(FluorescenceYield, OtherSubshellsGiveZeroWithAnInformationRecord) {
    for (int subshell : {1, 2, 4, 9, 24, -1}) EXPECT_EQ(getFluorescenceYield(29, subshell), 0.0) << subshell;

    const std::string message = "No fluorescence yield for this subshell: 1 return 0.0.\n";
    // Counting before and after the call keeps the check independent of records written by earlier
    // tests.
    const std::size_t before = countOccurrences(readLog(), message);
    EXPECT_EQ(getFluorescenceYield(79, 1), 0.0);
    const std::string text = readLog();
    ASSERT_GT(countOccurrences(text, message), before);
    // The record's prefix runs from the start of the line holding the latest message up to the
    // message, and it must name the function and carry the "[s_2] " tag.
    const std::size_t lineStart = text.rfind('\n', text.rfind(message)) + 1;
    const std::string record = text.substr(lineStart, text.rfind(message) - lineStart);
    EXPECT_NE(record.find("[getFluorescenceYield"), std::string::npos) << record;
    EXPECT_NE(record.find("[s_2] "), std::string::npos) << record;
}

}  // namespace
