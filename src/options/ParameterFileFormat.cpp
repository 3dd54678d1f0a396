#include "options/ParameterFileFormat.h"

#include <limits>
#include <string>

#include "TextFormat.h"

namespace {

const std::size_t kLoggedLength = 200;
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

// Whether `text` is a whole number in decimal digits, with an optional sign.
bool isWholeNumberText(const std::string& text) {
    const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (first == text.size()) return false;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

template <typename T>
std::string wholeNumberLimitsOf(const std::string& valueText) {
    if (valueText[0] == '-') return "is below " + std::to_string(std::numeric_limits<T>::min());
    return "is above " + std::to_string(std::numeric_limits<T>::max());
}

}  // namespace

void writeHeaderLines(std::ostream& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) out << line << '\n';
}

std::string shortenForLog(const std::string& text) {
    if (text.size() <= kLoggedLength) return escapeControlBytes(text);
    return escapeControlBytes(std::string_view(text).substr(0, kLoggedLength)) + "...";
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

void rejectParameterValue(const char* where, const std::string& key, const std::string& line,
                          const char* reason) {
    LOG_ERROR(where) << "Value out of range for " << key << ": " << shortenForLog(valueTextOf(line));
    throw InvalidParameterValue(reason);
}

std::string conversionFailureOf(const std::type_info& type, const std::string& valueText) {
    if (type == typeid(bool)) return "is not 0 or 1";
    if (type == typeid(double) || type == typeid(float)) return "is not a number";
    // A whole number that its type cannot hold is too large (or too small), not malformed; a
    // negative count is below 0.
    if (isWholeNumberText(valueText)) {
        if (type == typeid(unsigned)) return wholeNumberLimitsOf<unsigned>(valueText);
        if (type == typeid(int)) return wholeNumberLimitsOf<int>(valueText);
    }
    if (type == typeid(unsigned)) return "is not a whole number from 0 to 4294967295";
    return "is not a whole number";
}

double readValueInRange(const char* where, const std::string& line, const std::string& key,
                        const ValueRange& range) {
    const double value = readRealValue(line, key);
    if (!range.contains(value)) rejectParameterValue(where, key, line, range.requirement().c_str());
    return value;
}
