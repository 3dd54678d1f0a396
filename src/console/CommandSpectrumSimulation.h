#pragma once
// Runs one simulation file on the engine and writes its result files.
#include <filesystem>
#include <string>

#include "console/Command.h"

class CommandSpectrumSimulation : public Command {
  public:
    CommandSpectrumSimulation(const std::string& simulationFile, const std::string& programFolder);
    bool execute() override;

  private:
    std::string simulationFile_;
    std::string programFolder_;
};
