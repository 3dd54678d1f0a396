#include <gtest/gtest.h>

#include <regex>

#include "DebugLog.h"

TEST(DebugLog, HeaderPadsFileLineAndFunction) {
    const std::string header = formatLogHeader("..\\src\\options\\MapOptions", 7, "Map::f", kLogError);
    const std::regex form(
        R"(MapOptions {22}\(00007\): , \[Map::f {74}\], \[s_5\] \[[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] )"
        R"([0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\], )");
    EXPECT_TRUE(std::regex_match(header, form)) << header;
}

TEST(DebugLog, SourceFileName) {
    EXPECT_EQ(logSourceFileName("a\\b\\c.cpp"), "c.cpp");
    EXPECT_EQ(logSourceFileName("a/b/c.cpp"), "a/b/c.cpp");
    EXPECT_EQ(logSourceFileName("a\\"), "");
    EXPECT_EQ(logSourceFileName(""), "");
}
