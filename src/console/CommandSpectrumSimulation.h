#pragma once
// Runs one simulation file on the engine and writes its result files.
#include <filesystem>
#include <memory>
#include <string>

#include "console/Command.h"
#include "options/FileStatus.h"

class SolidSimulation;

class CommandSpectrumSimulation : public Command {
  public:
    CommandSpectrumSimulation(const std::string& simulationFile, const std::string& programFolder);
    ~CommandSpectrumSimulation() override;
    bool execute() override;

    // An absolute simulation file is used as given; a relative one is taken from the program folder.
    std::filesystem::path getSimulationFilepath() const;

  private:
    void doSolidSimulation();
    // Post-processing and result files; the first file that could not be written, if any.
    FileStatus finalizeSolidSimulation();

    std::string simulationFile_;
    std::string programFolder_;
    // Exists only while execute runs.
    std::unique_ptr<SolidSimulation> simulation_;
};
