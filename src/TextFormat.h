#pragma once
// Text written in the C library's formats ("%e", "%4.2f"): the result files and exports keep the
// exact text of those formats whatever stream they go to.
#include <cstdarg>
#include <ostream>
#include <string>
#include <string_view>

#if defined(__GNUC__)
#define QUILLON_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define QUILLON_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// The text that vsnprintf makes of `format` and `arguments`, of any length; empty on a format error.
std::string formatTextList(const char* format, va_list arguments);
std::string formatText(const char* format, ...) QUILLON_PRINTF_FORMAT(1, 2);
// The same text written to `out`.
void printText(std::ostream& out, const char* format, ...) QUILLON_PRINTF_FORMAT(2, 3);

// `text` with every control byte (0x00 to 0x1f) and DEL written as a backslash, "x" and two hex
// digits ("\x1b"): for text from outside (a value read from a file, a file name, a typed cell) that a
// message, the debug log or a message box quotes. Raw, such a byte would re-title or clear a terminal,
// erase the message before it on screen or end the text early. The C1 controls of UTF-8 (C2 80 to
// C2 9F) are written so too, each of their two bytes, and so is every byte that is not part of a
// well-formed UTF-8 sequence (a lone 0x9b is a terminal command to a terminal in 8-bit mode); other
// UTF-8 stays as it is. Where text is in an ANSI code page instead (platform::textIsUtf8), every
// byte from 0x80 up is a character and stays as it is. The result holds only such text, so escaping it
// again changes nothing.
std::string escapeControlBytes(std::string_view text);
