/*
 * Tests the Version value type: three-part numbers compared field by field as unsigned integers,
 * named constants for known file formats, the one-line "Version=" form it writes, and two ways of
 * reading it. fromString is lenient and keeps any field it cannot read from the value held before.
 * readFromFile takes the last Version key in a text file and throws UnreadableFile for a value
 * that is not three dot-joined whole numbers, logging the refusal as well. Each read case starts
 * from 1.1.1, so a kept field shows up in the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "DebugLog.h"
#include "TestFiles.h"
#include "options/OptionsHelpers.h"
#include "options/Version.h"

TEST(Version, ComparesNumbersAsNumbers) {
    struct Case {
        Version lower, higher;
    } const cases[] = {
        {Version(1, 7, 1), Version(1, 8, 0)},           {Version(1, 6, 7), Version(1, 7, 0)},
        {Version(1, 4, 6), Version(1, 4, 10)},          {Version(1, 9, 9), Version(2, 0, 0)},
        {Version(0, 0, 4294967295u), Version(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower.toString() + " < " + c.higher.toString());
        EXPECT_TRUE(c.lower < c.higher);
        EXPECT_TRUE(c.lower <= c.higher);
        EXPECT_FALSE(c.lower >= c.higher);
        EXPECT_FALSE(c.higher < c.lower);
        EXPECT_TRUE(c.higher >= c.lower);
        EXPECT_TRUE(c.lower != c.higher);
    }
    const Version a(1, 7, 1), b(1, 7, 1);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a != b);
}

// The constants are listed oldest first, and the loop requires each one to be strictly greater
// than the one before it, so a misplaced or duplicated constant fails with the later one's text in
// the message.
TEST(Version, ConstantsAreOrderedAndNamed) {
    const Version* all[] = {
        &fileVersion_1_1_1, &fileVersion_1_2_0, &fileVersion_1_2_1, &fileVersion_1_2_2, &fileVersion_1_2_3,
        &fileVersion_1_2_4, &fileVersion_1_2_5, &fileVersion_1_3_0, &fileVersion_1_4_0, &fileVersion_1_4_1,
        &fileVersion_1_4_2, &fileVersion_1_4_3, &fileVersion_1_4_4, &fileVersion_1_4_5, &fileVersion_1_4_6,
        &fileVersion_1_5_0, &fileVersion_1_5_1, &fileVersion_1_5_2, &fileVersion_1_6_1, &fileVersion_1_6_2,
        &fileVersion_1_6_3, &fileVersion_1_6_4, &fileVersion_1_6_5, &fileVersion_1_6_6, &fileVersion_1_6_7,
        &fileVersion_1_7_0, &fileVersion_1_7_1, &fileVersion_1_8_0,
    };
    for (size_t i = 1; i < std::size(all); ++i) EXPECT_TRUE(*all[i - 1] < *all[i]) << all[i]->toString();
    EXPECT_EQ(fileVersion_1_6_1.toString(), "1.6.1");
    // The file default is the oldest listed constant, and the program reports 1.7.1 although 1.8.0
    // is also listed.
    EXPECT_EQ(defaultFileVersion.toString(), "1.1.1");
    EXPECT_EQ(currentProgramVersion.toString(), "1.7.1");
    EXPECT_EQ(currentProgramVersion.getName(), "Version");
}

// Copy construction and assignment both leave the name "Version"; only the three numbers follow
// the assigned value.
TEST(Version, AssignmentKeepsTheName) {
    Version copy(fileVersion_1_4_6);
    EXPECT_EQ(copy.getName(), "Version");
    copy = currentProgramVersion;
    EXPECT_EQ(copy.toString(), "1.7.1");
    EXPECT_EQ(copy.getName(), "Version");
}

// Each write call appends one name=value line ending in a line feed, so two calls give two lines
// in order.
TEST(Version, WritesItsLine) {
    std::ostringstream out;
    currentProgramVersion.write(out);
    Version(10, 0, 12).write(out);
    EXPECT_EQ(out.str(), "Version=1.7.1\nVersion=10.0.12\n");
}

// fromString reads up to three unsigned fields and stops at the first it cannot read, so later
// fields keep their old value: for "3.x.4", 3 is read, x stops the read, and the result is 3.1.1.
// Any non-digit separator is accepted, and an overflowing first field changes nothing.
TEST(Version, FromStringKeepsWhatDoesNotRead) {
    struct Case {
        const char* text;
        const char* expected;  // starting from 1.1.1
    } const cases[] = {
        {"1.7.1", "1.7.1"},
        {"1-7-1", "1.7.1"},
        {" 1 . 4 . 3 ", "1.4.3"},
        {"1.7", "1.7.1"},
        {"2", "2.1.1"},
        {"", "1.1.1"},
        {"abc", "1.1.1"},
        {"3.x.4", "3.1.1"},
        {"1.2.", "1.2.1"},
        {"4.5.6.7", "4.5.6"},
        {"99999999999.2.3", "1.1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Version version(fileVersion_1_1_1);
        version.fromString(c.text);
        EXPECT_EQ(version.toString(), c.expected);
    }
}

// A later Version line replaces an earlier one, CR, CRLF and LF all end lines, and a missing or
// empty value keeps 1.1.1.
TEST(Version, ReadFromFile) {
    struct Case {
        const char* name;
        const char* content;
        const char* expected;  // starting from 1.1.1
    } const cases[] = {
        {"last line wins", "Version=1.4.6\nKey=2\nVersion=1.7.1\n", "1.7.1"},
        {"blanks around", "  Version  =  1.4.3  \n", "1.4.3"},
        {"crlf", "***\r\nVersion=1.6.5\r\nA=1\r\n", "1.6.5"},
        {"no final line feed", "A=1\nVersion=1.5.2", "1.5.2"},
        {"key is case-sensitive", "version=1.7.1\n", "1.1.1"},
        {"key alone", "Version\n", "1.1.1"},
        {"empty value", "Version=\n", "1.1.1"},
        {"second separator", "Version=1.7.1=x\n", "1.7.1"},
        {"leading zeros", "Version=01.004.06\n", "1.4.6"},
        {"largest numbers", "Version=4294967295.0.0\n", "4294967295.0.0"},
        {"cr line ends", "***\rVersion=1.6.5\rA=1\r", "1.6.5"},
        {"no version line", "ElectronNbr=1000\n", "1.1.1"},
        {"empty file", "", "1.1.1"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "version.txt";
        writeTextFile(path, c.content);
        Version version(fileVersion_1_1_1);
        version.readFromFile(path);
        EXPECT_EQ(version.toString(), c.expected);
    }
}

// A value that is there but is not three whole numbers joined by dots would make the file
// be taken for the old format, or read as the program's own: the file is refused with the value.
TEST(Version, ReadFromFileRefusesAValueThatIsNoVersion) {
    TestFolder folder;
    const auto path = folder / "version.txt";
    for (const std::string& value :
         std::vector<std::string>{"abc", "nan", "inf", "1e308", "-1", "0", "1.7", "2", "1.7.1.0", "1..7.1",
                                  "1.-7.1", "1. 7.1", "1.7.x", "4294967296.0.0", std::string(5000, '9'),
                                  // Only dots join the numbers: these once read as 1.7.1, 1.7.0 and 1.8.308.
                                  "1x7y1", "1,7,1", "1.7,1", "1-7-0", "1.8e308"}) {
        // Only the first 20 characters go into the trace, so the 5000-digit case stays readable.
        SCOPED_TRACE(value.substr(0, 20));
        // The valid 1.4.6 line before the bad one shows that the bad value is refused rather than
        // passed over in favour of the earlier line.
        writeTextFile(path, "***\nVersion=1.4.6\nVersion=" + value + "\nA=1\n");
        Version version(fileVersion_1_1_1);
        LogCapture log;
        try {
            version.readFromFile(path);
            ADD_FAILURE() << "read as " << version.toString();
        } catch (const UnreadableFile& error) {
            // A long value is shortened in the message, but its start is shown.
            const std::string message = error.what();
            const std::string reason = " is not a version (three whole numbers joined by dots, as 1.7.1)";
            // rfind with position 0 can only match at the start, so this checks that the message
            // opens with the key and the value's first 40 characters.
            EXPECT_EQ(message.rfind("Version=" + value.substr(0, 40), 0), 0u) << message;
            // std::min keeps the offset at zero when the message is shorter than the reason, so
            // substr cannot throw and the comparison simply fails.
            EXPECT_EQ(message.substr(message.size() - std::min(message.size(), reason.size())), reason);
        }
        EXPECT_TRUE(log.contains("Not a version: Version=")) << log.text();
    }
}

// A missing file does not throw: the value stays 1.4.0, and the log gets the tagged record with
// the full path and a closing line feed.
TEST(Version, ReadFromMissingFileLogsAndKeepsTheVersion) {
    TestFolder folder;
    const auto path = folder / "missing.txt";
    LogCapture log;
    Version version(fileVersion_1_4_0);
    version.readFromFile(path);
    EXPECT_EQ(version.toString(), "1.4.0");
    EXPECT_TRUE(log.contains("[s_5]")) << log.text();
    EXPECT_TRUE(log.contains("Cannot open file for reading: " + path.string() + "\n")) << log.text();
}
