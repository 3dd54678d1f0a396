#pragma once
// Chantler's (2005) mass attenuation coefficients, Z = 1..92, read from the CSV table
// "data/chantler2005/FFastMAC.csv" below the working folder on the first look-up.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "models/xray/MacChantler2005Element.h"

class MacChantler2005 {
  public:
    static constexpr int kFirstAtomicNumber = 1;
    static constexpr int kLastAtomicNumber = 92;
    static constexpr int kFieldsPerRow = 2 * kLastAtomicNumber;  // energy (eV), MAC (cm2/g) per element
    // The highest photon energy that every element of the table reaches (966,266.74 eV; a few end
    // 13 eV higher); above it a look-up would repeat an element's last coefficient.
    static constexpr double kHighestEnergy_keV = 966.26674;

    MacChantler2005() = default;
    MacChantler2005(const MacChantler2005&) = delete;
    MacChantler2005& operator=(const MacChantler2005&) = delete;
    virtual ~MacChantler2005() = default;

    // The data path becomes the current working folder joined with "data/chantler2005/FFastMAC.csv".
    void setDataFilepath();
    // Any other table (tests, tools). Like the other form, it does not re-read a table already read.
    void setDataFilepath(const std::filesystem::path& path);
    std::filesystem::path getDataFilepath() const;

    // Reads the table; a file that cannot be opened leaves the table unread, so the next look-up
    // tries again.
    void readData();

    // E in keV; 0 for an atomic number without data.
    double computeMac_cm2_g(double energy_keV, int atomicNumber);

    // Reads the table when not yet read; true when every element 1..92 received data.
    bool isDataLoaded();

  private:
    bool ensureRead();
    bool hasElement(int atomicNumber) const;
    void readDataLocked();

    std::atomic<bool> read_{false};
    std::filesystem::path dataPath_;
    bool pathSet_ = false;
    // Entry Z holds element Z; entry 0 stays empty. A vector rather than a map: a look-up is an index.
    std::vector<MacChantler2005Element> elements_;
    mutable std::mutex mutex_;  // the first read may be asked for by two threads at once
};
