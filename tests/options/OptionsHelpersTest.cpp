/*
 * Tests the helpers that read and write one "key=value" line of a parameter file. hasKey tells
 * whether a line holds the exact key. readValue<T> converts the text after the first "=" and
 * throws boost::bad_lexical_cast on text it refuses. writeValue appends "key=value\n", taking an
 * optional precision and exponent flag, and leaves the stream's own format as it found it.
 * forEachTrimmedLine passes each non-blank line, without its surrounding white space or line end,
 * to a callback, and throws UnreadableFile once a line exceeds kMaximumLineLength.
 * LexicalValuesReadBack writes a double with writeValue and reads it back with readValue to tie
 * the two together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "options/OptionsHelpers.h"

namespace {

// One line read with the key "ElectronNbr": either the expected value or a conversion failure.
template <typename T>
struct ReadCase {
    const char* line;
    bool throws;
    // Compared only when throws is false; the throwing cases carry 0, false or empty text that is
    // never looked at.
    T expected;
};

// Every case reads its line with the fixed key "ElectronNbr", so a line holding another key checks
// what a missing key gives.
template <typename T>
void checkReadCases(const std::vector<ReadCase<T>>& cases) {
    for (const ReadCase<T>& c : cases) {
        SCOPED_TRACE(std::string("line: [") + c.line + "]");
        if (c.throws) {
            // EXPECT_THROW names the exception type, so a conversion that throws anything other
            // than boost::bad_lexical_cast also fails the case.
            EXPECT_THROW(readValue<T>(c.line, "ElectronNbr"), boost::bad_lexical_cast);
        } else {
            EXPECT_EQ(readValue<T>(c.line, "ElectronNbr"), c.expected);
        }
    }
}

}  // namespace

// The key match is case-sensitive and whole: only blanks, an "=" or the end may follow the key, so
// "ElectronNbrX" and "Electron Nbr" miss. Blanks and a tab may come before the "=", and a trailing
// carriage return counts as a blank.
TEST(OptionsHelpers, HasKey) {
    struct Case {
        const char* line;
        bool expected;
    } const cases[] = {
        {"ElectronNbr=64", true},  {"  ElectronNbr \t=  64", true},
        {"ElectronNbr", true},     {"ElectronNbr=", true},
        {"electronNbr=64", false}, {"ElectronNbrX=64", false},
        {"=ElectronNbr", false},   {"", false},
        {"Electron Nbr=1", false}, {"ElectronNbr\r", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(hasKey(c.line, "ElectronNbr"), c.expected);
    }
    // An empty key is found in an empty line.
    EXPECT_TRUE(hasKey("", ""));
}

TEST(OptionsHelpers, ReadInt) {
    // The trimmed value must be a whole decimal number with an optional sign, inside int. A
    // missing key, or the key alone, gives 0 without throwing, while "=" followed by nothing or by
    // blanks throws.
    checkReadCases<int>({
        {"ElectronNbr= 64 ", false, 64},
        {"ElectronNbr=-7", false, -7},
        {"ElectronNbr=+7", false, 7},
        {"ElectronNbr=2147483647", false, 2147483647},
        {"ElectronNbr=-2147483648", false, std::numeric_limits<int>::min()},
        {"ElectronNbr", false, 0},      // key alone: the empty value
        {"electronnbr=5", false, 0},    // key differs in case
        {"Other=5", false, 0},          //
        {"ElectronNbr=5=9", false, 5},  // text after a second "=" is ignored
        {"ElectronNbr=", true, 0},      // empty value
        {"ElectronNbr=   ", true, 0},   // blanks only
        {"ElectronNbr=64.0", true, 0},  //
        {"ElectronNbr=2147483648", true, 0},
        {"ElectronNbr=1e3", true, 0},
        {"ElectronNbr=6 4", true, 0},
        {"ElectronNbr=abc", true, 0},
    });
}

TEST(OptionsHelpers, ReadUnsigned) {
    // The range is 0 to 4294967295. A minus sign is refused unless the value is zero, so " -0"
    // reads as 0.
    checkReadCases<unsigned>({
        {"ElectronNbr=4294967295", false, 4294967295u},
        {"ElectronNbr=-1", true, 0u},  // a negative count is refused, not wrapped to 4294967295
        {"ElectronNbr=-4294967295", true, 0u},
        {"ElectronNbr= -0", false, 0u},
        {"ElectronNbr=+12", false, 12u},
        {"ElectronNbr", false, 0u},
        {"ElectronNbr=4294967296", true, 0u},
        {"ElectronNbr=", true, 0u},
        {"ElectronNbr=1.5", true, 0u},
    });
}

TEST(OptionsHelpers, ReadDouble) {
    // Plain decimal and exponent forms are taken, including ".5", "5." and the largest finite
    // double. Every spelling of infinity or NaN, an exponent with no digits, a trailing sign and a
    // decimal comma all throw.
    checkReadCases<double>({
        {"ElectronNbr=20", false, 20.0},
        {"ElectronNbr= -1.5e-3 ", false, -1.5e-3},
        {"ElectronNbr=.5", false, 0.5},
        {"ElectronNbr=5.", false, 5.0},
        {"ElectronNbr=1E2", false, 100.0},
        {"ElectronNbr=inf", true, 0.0},  // no setting is NaN or infinite
        {"ElectronNbr=-INFINITY", true, 0.0},
        {"ElectronNbr=NaN", true, 0.0},
        {"ElectronNbr=-nan", true, 0.0},
        {"ElectronNbr=1.7976931348623157e308", false, 1.7976931348623157e308},
        {"ElectronNbr", false, 0.0},
        {"ElectronNbr=1e", true, 0.0},
        {"ElectronNbr=1e+", true, 0.0},
        {"ElectronNbr=1-", true, 0.0},
        {"ElectronNbr=", true, 0.0},
        {"ElectronNbr=1,5", true, 0.0},
        {"ElectronNbr=twenty", true, 0.0},
    });
}

TEST(OptionsHelpers, ReadText) {
    // Text is trimmed at both ends but keeps its inner blank, and it stops at a second "=". A key
    // that is absent or differs in case gives empty text without throwing.
    checkReadCases<std::string>({
        {"ElectronNbr= results/run 1 ", false, "results/run 1"},
        {"ElectronNbr=", false, ""},
        {"ElectronNbr", false, ""},
        {"ElectronNbr=a=b", false, "a"},
        {"electronNbr=a", false, ""},
    });
}

TEST(OptionsHelpers, ReadBool) {
    // Only numeric 0 or 1 is taken, with or without a sign or leading zeros; "true" and 2 throw.
    checkReadCases<bool>({
        {"ElectronNbr=1", false, true},
        {"ElectronNbr= 0", false, false},
        {"ElectronNbr=+1", false, true},
        {"ElectronNbr=001", false, true},
        {"ElectronNbr", false, false},
        {"ElectronNbr=true", true, false},
        {"ElectronNbr=2", true, false},
        {"ElectronNbr=", true, false},
    });
}

// With no precision, or -1, a double gets as many digits as reading back needs: 20 stays "20" but
// 0.1 takes 17 significant digits. A precision of 0 or more gives fixed decimals, or exponent form
// with the flag. Integers, unsigned values, text and enumerations ignore both.
TEST(OptionsHelpers, WriteValue) {
    // The values skip 1, so Third writing as 2 shows its underlying value rather than its
    // position.
    enum class TestModel { First = 0, Third = 2 };
    struct Case {
        const char* name;
        std::function<void(std::ostream&)> write;
        const char* expected;
    } const cases[] = {
        {"double lexical", [](std::ostream& o) { writeValue(o, "K", 20.0); }, "K=20\n"},
        {"double lexical 0.1", [](std::ostream& o) { writeValue(o, "K", 0.1, -1); },
         "K=0.10000000000000001\n"},
        {"double lexical 1e-9", [](std::ostream& o) { writeValue(o, "K", 1e-9, -1); },
         "K=1.0000000000000001e-09\n"},
        {"double lexical negative", [](std::ostream& o) { writeValue(o, "K", -2.5, -1); }, "K=-2.5\n"},
        {"double lexical inf",
         [](std::ostream& o) { writeValue(o, "K", -std::numeric_limits<double>::infinity(), -1); },
         "K=-inf\n"},
        {"double lexical nan",
         [](std::ostream& o) { writeValue(o, "K", std::numeric_limits<double>::quiet_NaN()); }, "K=nan\n"},
        {"double fixed", [](std::ostream& o) { writeValue(o, "K", 20.0, 6); }, "K=20.000000\n"},
        {"double fixed 0", [](std::ostream& o) { writeValue(o, "K", 2.0, 0); }, "K=2\n"},
        {"double scientific", [](std::ostream& o) { writeValue(o, "K", 1e-9, 6, true); }, "K=1.000000e-09\n"},
        // Digits that would save another number give way to the shortest text that reads back.
        {"double fixed, a half", [](std::ostream& o) { writeValue(o, "K", 2.5, 0); }, "K=2.5\n"},
        {"double fixed, below the decimals", [](std::ostream& o) { writeValue(o, "K", 1e-7, 6); },
         "K=1e-07\n"},
        {"double fixed, a seventh decimal", [](std::ostream& o) { writeValue(o, "K", 15.1234567, 6); },
         "K=15.1234567\n"},
        {"double scientific, more digits",
         [](std::ostream& o) { writeValue(o, "K", 1.23456789e-9, 6, true); }, "K=1.23456789e-09\n"},
        {"int lexical", [](std::ostream& o) { writeValue(o, "K", -3); }, "K=-3\n"},
        {"int with precision", [](std::ostream& o) { writeValue(o, "K", -3, 6, true); }, "K=-3\n"},
        {"unsigned", [](std::ostream& o) { writeValue(o, "K", 4294967295u, 3); }, "K=4294967295\n"},
        {"text", [](std::ostream& o) { writeValue(o, "K", std::string("a b"), 4); }, "K=a b\n"},
        {"empty text", [](std::ostream& o) { writeValue(o, "K", ""); }, "K=\n"},
        {"enumeration", [](std::ostream& o) { writeValue(o, "K", TestModel::Third); }, "K=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stream for each case keeps one case's formatting from reaching the next.
        std::ostringstream out;
        c.write(out);
        EXPECT_EQ(out.str(), c.expected);
    }
}

// A gets fifteen fixed decimals, and B gets 1.250e-01 with three exponent decimals. For C, three
// decimals of 1/3 would not read back, so the full 16 digits are written. The final plain insert
// prints 0.333333, showing that precision 6 and the default notation are back.
TEST(OptionsHelpers, WriteValueRestoresStreamFormat) {
    std::ostringstream out;
    out.precision(6);
    writeValue(out, "A", 0.25, 15);
    writeValue(out, "B", 0.125, 3, true);
    writeValue(out, "C", 1.0 / 3.0, 3, true);
    out << 1.0 / 3.0;
    EXPECT_EQ(out.str(), "A=0.250000000000000\nB=1.250e-01\nC=0.3333333333333333\n0.333333");
}

TEST(OptionsHelpers, LexicalValuesReadBack) {
    // The list includes the smallest subnormal, 5e-324, and -1e-300, where too few digits would
    // not read back.
    const double values[] = {0.1, 1.0 / 3.0, 6.02214076e23, -1e-300, 5e-324, 20.0};
    for (double value : values) {
        std::ostringstream out;
        writeValue(out, "Key", value);
        std::string line = out.str();
        // Drops the line feed that writeValue appends, so readValue receives only the "Key=value"
        // text.
        line.pop_back();
        EXPECT_EQ(readValue<double>(line, "Key"), value) << line;
    }
}

TEST(OptionsHelpers, ForEachTrimmedLineSkipsBlankLinesAndCarriageReturns) {
    // Blank lines, even those that hold only a carriage return or a tab, are skipped; "  A = 1 "
    // is trimmed at its ends and keeps its inner blanks.
    std::istringstream in("***\r\n\r\n  A = 1 \r\n\t\nB=2");
    std::vector<std::string> lines;
    forEachTrimmedLine(in, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{"***", "A = 1", "B=2"}));
}

// Files saved on any system read alike: a line ends at a line feed, a carriage return and line feed, or
// a carriage return alone.
TEST(OptionsHelpers, TrimmedLinesEndAtEveryLineEnd) {
    // Covers a leading byte-order mark, empty lines between settings and trailing blanks before a
    // line end; every form must give the same two lines.
    for (const std::string text : {"A=1\nB=2\n", "A=1\r\nB=2\r\n", "A=1\rB=2\r", "A=1\rB=2",
                                   "\xEF\xBB\xBF"
                                   "A=1\r\n\rB=2",
                                   "\n\r\nA=1 \r\r\n\t\rB=2\n\n"}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        std::istringstream in(text);
        std::vector<std::string> lines;
        forEachTrimmedLine(in, [&](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(lines, (std::vector<std::string>{"A=1", "B=2"}));
    }
}

// A line is read up to its bound and no further: a file that never ends its line cannot fill the memory.
TEST(OptionsHelpers, ALineBeyondTheBoundIsRefusedWithItsNumber) {
    // A line of exactly kMaximumLineLength characters is accepted whether it ends with a line
    // feed, a carriage return and line feed, a carriage return, or nothing.
    const std::string longest(kMaximumLineLength, 'x');
    for (const std::string end : {"", "\n", "\r\n", "\r"}) {
        std::istringstream in("A=1\n" + longest + end);
        std::vector<std::string> lines;
        forEachTrimmedLine(in, [&](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(lines, (std::vector<std::string>{"A=1", longest}));
    }
    std::istringstream in("A=1\n\n" + longest + "x\nB=2\n");
    std::vector<std::string> lines;
    try {
        forEachTrimmedLine(in, [&](const std::string& line) { lines.push_back(line); });
        // Reached only if forEachTrimmedLine returns without throwing.
        ADD_FAILURE() << "read";
    } catch (const UnreadableFile& error) {
        EXPECT_EQ(std::string(error.what()), "line 3 is longer than 8192 characters");
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"A=1"}));
}
