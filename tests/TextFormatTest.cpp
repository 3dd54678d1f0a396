#include <gtest/gtest.h>

#include <string>

#include "TextFormat.h"

// Every control byte and DEL in one visible form of four characters; every other byte, UTF-8 and the
// backslash included, as it is. Escaping twice changes nothing more.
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
        {"UTF-8 and bytes above DEL", "\xc3\xa9\x80\x9b\xff", "\xc3\xa9\x80\x9b\xff"},
        {"backslashes of a Windows path", "C:\\data\\run.sim", "C:\\data\\run.sim"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeControlBytes(c.text), c.shown);
        EXPECT_EQ(escapeControlBytes(c.shown), c.shown);
    }
    for (int byte = 0; byte < 256; ++byte) {
        const std::string shown = escapeControlBytes(std::string(1, static_cast<char>(byte)));
        const bool control = byte < 0x20 || byte == 0x7f;
        EXPECT_EQ(shown.size(), control ? 4u : 1u) << byte;
        for (const char c : shown) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << byte;
    }
}
