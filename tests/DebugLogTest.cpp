/*
 * Tests the debug log's record format and delivery. Each header holds the source name, a
 * zero-padded line number, the function name padded to a fixed width and a severity tag, followed
 * by a timestamp. At level 3, error, warning and information records reach the log file and debug
 * records do not. Records built over several statements, or from several threads, come out as
 * whole lines. Control bytes in outside text are escaped. A source path is cut down to its file
 * name only when it uses backslashes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <thread>
#include <vector>

#include "DebugLog.h"

namespace {

// Matches a bracketed weekday, month, space-padded day, time and four-digit year, followed by ",
// ".
const char* const kTimeForm =
    R"(\[(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] )"
    R"([0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\], )";

// Reads the whole file on every call; filtering by marker ignores records left by earlier runs or
// by other tests.
std::vector<std::string> logLinesContaining(const std::string& marker) {
    std::ifstream file(getLogFilename(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
        if (line.find(marker) != std::string::npos) lines.push_back(line);
    return lines;
}

}  // namespace

// The source field is padded to 32 columns and the line to 5 digits, though a 6-digit line is
// written whole. The function field fills 80 columns: "Map::f" gets 74 spaces and an 85-character
// name gets none.
TEST(DebugLog, HeaderPadsFileLineAndFunction) {
    struct Case {
        const char* source;
        int line;
        std::string function;
        const char* expectedStart;  // up to the function name
        size_t functionPadding;
    } const cases[] = {
        {"..\\src\\options\\MapOptions", 7, "Map::f", "MapOptions                      (00007): , [Map::f",
         74},
        {"a/b/c.cpp", 123456, "F", "a/b/c.cpp                       (123456): , [F", 79},
        {"dir\\", 64, "G", "                                (00064): , [G", 79},
        {"x", 1, std::string(85, 'f'), "x                               (00001): , [fffff", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string header = formatLogHeader(c.source, c.line, c.function, kLogWarning);
        const std::string start = c.expectedStart;
        ASSERT_EQ(header.compare(0, start.size(), start), 0) << header;
        const std::string expectedTail = std::string(c.functionPadding, ' ') + "], [s_4] ";
        // The padding is measured backwards from the severity tag, and kLogWarning is written as
        // s_4.
        const size_t tailAt = header.find("], [s_4] ");
        ASSERT_NE(tailAt, std::string::npos) << header;
        EXPECT_EQ(header.substr(tailAt - c.functionPadding, expectedTail.size()), expectedTail) << header;
        // Adding 9 skips the 9 characters of "], [s_4] " to reach the timestamp.
        EXPECT_TRUE(std::regex_match(header.substr(tailAt + 9), std::regex(kTimeForm))) << header;
        EXPECT_EQ(header.find('\n'), std::string::npos);
    }
    // A name far beyond the usual buffer is written whole.
    const std::string longName(3000, 'n');
    EXPECT_NE(formatLogHeader("f", 1, longName, kLogError).find(longName + "], [s_5] "), std::string::npos);
}

TEST(DebugLog, RecordsOfEachSeverityReachTheLogFileWhole) {
    EXPECT_EQ(getLogLevel(), 3);
    EXPECT_EQ(getLogFilename(), getModuleFilename() + "_debuglog.txt");
    std::random_device random;
    // A random marker, so lines left in the file by earlier runs cannot match.
    const std::string marker = "marker" + std::to_string(random()) + std::to_string(random());
    // Each record below starts on the next line, so record i is expected at line + i.
    const int line = __LINE__ + 1;
    LOG_ERROR("DebugLogTest::severities") << "error " << marker << " " << 20.0 << " " << 1e-14;
    LOG_WARNING("DebugLogTest::severities") << "warning " << marker << " " << true;
    LOG_INFO("DebugLogTest::severities")
        << "information " << marker << " " << std::filesystem::path("a\"b&c");
    LOG_DEBUG("DebugLogTest::severities") << "debug " << marker;

    const std::vector<std::string> lines = logLinesContaining(marker);
    // Only three lines: LOG_DEBUG at level 3 writes nothing.
    ASSERT_EQ(lines.size(), 3u) << "log file: " << getLogFilename();
    struct Expected {
        int severity;
        std::string message;
    } const expected[] = {
        {5, "error " + marker + " 20 1e-14"},
        {4, "warning " + marker + " 1"},
        {2, "information " + marker + " \"a&\"b&&c\""},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i]);
        char lineText[16];
        std::snprintf(lineText, sizeof(lineText), "(%05d)", line + static_cast<int>(i));
        const std::string source = logSourceFileName(__FILE__);
        // "DebugLogTest::severities" is 24 characters, padded with 56 spaces to fill the 80-column
        // function field.
        std::string start = source + std::string(source.size() < 32 ? 32 - source.size() : 0, ' ') +
                            lineText + ": , [DebugLogTest::severities" + std::string(80 - 24, ' ') +
                            "], [s_" + std::to_string(expected[i].severity) + "] ";
        ASSERT_EQ(lines[i].compare(0, start.size(), start), 0) << start;
        const std::string rest = lines[i].substr(start.size());
        // The message's regex metacharacters are escaped, so it is matched literally after the
        // timestamp pattern.
        EXPECT_TRUE(std::regex_match(
            rest, std::regex(std::string(kTimeForm) + std::regex_replace(expected[i].message,
                                                                         std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                                         R"(\$&)"))));
    }
}

TEST(DebugLog, RecordsBuiltAcrossStatementsAndThreadsStayWhole) {
    LogCapture capture;
    {
        LogRecord record(__FILE__, __LINE__, "DebugLogTest::record", kLogInformation);
        record << "first ";
        record.writeDouble(0.5) << std::endl;
        // The std::endl ends the first line, and writeHeader(true) starts a second line with its
        // own header, which is why the count below allows 2 lines for this record.
        record.writeHeader(true);
        record << "second";
    }
    {
        LogRecord suppressed(__FILE__, __LINE__, "DebugLogTest::record", kLogDebug);
        EXPECT_FALSE(suppressed.enabled());
        suppressed << "never";
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                LOG_INFO("DebugLogTest::threads") << "thread " << t << " record " << i;
        });
    for (std::thread& thread : threads) thread.join();

    std::istringstream text(capture.text());
    std::string line;
    int records = 0, threadRecords = 0;
    while (std::getline(text, line)) {
        ++records;
        EXPECT_NE(line.find("[DebugLogTest::"), std::string::npos) << line;
        // A second "DebugLogTest::" in a line would mean two records were interleaved.
        EXPECT_EQ(line.find("DebugLogTest::", line.find("DebugLogTest::") + 1), std::string::npos) << line;
        if (line.find("DebugLogTest::threads") != std::string::npos) {
            ++threadRecords;
            EXPECT_TRUE(std::regex_search(line, std::regex(", thread [0-3] record [0-9]+$"))) << line;
        }
    }
    EXPECT_EQ(threadRecords, 200);
    // 200 thread records, plus the two lines of the multi-statement record; the suppressed debug
    // record adds none.
    EXPECT_EQ(records, 202);
    EXPECT_NE(capture.text().find("first 0.5\n"), std::string::npos);
    EXPECT_NE(capture.text().find("second\n"), std::string::npos);
    EXPECT_EQ(capture.text().find("never"), std::string::npos);
}

// A string or path from outside reaches the log with its control bytes escaped; the program's own line
// ends (literals, std::endl) stay line ends.
TEST(DebugLog, TextFromOutsideIsWrittenWithItsControlBytesEscaped) {
    LogCapture capture;
    const std::string value =
        "\x1b]0;x\x07"
        "20\b\r\x7f";
    LOG_ERROR("DebugLogTest::escape")
        << "value " << value << " path " << std::filesystem::path("run\x1b[2J.sim") << " view "
        << std::string_view(value).substr(0, 2) << '\n'
        << "next" << std::endl;
    // Bytes are written as lowercase \xNN, the path stays quoted, the string_view is escaped too,
    // and the program's own '\n' and std::endl remain real line ends.
    EXPECT_NE(capture.text().find(", value \\x1b]0;x\\x0720\\x08\\x0d\\x7f path \"run\\x1b[2J.sim\" view "
                                  "\\x1b]\nnext\n"),
              std::string::npos)
        << capture.text();
}

TEST(DebugLog, SourceFileName) {
    // Only backslash paths are cut to their last component; a forward-slash path stays whole, and
    // a trailing backslash leaves an empty name.
    EXPECT_EQ(logSourceFileName("a\\b\\c.cpp"), "c.cpp");
    EXPECT_EQ(logSourceFileName("a/b/c.cpp"), "a/b/c.cpp");
    EXPECT_EQ(logSourceFileName("a\\"), "");
    EXPECT_EQ(logSourceFileName(""), "");
}
