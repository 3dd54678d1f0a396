/*
 * Tests OldFormatReader, which either opens a file or takes text through assign, then hands it out
 * line by line or through scans for whole numbers, unsigned counts, doubles, width-bounded words
 * and literal text, and formatOldText, which formats like the C library. All these calls share one
 * read position, so each scan starts where the last one stopped. The tests expect a refused
 * numeric scan to leave its token in place, which is why each refusal is followed by a readWord
 * that steps past the token before the next check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "options/OldFormatText.h"

// A line comes back with its line feed. A line longer than 255 characters comes back in pieces:
// 300 characters give 255, then the last 45 with the line feed. A NUL ends the line where it
// stands, so "x\0y\n" gives only "x" and the next read already returns "last", which has no line
// feed because the file ends there.
TEST(OldFormatReader, LineReadsSplitLongLinesAndStopAtNul) {
    TestFolder folder;
    const std::string longLine(300, 'a');
    // The explicit length of 4 keeps the embedded NUL, which a plain literal would end the text
    // at.
    writeTextFile(folder / "f", "one\n" + longLine + "\n" + std::string("x\0y\n", 4) + "last");
    OldFormatReader reader;
    ASSERT_TRUE(reader.open(folder / "f"));
    std::string line;
    const std::string expected[] = {"one\n", longLine.substr(0, 255), longLine.substr(255) + "\n", "x",
                                    "last"};
    for (const std::string& piece : expected) {
        ASSERT_TRUE(reader.readLine(line));
        EXPECT_EQ(line, piece);
    }
    EXPECT_FALSE(reader.readLine(line));
}

// Only a mark at the very start of the file is dropped.
TEST(OldFormatReader, OpenDropsALeadingByteOrderMark) {
    // The mark is gone before the first scan, so matchText finds "specimen=" at the very start;
    // the second line's mark comes back as ordinary bytes.
    TestFolder folder;
    writeTextFile(folder / "f", "\xEF\xBB\xBFspecimen=a.sam\n\xEF\xBB\xBF\n");
    OldFormatReader reader;
    ASSERT_TRUE(reader.open(folder / "f"));
    EXPECT_TRUE(reader.matchText("specimen="));
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "\xEF\xBB\xBF\n");
}

// A carriage return alone ends a line as a line feed does; one before a line feed stays, a blank to the
// scans.
TEST(OldFormatReader, OpenTakesACarriageReturnAloneAsALineEnd) {
    TestFolder folder;
    writeTextFile(folder / "f", "*** header\rElectronNbr=5\r\nPhotonNbr=7\r");
    OldFormatReader reader;
    ASSERT_TRUE(reader.open(folder / "f"));
    std::string line;
    std::vector<std::string> lines;
    while (reader.readLine(line)) lines.push_back(line);
    // The lone carriage returns become line feeds, while the carriage return and line feed pair is
    // returned unchanged.
    EXPECT_EQ(lines, (std::vector<std::string>{"*** header\n", "ElectronNbr=5\r\n", "PhotonNbr=7\n"}));
}

// An empty path, a folder and a missing file all make open return false.
TEST(OldFormatReader, OpenRefusesEmptyPathFolderAndMissingFile) {
    TestFolder folder;
    OldFormatReader reader;
    EXPECT_FALSE(reader.open(""));
    EXPECT_FALSE(reader.open(folder.path()));
    EXPECT_FALSE(reader.open(folder / "missing"));
}

TEST(OldFormatReader, ScansLikeTheFormattedReads) {
    OldFormatReader reader;
    // Traced: "  12" gives 12, "-3.5e2" gives -350, and "7abc" gives 7 and then refuses "abc";
    // 99999999999 overflows int, -1 is no unsigned count, 4294967296 needs 33 bits, and "x" is no
    // double.
    reader.assign("  12 -3.5e2\n BOX 7abc 99999999999 -1 4294967296 x");
    int i = 0;
    double d = 0.0;
    unsigned u = 0;
    std::string word;
    ASSERT_TRUE(reader.readInt(i));
    EXPECT_EQ(i, 12);
    ASSERT_TRUE(reader.readDouble(d));
    EXPECT_EQ(d, -350.0);
    ASSERT_TRUE(reader.readWord(word, 2));
    EXPECT_EQ(word, "BO");  // the width bounds the word; the rest stays for the next scan
    ASSERT_TRUE(reader.readWord(word, 255));
    EXPECT_EQ(word, "X");
    ASSERT_TRUE(reader.readInt(i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(reader.readInt(i));  // "abc"
    ASSERT_TRUE(reader.readWord(word, 255));
    EXPECT_FALSE(reader.readInt(i));  // beyond int
    ASSERT_TRUE(reader.readWord(word, 255));
    EXPECT_FALSE(reader.readUnsigned(u));  // -1: a negative count, not 4294967295
    ASSERT_TRUE(reader.readWord(word, 255));
    EXPECT_FALSE(reader.readUnsigned(u));  // beyond 32 bits
    ASSERT_TRUE(reader.readWord(word, 255));
    EXPECT_FALSE(reader.readDouble(d));
    ASSERT_TRUE(reader.readWord(word, 255));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readWord(word, 255));
}

TEST(OldFormatReader, NoNumberIsNaNOrInfinite) {
    OldFormatReader reader;
    // Each of "nan", "-INF" and 1e400, which overflows a double, is refused and then stepped over
    // by readWord; only 2.5 is read.
    reader.assign("nan -INF 1e400 2.5");
    double d = 0.0;
    std::string word;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(reader.readDouble(d));
        ASSERT_TRUE(reader.readWord(word, 255));
    }
    ASSERT_TRUE(reader.readDouble(d));
    EXPECT_EQ(d, 2.5);
}

TEST(OldFormatReader, MatchTextTreatsBlanksAsAnyWhiteSpace) {
    OldFormatReader reader;
    // The single blank in "model= x" matches the whole run of line feed, tab and blank; one
    // differing letter makes the match fail.
    reader.assign("model=\n\t x");
    EXPECT_TRUE(reader.matchText("model= x"));
    reader.assign("modex=1");
    EXPECT_FALSE(reader.matchText("model="));
}

TEST(OldFormatText, FormatsAsTheCLibrary) {
    // %e gives six decimals and a two-digit exponent, %15.15f gives fifteen decimals, and an empty
    // %s gives empty text.
    EXPECT_EQ(formatOldText("%s=%e\n", "BeamCurrent", 1e-9), "BeamCurrent=1.000000e-09\n");
    EXPECT_EQ(formatOldText("%d %15.15f\n", 29, 1.0), "29 1.000000000000000\n");
    EXPECT_EQ(formatOldText("%s", ""), "");
}
