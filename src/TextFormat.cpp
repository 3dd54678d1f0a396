#include "TextFormat.h"

#include <cstdio>
#include <vector>

#include "Platform.h"

std::string formatTextList(const char* format, va_list arguments) {
    // Most texts are one number or a short title: they fit the first buffer.
    char small[128];
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    if (static_cast<std::size_t>(length) < sizeof small)
        return std::string(small, static_cast<std::size_t>(length));
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string formatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatTextList(format, arguments);
    va_end(arguments);
    return text;
}

void printText(std::ostream& out, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    out << formatTextList(format, arguments);
    va_end(arguments);
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (2 to 4), or 0 when its lead
// byte starts none: a lone continuation byte, an overlong form (C0, C1, E0 80..9F, F0 80..8F), a
// surrogate (ED A0..BF), a code point above U+10FFFF (F4 90.., F5..FF) or a sequence cut short.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) secondLow = 0xa0;
        if (lead == 0xed) secondHigh = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) secondLow = 0x90;
        if (lead == 0xf4) secondHigh = 0x8f;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < secondLow || byte(1) > secondHigh) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    }
    return length;
}

void appendEscaped(std::string& shown, unsigned char byte) {
    static const char kHexDigits[] = "0123456789abcdef";
    shown += "\\x";
    shown += kHexDigits[byte >> 4];
    shown += kHexDigits[byte & 0xf];
}

}  // namespace

std::string escapeControlBytes(std::string_view text) {
    static const bool utf8 = platform::textIsUtf8();
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80 || !utf8) {
            if (byte >= 0x20 && byte != 0x7f) {
                shown += text[i];
            } else {
                appendEscaped(shown, byte);
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text.substr(i));
        if (length == 0) {
            // A byte of no sequence is shown alone; the bytes after it are judged afresh.
            appendEscaped(shown, byte);
            ++i;
            continue;
        }
        // U+0080 to U+009F (C2 80 to C2 9F) are the C1 controls: C2 9B alone starts a terminal command.
        if (byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            appendEscaped(shown, byte);
            appendEscaped(shown, static_cast<unsigned char>(text[i + 1]));
            i += 2;
            continue;
        }
        shown.append(text.substr(i, length));
        i += length;
    }
    return shown;
}
