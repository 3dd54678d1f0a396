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

void rejectParameterValue(const char* where, const std::string& key, const std::string& line) {
    LOG_ERROR(where) << "Value out of range for " << key << ": " << shortenForLog(valueTextOf(line));
    throw InvalidParameterValue("Value out of range for " + key);
}
