#include "models/xray/MacChantler2005.h"

#include <boost/lexical_cast.hpp>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "DebugLog.h"
#include "models/xray/MassAbsorptionCoefficient.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The comma-separated fields of a line, each without surrounding blanks, as views into the line.
void splitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    for (;;) {
        const std::size_t comma = line.find(',');
        fields.push_back(trimmed(line.substr(0, comma)));
        if (comma == std::string_view::npos) return;
        line.remove_prefix(comma + 1);
    }
}

// A field as a number. The table holds some 280000 of them: a plain decimal number goes through
// from_chars (locale-free, correctly rounded, so the value is the one the stream conversion gives),
// which is many times faster than a conversion that builds a stream per field; anything else
// (a leading '+' before a sign, an underflow, garbage) is left to lexical_cast's own rules.
bool parseNumber(std::string_view field, double& value) {
    const char* first = field.data();
    const char* last = first + field.size();
    if (first != last && *first == '+' && last - first > 1 &&
        (first[1] == '.' || (first[1] >= '0' && first[1] <= '9')))
        ++first;
    const std::from_chars_result result = std::from_chars(first, last, value);
    if (result.ec == std::errc() && result.ptr == last) return true;
    return boost::conversion::try_lexical_convert(std::string(field), value);
}

// Fields 2k and 2k + 1 of a data row as numbers; false when one does not convert or is not finite.
bool parseRow(const std::vector<std::string_view>& fields, std::vector<double>& values) {
    values.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!parseNumber(fields[i], values[i]) || !std::isfinite(values[i])) return false;
    }
    return true;
}

}  // namespace

void MacChantler2005::setDataFilepath() {
    setDataFilepath(std::filesystem::current_path() / "data" / "chantler2005" / "FFastMAC.csv");
}

void MacChantler2005::setDataFilepath(const std::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    dataPath_ = path;
    pathSet_ = true;
}

std::filesystem::path MacChantler2005::getDataFilepath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dataPath_;
}

void MacChantler2005::readData() {
    std::lock_guard<std::mutex> lock(mutex_);
    readDataLocked();
}

void MacChantler2005::readDataLocked() {
    if (!pathSet_) {
        dataPath_ = std::filesystem::current_path() / "data" / "chantler2005" / "FFastMAC.csv";
        pathSet_ = true;
    }
    std::ifstream file(dataPath_, std::ios::binary);
    if (!file) {
        LOG_ERROR("MacChantler2005::readDataLocked") << "Cannot open file for reading: " << dataPath_;
        return;
    }
    std::vector<MacChantler2005Element> elements(kLastAtomicNumber + 1);
    std::string line;
    std::vector<std::string_view> fields;
    std::vector<double> values;
    int lineNumber = 0;
    int rows = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        const std::string_view text = trimmed(line);
        if (text.empty()) continue;
        splitFields(text, fields);
        if (static_cast<int>(fields.size()) != kFieldsPerRow) continue;
        // A row that does not convert is dropped whole, so that every element keeps one point per row.
        if (!parseRow(fields, values)) {
            LOG_WARNING("MacChantler2005::readDataLocked")
                << "Skipped a row whose values do not convert to numbers, line " << lineNumber << " of "
                << dataPath_;
            continue;
        }
        for (int z = kFirstAtomicNumber; z <= kLastAtomicNumber; ++z) {
            elements[z].addPoint(values[2 * (z - 1)], values[2 * (z - 1) + 1]);
        }
        ++rows;
    }
    if (rows == 0) LOG_ERROR("MacChantler2005::readDataLocked") << "No data rows in file: " << dataPath_;
    elements_ = std::move(elements);
    read_.store(true, std::memory_order_release);
}

bool MacChantler2005::hasElement(int atomicNumber) const {
    return atomicNumber >= kFirstAtomicNumber && atomicNumber <= kLastAtomicNumber &&
           atomicNumber < static_cast<int>(elements_.size());
}

bool MacChantler2005::ensureRead() {
    if (read_.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_.load(std::memory_order_relaxed)) readDataLocked();
    return read_.load(std::memory_order_relaxed);
}

double MacChantler2005::computeMac_cm2_g(double energy_keV, int atomicNumber) {
    if (!ensureRead() || !hasElement(atomicNumber)) {
        LOG_INFO("MacChantler2005::computeMac_cm2_g")
            << "No MAC Chantler (2005) for this atomic number: " << atomicNumber << " return 0.0.";
        return 0.0;
    }
    return acceptedMac_cm2_g(elements_[atomicNumber].interpolateMac_cm2_g(energy_keV * 1000.0),
                             kMacSourceChantler2005, atomicNumber);
}

bool MacChantler2005::isDataLoaded() {
    if (!ensureRead()) return false;
    for (int z = kFirstAtomicNumber; z <= kLastAtomicNumber; ++z) {
        if (elements_[z].empty()) return false;
    }
    return true;
}
