#include "options/Version.h"

#include <fstream>
#include <sstream>
#include <tuple>

#include "DebugLog.h"
#include "Platform.h"
#include "options/OptionsHelpers.h"
#include "options/ParameterFileFormat.h"
#include "options/ProgramVersion.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` is three whole numbers that each fit the version's fields, joined by dots ("1.7.1"):
// what every writer of a version line writes. Any other joint ("1,7,1", "1.8e308") is a damaged or
// foreign value, which read as a version would pass for one the file never gave.
bool isVersionText(const std::string& text) {
    std::size_t at = 0;
    for (int number = 0; number < 3; ++number) {
        if (number > 0) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
        const std::size_t start = at;
        unsigned long long value = 0;
        while (at < text.size() && isDigit(text[at])) {
            value = value * 10 + static_cast<unsigned>(text[at++] - '0');
            if (value > 0xFFFFFFFFull) return false;
        }
        if (at == start) return false;
    }
    return at == text.size();
}

}  // namespace

Version& Version::operator=(const Version& other) {
    major_ = other.major_;
    minor_ = other.minor_;
    revision_ = other.revision_;
    return *this;
}

bool Version::operator==(const Version& other) const {
    return std::tie(major_, minor_, revision_) == std::tie(other.major_, other.minor_, other.revision_);
}

bool Version::operator!=(const Version& other) const {
    return !(*this == other);
}

bool Version::operator<(const Version& other) const {
    return std::tie(major_, minor_, revision_) < std::tie(other.major_, other.minor_, other.revision_);
}

bool Version::operator<=(const Version& other) const {
    return !(other < *this);
}
bool Version::operator>(const Version& other) const {
    return other < *this;
}
bool Version::operator>=(const Version& other) const {
    return !(*this < other);
}

std::string Version::toString() const {
    return std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(revision_);
}

void Version::fromString(const std::string& text) {
    if (text.empty()) return;
    std::istringstream in(text);
    // Each number is read into a scratch value first, so a failed read never changes the field
    // (stream extraction would store 0 or the maximum on failure).
    unsigned value = 0;
    char separator = 0;
    if (!(in >> value)) return;
    major_ = value;
    if (!(in >> separator >> value)) return;
    minor_ = value;
    if (!(in >> separator >> value)) return;
    revision_ = value;
}

void Version::write(std::ostream& out) const {
    out << name_ << keyValueSeparator << toString() << '\n';
}

void Version::readFromFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        LOG_ERROR("Version::readFromFile")
            << "Cannot open file for reading: " << platform::nameFromPath(path);
        return;
    }
    forEachTrimmedLine(file, [this](const std::string& line) {
        if (!hasKey(line, name_)) return;
        const std::string value = readValue<std::string>(line, name_);
        // A value that is there but no version would leave the file taken for another format, or
        // read as the program's own, without a word.
        if (!value.empty() && !isVersionText(value)) {
            LOG_ERROR("Version::readFromFile") << "Not a version: " << shortenForLog(line);
            throw UnreadableFile(keyValueTextOf(line) +
                                 " is not a version (three whole numbers joined by dots, as 1.7.1)");
        }
        fromString(value);
    });
}

const Version fileVersion_1_1_1(1, 1, 1);
const Version fileVersion_1_2_0(1, 2, 0);
const Version fileVersion_1_2_1(1, 2, 1);
const Version fileVersion_1_2_2(1, 2, 2);
const Version fileVersion_1_2_3(1, 2, 3);
const Version fileVersion_1_2_4(1, 2, 4);
const Version fileVersion_1_2_5(1, 2, 5);
const Version fileVersion_1_3_0(1, 3, 0);
const Version fileVersion_1_4_0(1, 4, 0);
const Version fileVersion_1_4_1(1, 4, 1);
const Version fileVersion_1_4_2(1, 4, 2);
const Version fileVersion_1_4_3(1, 4, 3);
const Version fileVersion_1_4_4(1, 4, 4);
const Version fileVersion_1_4_5(1, 4, 5);
const Version fileVersion_1_4_6(1, 4, 6);
const Version fileVersion_1_5_0(1, 5, 0);
const Version fileVersion_1_5_1(1, 5, 1);
const Version fileVersion_1_5_2(1, 5, 2);
const Version fileVersion_1_6_1(1, 6, 1);
const Version fileVersion_1_6_2(1, 6, 2);
const Version fileVersion_1_6_3(1, 6, 3);
const Version fileVersion_1_6_4(1, 6, 4);
const Version fileVersion_1_6_5(1, 6, 5);
const Version fileVersion_1_6_6(1, 6, 6);
const Version fileVersion_1_6_7(1, 6, 7);
const Version fileVersion_1_7_0(1, 7, 0);
const Version fileVersion_1_7_1(1, 7, 1);
const Version fileVersion_1_8_0(1, 8, 0);

// Same numbers as fileVersion_1_1_1 and fileVersion_1_7_1, spelled out so that they too are constant
// initialised.
const Version defaultFileVersion(1, 1, 1);
const Version currentProgramVersion(1, 7, 1);
// Defined here, after the constants, so it is built from an initialised version.
const ProgramVersion programVersionInfo(currentProgramVersion);
