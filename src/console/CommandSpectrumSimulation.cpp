#include "console/CommandSpectrumSimulation.h"

#include <iostream>

#include "DebugLog.h"

CommandSpectrumSimulation::CommandSpectrumSimulation(const std::string& simulationFile,
                                                     const std::string& programFolder)
    : simulationFile_(simulationFile), programFolder_(programFolder) {}

bool CommandSpectrumSimulation::execute() {
    LOG_INFO("CommandSpectrumSimulation::execute") << "Execute CommandSpectrumSimulation.";
    LOG_INFO("CommandSpectrumSimulation::execute") << "Simulation input file is: " << simulationFile_;
    LOG_INFO("CommandSpectrumSimulation::execute") << "Program path is: " << programFolder_;
    // The engine's simulation driver is not part of this build yet.
    LOG_ERROR("CommandSpectrumSimulation::execute") << "The simulation command is not available yet.";
    std::cerr << "quillon_console: the simulation command is not available yet\n";
    return false;
}
