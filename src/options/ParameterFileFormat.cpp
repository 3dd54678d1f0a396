#include "options/ParameterFileFormat.h"

namespace {

const std::size_t kLoggedLength = 200;

}  // namespace

void writeHeaderLines(std::ostream& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) out << line << '\n';
}

std::string shortenForLog(const std::string& text) {
    if (text.size() <= kLoggedLength) return text;
    return text.substr(0, kLoggedLength) + "...";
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
    if (separator == std::string::npos) return shortenForLog(trimKeyValueText(line));
    return shortenForLog(trimKeyValueText(line.substr(0, separator)) + keyValueSeparator + valueTextOf(line));
}

void rejectParameterValue(const char* where, const std::string& key, const std::string& line,
                          const char* reason) {
    LOG_ERROR(where) << "Value out of range for " << key << ": " << shortenForLog(valueTextOf(line));
    throw InvalidParameterValue(reason);
}

std::string conversionFailureOf(const std::type_info& type) {
    if (type == typeid(bool)) return "is not 0 or 1";
    if (type == typeid(double) || type == typeid(float)) return "is not a number";
    if (type == typeid(unsigned)) return "is not a whole number from 0 to 4294967295";
    return "is not a whole number";
}
