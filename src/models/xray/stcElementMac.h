#pragma once
// One element's Henke mass absorption coefficient table: points spaced uniformly in ln E, so that
// a look-up finds its interval from the energy alone, without a search.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <vector>

struct stcMacPoint {
    float energy_eV = 0.0f;
    float mac_cm2_g = 0.0f;
};

// Reads one point: binary, two little-endian 4-byte floats (energy, MAC); text, two numbers
// separated by blanks. False when the stream ends or a value does not convert.
bool readMacDataPoint(stcMacPoint& point, std::istream& file, bool binary);

class stcElementMac {
  public:
    static constexpr int kFirstAtomicNumber = 1;
    static constexpr int kLastAtomicNumber = 92;
    // The tables end at 30 keV (the last point lies at 29,999.998 eV); above it a look-up returns
    // the last coefficient.
    static constexpr double kHighestEnergy_keV = 30.0;

    stcElementMac() = default;
    stcElementMac(const stcElementMac&) = default;
    stcElementMac& operator=(const stcElementMac&) = default;
    stcElementMac(stcElementMac&&) = default;
    stcElementMac& operator=(stcElementMac&&) = default;
    ~stcElementMac() = default;

    // The element's file below the current working folder: binary
    // "data/MACHenke/<symbol in lower case>_eV.mhb", text "data/MACHenke/<symbol>_MacHenke_eV.txt".
    bool bReadFile(int atomicNumber, bool binary);
    // The same below another folder.
    bool bReadFile(int atomicNumber, bool binary, const std::filesystem::path& folder);
    // Reads a given file as element Z. A file that cannot be opened leaves the entry as it was; a
    // file that is truncated or holds values that are not finite numbers leaves it without points.
    bool readFile(int atomicNumber, bool binary, const std::filesystem::path& path);

    static std::filesystem::path getFilePath(const std::filesystem::path& folder, int atomicNumber,
                                             bool binary);

    // E in eV. Index of the interval that holds E, from the uniform spacing of the points.
    int getIndex(double energy_eV) const;
    // E in eV. Linear interpolation in energy between the two points around E; the end MACs beyond
    // the ends of the table; 0 for a table without points.
    double getMac_cm2_g(double energy_eV) const;

    int getAtomicNumber() const { return atomicNumber_; }
    float getEmin_eV() const { return emin_eV_; }
    float getLnEmin() const { return lnEmin_; }
    float getEmax_eV() const { return emax_eV_; }
    float getStep() const { return step_; }
    const std::vector<stcMacPoint>& getPoints() const { return points_; }
    bool hasPoints() const { return !points_.empty(); }

  private:
    std::int32_t atomicNumber_ = 0;
    float emin_eV_ = 0.0f;
    float lnEmin_ = 0.0f;
    float emax_eV_ = 0.0f;
    float step_ = 0.0f;  // of ln E between neighbouring points
    std::vector<stcMacPoint> points_;
};
