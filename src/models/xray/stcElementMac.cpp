/*
 * Loads one element's mass absorption table from a binary or text file and answers look-ups from
 * it. readFile checks the header and each point before it replaces the table. It then sets the
 * energy range, ln Emin and step, which getIndex uses to find an interval by arithmetic.
 * getMac_cm2_g clamps that index and interpolates linearly. Before any successful read, the table
 * is empty and every look-up returns 0.
 */
#include "models/xray/stcElementMac.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "DebugLog.h"
#include "Platform.h"
#include "models/Element.h"

namespace {

// More points than any table needs; a larger count in a text header is taken as garbage.
constexpr std::int64_t kMaxTextPoints = 10000000;

// The file's bytes are little-endian whatever the machine.
std::uint32_t littleEndianWord(const unsigned char* bytes) {
    // The word is built by shifts, so the result does not depend on the host's byte order. For
    // example, bytes 01 00 00 00 give 1.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

float littleEndianFloat(const unsigned char* bytes) {
    const std::uint32_t word = littleEndianWord(bytes);
    float value;
    // Copies the 32 bits unchanged into the float instead of converting the integer's value.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

bool readBinaryFloat(std::istream& file, float& value) {
    unsigned char bytes[4];
    if (!file.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
    value = littleEndianFloat(bytes);
    return true;
}

bool readBinaryInt(std::istream& file, std::int32_t& value) {
    unsigned char bytes[4];
    if (!file.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
    const std::uint32_t word = littleEndianWord(bytes);
    // The bits are copied as they are. A word with its top bit set reads as a negative count, and
    // readFile then loads no points.
    std::memcpy(&value, &word, sizeof value);
    return true;
}

// In a binary file these four values fill the first 16 bytes, in this order. The points start
// after them.
struct Header {
    float emin_eV = 0.0f;
    float emax_eV = 0.0f;
    std::int32_t count = 0;
    float step = 0.0f;
};

bool readHeader(std::istream& file, bool binary, Header& header) {
    if (binary) {
        return readBinaryFloat(file, header.emin_eV) && readBinaryFloat(file, header.emax_eV) &&
               readBinaryInt(file, header.count) && readBinaryFloat(file, header.step);
    }
    return static_cast<bool>(file >> header.emin_eV >> header.emax_eV >> header.count >> header.step);
}

bool isFinite(float value) {
    return std::isfinite(value);
}

}  // namespace

// On failure, point may already hold part of a new value; readFile discards it and the table.
bool readMacDataPoint(stcMacPoint& point, std::istream& file, bool binary) {
    if (binary) return readBinaryFloat(file, point.energy_eV) && readBinaryFloat(file, point.mac_cm2_g);
    return static_cast<bool>(file >> point.energy_eV >> point.mac_cm2_g);
}

std::filesystem::path stcElementMac::getFilePath(const std::filesystem::path& folder, int atomicNumber,
                                                 bool binary) {
    // The binary name uses the symbol in lower case and the text name keeps its case. For example,
    // "Fe" gives "fe_eV.mhb" or "Fe_MacHenke_eV.txt".
    std::string symbol = getElementSymbol(atomicNumber);
    if (binary) {
        std::transform(symbol.begin(), symbol.end(), symbol.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return folder / "data" / "MACHenke" / platform::pathFromName(symbol + "_eV.mhb");
    }
    return folder / "data" / "MACHenke" / platform::pathFromName(symbol + "_MacHenke_eV.txt");
}

bool stcElementMac::bReadFile(int atomicNumber, bool binary) {
    // The working folder is read at each call, so a change of folder between calls changes the
    // file found.
    return bReadFile(atomicNumber, binary, std::filesystem::current_path());
}

bool stcElementMac::bReadFile(int atomicNumber, bool binary, const std::filesystem::path& folder) {
    // Checked before the symbol is looked up or a path is built.
    if (atomicNumber < kFirstAtomicNumber || atomicNumber > kLastAtomicNumber) {
        LOG_ERROR("stcElementMac::bReadFile") << "No data for atomic number " << atomicNumber;
        return false;
    }
    if (binary) LOG_DEBUG("stcElementMac::bReadFile") << "atomicSymbol: " << getElementSymbol(atomicNumber);
    return readFile(atomicNumber, binary, getFilePath(folder, atomicNumber, binary));
}

bool stcElementMac::readFile(int atomicNumber, bool binary, const std::filesystem::path& path) {
    std::ifstream file(path, binary ? std::ios::binary : std::ios::in);
    if (!file) {
        LOG_ERROR("stcElementMac::readFile") << "Cannot open file: " << path;
        return false;
    }

    // From here on a bad file leaves the element without points: a table half read, or read past
    // its end, would give absorption values that look plausible and are wrong.
    atomicNumber_ = atomicNumber;
    // atomicNumber_ takes the new Z even if a later step fails. The range and step keep their
    // earlier values until the whole file is accepted.
    points_.clear();
    Header header;
    if (!readHeader(file, binary, header)) {
        LOG_ERROR("stcElementMac::readFile") << "Cannot read the header of file: " << path;
        return false;
    }
    if (header.count > 0) {
        if (binary) {
            // Measures the file and returns to byte 16, just past the header. A count of 1000
            // needs at least 16 + 8 × 1000 = 8016 bytes. This also stops a garbage count from
            // reserving memory.
            file.seekg(0, std::ios::end);
            const std::int64_t size = static_cast<std::int64_t>(file.tellg());
            file.seekg(16, std::ios::beg);
            if (size < 16 + 8 * static_cast<std::int64_t>(header.count)) {
                LOG_ERROR("stcElementMac::readFile")
                    << "File shorter than its point count " << header.count << ": " << path;
                return false;
            }
        } else if (header.count > kMaxTextPoints) {
            LOG_ERROR("stcElementMac::readFile")
                << "Implausible point count " << header.count << ": " << path;
            return false;
        }
        std::vector<stcMacPoint> points;
        points.reserve(static_cast<std::size_t>(header.count));
        stcMacPoint point;
        for (std::int32_t i = 0; i < header.count; ++i) {
            if (!readMacDataPoint(point, file, binary)) {
                LOG_ERROR("stcElementMac::readFile")
                    << "File shorter than its point count " << header.count << ": " << path;
                return false;
            }
            if (!isFinite(point.energy_eV) || !isFinite(point.mac_cm2_g)) {
                LOG_ERROR("stcElementMac::readFile")
                    << "Value that is not a finite number at point " << i << " of file: " << path;
                return false;
            }
            points.push_back(point);
        }
        // The new points replace the table only after every point has been read and checked.
        points_ = std::move(points);
    }
    // Checked even when the count is 0 or below. On failure the points just loaded are dropped.
    if (!isFinite(header.emin_eV) || !isFinite(header.emax_eV) || !isFinite(header.step)) {
        LOG_ERROR("stcElementMac::readFile") << "Header value that is not a finite number in file: " << path;
        points_.clear();
        return false;
    }

    emin_eV_ = header.emin_eV;
    emax_eV_ = header.emax_eV;
    step_ = header.step;
    // Widens the header range to cover every point. For example, a header Emin of 10 eV with a
    // point at 9.5 eV gives Emin 9.5 eV.
    for (const stcMacPoint& p : points_) {
        emin_eV_ = std::min(emin_eV_, p.energy_eV);
        emax_eV_ = std::max(emax_eV_, p.energy_eV);
    }
    // With Emin 0, ln Emin stays 0. getIndex then returns -1 for any energy between the ends.
    lnEmin_ = emin_eV_ != 0.0f ? static_cast<float>(std::log(static_cast<double>(emin_eV_))) : 0.0f;
    return true;
}

// Example: with Emin 10 eV and a step of 0.01, E = 10·e^0.055 eV gives index 5.5, truncated to 5.
// At or beyond the ends it returns 0 or n − 2; for an empty table that is −2, which getMac_cm2_g
// never reaches.
int stcElementMac::getIndex(double energy_eV) const {
    const int n = static_cast<int>(points_.size());
    if (energy_eV <= emin_eV_) return 0;
    if (energy_eV >= emax_eV_) return n - 2;
    if (step_ == 0.0f || energy_eV <= 0.0 || emin_eV_ <= 0.0f) return -1;
    const double index = (std::log(energy_eV) - lnEmin_) / step_;
    // A file whose points are not spaced by its step could give any value: keep it in int range.
    if (!(index > -1.0)) return -1;
    if (!(index < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(index);
}

double stcElementMac::getMac_cm2_g(double energy_eV) const {
    const int n = static_cast<int>(points_.size());
    if (n == 0) return 0.0;
    if (energy_eV <= emin_eV_) return points_.front().mac_cm2_g;
    if (energy_eV >= emax_eV_) return points_.back().mac_cm2_g;
    const int i = getIndex(energy_eV);
    // Both ends are tested before the index is used, and the index is clamped so that both i and i
    // + 1 lie inside the table.
    if (i >= n - 1) return points_.back().mac_cm2_g;
    if (i < 0) return points_.front().mac_cm2_g;
    const stcMacPoint& a = points_[i];
    const stcMacPoint& b = points_[i + 1];
    // Two points at the same energy would divide by zero.
    if (a.energy_eV == b.energy_eV) return 0.0;
    // Example: points (100 eV, 50) and (110 eV, 40) with E = 105 eV give 50 + 0.5 × (−10) = 45.
    return a.mac_cm2_g + (energy_eV - a.energy_eV) / (static_cast<double>(b.energy_eV) - a.energy_eV) *
                             (static_cast<double>(b.mac_cm2_g) - a.mac_cm2_g);
}
