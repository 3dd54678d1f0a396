#include "options/OptionsHelpers.h"

#include <algorithm>
#include <boost/algorithm/string/trim.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>

#include "Platform.h"
#include "TextFormat.h"
#include "options/NumberText.h"

namespace {

// The characters that C's isspace accepts in the classic locale; fixed here so the host locale
// cannot change which lines match a key.
bool isKeyValueSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Whether the text before the first "=" (the whole line when there is none), trimmed, is `key`.
// Found by search, never by splitting or copying: a garbled line of a million "=" costs one pass.
bool keyIs(const std::string& line, const std::string& key) {
    std::size_t end = std::min(line.find(keyValueSeparator[0]), line.size());
    std::size_t begin = 0;
    while (begin < end && isKeyValueSpace(line[begin])) ++begin;
    while (end > begin && isKeyValueSpace(line[end - 1])) --end;
    return line.compare(begin, end - begin, key) == 0;
}

// The trimmed value text when the line's key is `key`; otherwise false.
bool findValueText(const std::string& line, const std::string& key, std::string& value) {
    const std::size_t separator = line.find(keyValueSeparator[0]);
    if (separator == std::string::npos || !keyIs(line, key)) return false;
    const std::size_t end = line.find(keyValueSeparator[0], separator + 1);
    value =
        trimKeyValueText(line.substr(separator + 1, end == std::string::npos ? end : end - separator - 1));
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Sign, digits with at most one point, an optional exponent: [+-]d[.d][e[+-]d], a digit on one side of
// the point at least.
bool isDecimalNumberText(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

template <typename T>
T readConverted(const std::string& line, const std::string& key) {
    std::string value;
    if (!findValueText(line, key, value)) return T();
    return boost::lexical_cast<T>(value);
}

// Writes the key and separator, then `writeText` on the stream, then the line feed; the stream's
// precision and notation are put back afterwards.
template <typename WriteText>
void writeKeyLine(std::ostream& out, const std::string& key, WriteText&& writeText) {
    const std::streamsize oldPrecision = out.precision();
    const std::ios_base::fmtflags oldFlags = out.flags();
    out << key << keyValueSeparator;
    writeText();
    out << '\n';
    out.precision(oldPrecision);
    out.flags(oldFlags);
}

// A message shows at most this much of a key or value, then its length.
const std::size_t kShownLength = 60;

// 5000 as "5,000".
std::string withThousands(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

// The text itself when short; else its start, then "... (a <what> of 5,000 characters)". Control
// bytes are escaped; the length is the file's.
std::string shownText(const std::string& text, const char* what) {
    if (text.size() <= kShownLength) return escapeControlBytes(text);
    return escapeControlBytes(std::string_view(text).substr(0, kShownLength)) + "... (a " + what + " of " +
           withThousands(text.size()) + " characters)";
}

}  // namespace

std::string trimKeyValueText(const std::string& text) {
    return boost::algorithm::trim_copy_if(text, isKeyValueSpace);
}

bool beginsWithKeyValueSpace(const std::string& text) {
    return !text.empty() && isKeyValueSpace(text.front());
}

bool endsInKeyValueSpace(const std::string& text) {
    return !text.empty() && isKeyValueSpace(text.back());
}

std::string nameAsValueText(const std::string& name) {
    return beginsWithKeyValueSpace(name) ? "./" + name : name;
}

std::string nameFromValueText(const std::string& text) {
    if (text.size() < 3 || !isKeyValueSpace(text[2])) return text;
    // The name's own folder ("./", on Windows ".\" too) is told by the name's first part, not its
    // bytes.
    const std::filesystem::path path = platform::pathFromName(text);
    if (path.empty() || *path.begin() != std::filesystem::path(".")) return text;
    return text.substr(2);
}

const char* whyNotWritableAsValue(const std::string& name) {
    if (name.find_first_of(std::string("\r\n=\0", 4)) != std::string::npos) return kUnwritableNameCause;
    if (endsInKeyValueSpace(name)) return kNameEndingInBlankCause;
    return nullptr;
}

std::string valueTextOf(const std::string& line) {
    const std::size_t separator = line.find(keyValueSeparator);
    if (separator == std::string::npos) return trimKeyValueText(line);
    const std::size_t end = line.find(keyValueSeparator, separator + 1);
    const std::size_t count = end == std::string::npos ? std::string::npos : end - separator - 1;
    return trimKeyValueText(line.substr(separator + 1, count));
}

std::string keyValueTextOf(const std::string& line) {
    const std::size_t separator = line.find(keyValueSeparator);
    if (separator == std::string::npos) return shownText(trimKeyValueText(line), "line");
    return shownText(trimKeyValueText(line.substr(0, separator)), "key") + keyValueSeparator +
           shownText(valueTextOf(line), "value");
}

bool TrimmedLineReader::readRawLine() {
    raw_.clear();
    std::streambuf* buffer = in_.rdbuf();
    if (!in_.good() || buffer == nullptr) return false;
    using Traits = std::char_traits<char>;
    Traits::int_type c = buffer->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
        in_.setstate(std::ios::eofbit | std::ios::failbit);
        return false;
    }
    ++lineNumber_;
    for (; !Traits::eq_int_type(c, Traits::eof()); c = buffer->sbumpc()) {
        const char character = Traits::to_char_type(c);
        if (character == '\n') return true;
        if (character == '\r') {
            if (Traits::eq_int_type(buffer->sgetc(), Traits::to_int_type('\n'))) buffer->sbumpc();
            return true;
        }
        if (raw_.size() == kMaximumLineLength) {
            throw UnreadableFile("line " + std::to_string(lineNumber_) + " is longer than " +
                                 std::to_string(kMaximumLineLength) + " characters");
        }
        raw_.push_back(character);
    }
    in_.setstate(std::ios::eofbit);
    return true;
}

void TrimmedLineReader::refuseNulBytes() const {
    if (raw_.find('\0') == std::string::npos) return;
    // No text file of settings holds one; the line is named as every quoted line is, with each
    // NUL written as \x00 (raw, it would end the line wherever it is shown).
    throw UnreadableFile("line " + std::to_string(lineNumber_) +
                         " holds a NUL byte: " + keyValueTextOf(raw_));
}

bool TrimmedLineReader::next(std::string& line) {
    while (readRawLine()) {
        refuseNulBytes();
        if (lineNumber_ == 1) dropByteOrderMark(raw_);
        line = trimKeyValueText(raw_);
        if (!line.empty()) return true;
    }
    return false;
}

void dropByteOrderMark(std::string& firstLine) {
    if (firstLine.compare(0, sizeof(byteOrderMark) - 1, byteOrderMark) == 0)
        firstLine.erase(0, sizeof(byteOrderMark) - 1);
}

bool hasKey(const std::string& line, const std::string& key) {
    return keyIs(line, key);
}

template <>
int readValue<int>(const std::string& line, const std::string& key) {
    return readConverted<int>(line, key);
}

// Boost, like the C library, reads "-1" as an unsigned 4294967295: a count written as -1 would ask for
// four billion electrons. A negative count does not convert.
template <>
unsigned readValue<unsigned>(const std::string& line, const std::string& key) {
    const unsigned value = readConverted<unsigned>(line, key);
    std::string text;
    if (value != 0u && findValueText(line, key, text) && text[0] == '-')
        throw boost::bad_lexical_cast(typeid(std::string), typeid(unsigned));
    return value;
}

// "nan" and "inf" convert, but no setting of a run can be either: they do not convert here.
template <>
double readValue<double>(const std::string& line, const std::string& key) {
    const double value = readConverted<double>(line, key);
    if (!std::isfinite(value)) throw boost::bad_lexical_cast(typeid(std::string), typeid(double));
    return value;
}

// A decimal number beyond the range of a double ("1e999", a value of 5,000 digits, "1e-400") does not
// convert, although it is a number: it reads as the C library reads it (the infinity of its sign, or
// 0), for the range test to judge.
double readRealValue(const std::string& line, const std::string& key) {
    try {
        return readConverted<double>(line, key);
    } catch (const boost::bad_lexical_cast&) {
        std::string text;
        if (!findValueText(line, key, text) || !isDecimalNumberText(text)) throw;
        return std::strtod(text.c_str(), nullptr);
    }
}

template <>
std::string readValue<std::string>(const std::string& line, const std::string& key) {
    std::string value;
    findValueText(line, key, value);
    return value;
}

template <>
bool readValue<bool>(const std::string& line, const std::string& key) {
    return readConverted<bool>(line, key);
}

void writeValue(std::ostream& out, const std::string& key, int value, int, bool) {
    writeKeyLine(out, key, [&] { out << boost::lexical_cast<std::string>(value); });
}

void writeValue(std::ostream& out, const std::string& key, unsigned value, int, bool) {
    writeKeyLine(out, key, [&] { out << boost::lexical_cast<std::string>(value); });
}

void writeValue(std::ostream& out, const std::string& key, double value, int precision, bool scientific) {
    writeKeyLine(out, key, [&] {
        if (precision < 0) {
            out << boost::lexical_cast<std::string>(value);
        } else {
            out << exactDecimalText(value, precision,
                                    scientific ? DecimalNotation::kExponent : DecimalNotation::kFixed);
        }
    });
}

void writeValue(std::ostream& out, const std::string& key, const std::string& value, int, bool) {
    writeKeyLine(out, key, [&] { out << value; });
}
