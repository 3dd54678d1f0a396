/*
 * Helpers behind the parameter-file readers: quoting a line in the debug log at a bounded length,
 * wording why a value failed so that it completes the line's "key=value", and the throw that ends
 * a read at a value the program cannot use. The reasons depend on the target type that the
 * conversion reports and, for whole numbers, on the value's sign.
 */
#include "options/ParameterFileFormat.h"

#include <limits>
#include <string>

#include "TextFormat.h"

namespace {

// Counted in raw bytes before escaping, so a logged quote can grow past this once control bytes
// are escaped and "..." is added.
const std::size_t kLoggedLength = 200;
// Whether `text` is a whole number in decimal digits, with an optional sign.
bool isWholeNumberText(const std::string& text) {
    // Skips one leading sign. Empty text or a bare sign leaves no digits and is refused, so a true
    // result guarantees a first character for the callers that read valueText[0].
    const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (first == text.size()) return false;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Called only after isWholeNumberText: a leading '-' means the value fell below T's minimum, a
// digit or '+' that it rose above T's maximum, e.g. "-1" as unsigned gives "is below 0".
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

void rejectParameterValue(const char* where, const std::string& key, const std::string& line,
                          const char* reason) {
    // Only the value part of the line is quoted; the exception carries just the reason, to which
    // readParameterLines prefixes the line's key=value.
    LOG_ERROR(where) << "Value out of range for " << key << ": " << shortenForLog(valueTextOf(line));
    throw InvalidParameterValue(reason);
}

// A whole-number text that fails for int or unsigned can only be out of the type's range, so it
// gets the sign rule; anything else for those types is malformed.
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

// The same sign rule, but quoting the key's own range, e.g. from 1 to 256: "-7" gives "is below 1"
// and "x" gives "is not a whole number from 1 to 256".
std::string wholeNumberFailureOf(const ValueRange& range, const std::string& valueText) {
    if (isWholeNumberText(valueText))
        return valueText[0] == '-' ? "is below " + shortestNumberText(range.minimum)
                                   : "is above " + shortestNumberText(range.maximum);
    return "is not a whole number from " + shortestNumberText(range.minimum) + " to " +
           shortestNumberText(range.maximum);
}

double readValueInRange(const char* where, const std::string& line, const std::string& key,
                        const ValueRange& range) {
    const double value = readRealValue(line, key);
    // rejectParameterValue never returns, so the return below is reached only with a value that
    // the range contains.
    if (!range.contains(value)) rejectParameterValue(where, key, line, range.requirement().c_str());
    return value;
}
