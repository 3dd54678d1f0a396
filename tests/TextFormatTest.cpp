#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TextFormat.h"

// Every control byte, DEL, C1 control and byte outside well-formed UTF-8 in one visible form of four
// characters a byte; every other byte, UTF-8 and the backslash included, as it is. Escaping twice
// changes nothing more.
TEST(TextFormat, EscapeControlBytesShowsEachAsBackslashXAndTwoHexDigits) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    } const cases[] = {
        {"plain text", "BeamEnergy=20 keV", "BeamEnergy=20 keV"},
        {"terminal title",
         "\x1b]0;x\x07"
         "20",
         "\\x1b]0;x\\x0720"},
        {"backspaces", "20\b\b", "20\\x08\\x08"},
        {"line ends and tab", "a\r\n\tb", "a\\x0d\\x0a\\x09b"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"unit separator and DEL", "\x1f\x7f", "\\x1f\\x7f"},
        {"space and tilde", " ~", " ~"},
        {"backslashes of a Windows path", "C:\\data\\run.sim", "C:\\data\\run.sim"},
        {"empty", "", ""},
        // UTF-8 of one to four bytes, the first and last code points of each length and those beside
        // the surrogates.
        {"UTF-8 kept",
         "\xc2\xa0\xc3\xa9\xdf\xbf \xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80 "
         "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
         "\xc2\xa0\xc3\xa9\xdf\xbf \xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80 "
         "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
        {"C1 control sequence (CSI)",
         "\xc2\x9b"
         "31m20",
         "\\xc2\\x9b31m20"},
        {"C1 string (OSC ... ST)",
         "\xc2\x9d"
         "0;x\xc2\x9c"
         "20",
         "\\xc2\\x9d0;x\\xc2\\x9c20"},
        {"first and last C1", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
        {"lone CSI byte",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"Latin-1 text", "caf\xe9 \xff", "caf\\xe9 \\xff"},
        {"overlong slash", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf",
         "\\xc0\\xaf\\xe0\\x80\\xaf\\xf0\\x80\\x80\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80\xf5\x80", "\\xf4\\x90\\x80\\x80\\xf5\\x80"},
        {"cut before a letter",
         "\xe2\x82"
         "A",
         "\\xe2\\x82"
         "A"},
        {"cut at the end", "\xf0\x9f\x98", "\\xf0\\x9f\\x98"},
        {"lead byte before a sequence", "\xe2\xc3\xa9", "\\xe2\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeControlBytes(c.text), c.shown);
        EXPECT_EQ(escapeControlBytes(c.shown), c.shown);
    }
    // A byte alone is ASCII or no UTF-8 at all.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string shown = escapeControlBytes(std::string(1, static_cast<char>(byte)));
        const bool printable = byte >= 0x20 && byte < 0x7f;
        EXPECT_EQ(shown.size(), printable ? 1u : 4u) << byte;
        for (const char c : shown) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << byte;
    }
}

// Whatever the bytes, what is shown holds no raw C0 or C1 control, and escaping it again changes
// nothing: nothing in it is left for a second pass to take for a broken sequence.
TEST(TextFormat, EscapedTextIsAFixedPointForAnyBytes) {
    std::mt19937 random(59);
    // Mostly bytes from 0x80 up, where the sequences are.
    std::uniform_int_distribution<int> byte(0, 255), high(0x80, 0xff), pick(0, 3);
    for (int i = 0; i < 5000; ++i) {
        std::string text(1 + i % 12, '\0');
        for (char& c : text) c = static_cast<char>(pick(random) == 0 ? byte(random) : high(random));
        const std::string shown = escapeControlBytes(text);
        SCOPED_TRACE("case " + std::to_string(i));
        ASSERT_EQ(escapeControlBytes(shown), shown);
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const auto b = static_cast<unsigned char>(shown[k]);
            ASSERT_FALSE(b < 0x20 || b == 0x7f);
            ASSERT_FALSE(b == 0xc2 && k + 1 < shown.size() &&
                         static_cast<unsigned char>(shown[k + 1]) < 0xa0);
        }
    }
}
