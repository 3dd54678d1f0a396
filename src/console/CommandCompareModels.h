#pragma once
// Writes CSV tables that set the engine's physical models and atomic data side by side, for a fixed
// set of elements, electron energies and beam settings, under "Results/CompareModelsData".
#include <cstdint>
#include <string>
#include <vector>

#include "console/Command.h"

// File-name parts of the subshells K (0) to M5 (8) and the lines Ka1 (0) to Ma (8). Any other index
// throws std::invalid_argument.
std::string getSubshellName(int subshell);
int getSubshellShell(int subshell);
int getSubshellIndexInShell(int subshell);
std::string getXrayLineName(int line);

class CommandCompareModels : public Command {
  public:
    // Test-only setting: when this environment variable holds a whole number, the beam tables draw
    // that many samples (plus one) per file instead of a million.
    static constexpr const char* kBeamSampleCountVariable = "QUILLON_COMPARE_BEAM_SAMPLES";

    // Creates the table folder at once, whichever command finally runs.
    CommandCompareModels(const std::string& basePath, const std::string& programFolder);
    bool execute() override;

    static std::vector<double> createRandomNumberGrid();
    static std::vector<double> createLogEnergyGrid(double energy_keV);
    static std::vector<double> createLogXrayEnergyGrid(double maximumEnergy_keV, int count);
    static std::vector<double> createThetaGrid();
    static std::vector<int> getSubshellList();

  private:
    bool createFolder();
    void initializeParameterLists();
    std::string fileName(const std::string& suffix) const;

    void computeElectronCrossSection();
    void computeElectronCrossSectionScreening();
    void computeElectronCrossSectionAngle();
    void computeElectronRange();
    void computeMeanIonizationPotential();
    void computeRegionEnergyLoss();
    void computeXrayMassAbsorptionCoefficient();
    void computeXrayFluorescenceYield();
    void computeXrayLineEnergy();
    void computeXrayRelativeIntensity();
    void computeXraySubshellEnergy();
    void computeXrayCrossSectionBremstrahlung();
    void computeXrayCrossSectionCharacteristic();
    void computeBeamElectronDistribution();

    // Notes a file that could not be opened or written; the command then reports a failure.
    bool noteFile(bool written);

    std::string basePath_;
    std::string programFolder_;
    bool folderReady_ = false;
    bool failed_ = false;

    std::vector<std::uint32_t> atomicNumbers_;
    std::vector<double> electronEnergies_keV_;
    std::vector<double> beamDiameters_A_;
    std::vector<double> beamTilts_deg_;
    std::vector<double> beamRotations_deg_;
    std::vector<double> beamPositions_A_;
    std::uint64_t beamSampleCount_ = 0;
    double beamDiameter_A_ = 0.0;
};
