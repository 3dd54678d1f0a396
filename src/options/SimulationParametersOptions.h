#pragma once
// The simulation-parameter file (".par"): the run settings of a `SimulationParameters` (base file
// name, electron and photon numbers, energy windows, layers, channel width, interpolation, scaling
// factors, seed and two flags).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "options/Options.h"
#include "options/SimulationParameters.h"

class SimulationParametersOptions : public Options {
  public:
    explicit SimulationParametersOptions(const Version& version);

    // The settings that the readers fill and the writers write; not owned.
    void setSimulationParameters(SimulationParameters* parameters) { parameters_ = parameters; }

    // Reads into a default SimulationParameters (maximum energy 20 keV, which the channel width
    // turns into a channel count) and copies it into the target, which also creates the folders of
    // the base file name. A value that does not convert or is out of range (ElectronNbr 0; WindowNbr,
    // FilmNbrX/Y/Z outside 1..100000; a channel width that is not positive; an interpolation kind
    // outside 0..5; a base file name that does not end in a file name) fails the read with the target
    // unchanged; so does a missing target. The width's bounds that follow from the beam energy are
    // set-up's.
    void readWithFileVersion(const std::filesystem::path& path) override;
    // Old format: nine keys, every line must scan; a failing line fails the whole read.
    void readBeforeFileVersion(const std::filesystem::path& path) override;
    // Header and keys for this object's version: the flags from 1.7.0, the scaling factors from 1.4.4
    // and the seed from 1.4.6 on.
    void writeWithFileVersion(const std::filesystem::path& path) override;
    void writeBeforeFileVersion(const std::filesystem::path& path) override;

    std::vector<std::string> createHeaderLines() const;
    void writeHeader(std::ostream& out) const;
    bool readOldFile(const std::filesystem::path& path);
    bool writeOldFile(const std::filesystem::path& path);
    static std::vector<std::string> createOldHeaderLines();
    static void writeOldHeader(std::ostream& out);

  private:
    SimulationParameters* parameters_ = nullptr;
};
