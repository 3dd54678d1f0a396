#include "options/OptionsHelpers.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <vector>

namespace {

// The characters that C's isspace accepts in the classic locale; fixed here so the host locale
// cannot change which lines match a key.
bool isKeyValueSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::vector<std::string> splitKeyValue(const std::string& line) {
    std::vector<std::string> parts;
    boost::algorithm::split(parts, line, boost::algorithm::is_any_of(keyValueSeparator));
    return parts;
}

// The trimmed value text when the line's key is `key`; otherwise false.
bool findValueText(const std::string& line, const std::string& key, std::string& value) {
    const std::vector<std::string> parts = splitKeyValue(line);
    if (parts.size() < 2 || trimKeyValueText(parts[0]) != key) return false;
    value = trimKeyValueText(parts[1]);
    return true;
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

}  // namespace

std::string trimKeyValueText(const std::string& text) {
    return boost::algorithm::trim_copy_if(text, isKeyValueSpace);
}

bool hasKey(const std::string& line, const std::string& key) {
    const std::vector<std::string> parts = splitKeyValue(line);
    return trimKeyValueText(parts.empty() ? std::string() : parts[0]) == key;
}

template <>
int readValue<int>(const std::string& line, const std::string& key) {
    return readConverted<int>(line, key);
}

template <>
unsigned readValue<unsigned>(const std::string& line, const std::string& key) {
    return readConverted<unsigned>(line, key);
}

template <>
double readValue<double>(const std::string& line, const std::string& key) {
    return readConverted<double>(line, key);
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
            out.setf(scientific ? std::ios_base::scientific : std::ios_base::fixed,
                     std::ios_base::floatfield);
            out.precision(precision);
            out << value;
        }
    });
}

void writeValue(std::ostream& out, const std::string& key, const std::string& value, int, bool) {
    writeKeyLine(out, key, [&] { out << value; });
}
