#pragma once
// The results-selection file (".rp"): four switches choosing which X-ray results a run computes.
// The object is itself the data; the run owns one and consults the simulated-spectrum switch when it
// sets up and finishes.
#include <filesystem>
#include <string>
#include <vector>

#include "options/Options.h"

class ResultsParameters : public Options {
  public:
    // All four switches on.
    explicit ResultsParameters(const Version& version);

    // Each key found sets its switch from 0 or 1; any other value ends the read there, keeping the
    // switches already set. Missing keys leave their switches as they were.
    void readWithFileVersion(const std::filesystem::path& path) override;
    // A file of the old format (no version line) gives no switches: the read succeeds when, besides
    // its comment lines, it holds only lines of the four keys, and changes nothing. Any other line
    // fails it. Nothing is written in the old format.
    void readBeforeFileVersion(const std::filesystem::path& path) override;
    // Header, version line, then the three first switches from version 1.4.0 on and the simulated
    // spectrum from 1.4.3 on, each written 0 or 1.
    void writeWithFileVersion(const std::filesystem::path& path) override;
    void writeBeforeFileVersion(const std::filesystem::path& path) override;

    // The four switches only: not the version nor the paths.
    void copyComputeFlags(const ResultsParameters& other);

    bool isComputeXrayCharacteristic() const { return computeXrayCharacteristic_; }
    bool isComputeXrayBremsstrahlung() const { return computeXrayBremsstrahlung_; }
    bool isComputeXrayPhirhoz() const { return computeXrayPhirhoz_; }
    bool isComputeXraySimulatedSpectrum() const { return computeXraySimulatedSpectrum_; }
    void setComputeXrayCharacteristic(bool flag) { computeXrayCharacteristic_ = flag; }
    void setComputeXrayBremsstrahlung(bool flag) { computeXrayBremsstrahlung_ = flag; }
    void setComputeXrayPhirhoz(bool flag) { computeXrayPhirhoz_ = flag; }
    void setComputeXraySimulatedSpectrum(bool flag) { computeXraySimulatedSpectrum_ = flag; }

    static std::vector<std::string> createHeaderLines();
    static void writeHeader(std::ostream& out);

  private:
    bool computeXrayCharacteristic_ = true;
    bool computeXrayBremsstrahlung_ = true;
    bool computeXrayPhirhoz_ = true;
    bool computeXraySimulatedSpectrum_ = true;
};
