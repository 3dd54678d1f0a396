#include "console/CommandSpectrumSimulation.h"

#include <iostream>
#include <system_error>

#include "DebugLog.h"
#include "console/ProgressDisplay.h"
#include "options/Options.h"
#include "simulation/SolidSimulation.h"

namespace {
bool fail(const std::string& message) {
    LOG_ERROR("CommandSpectrumSimulation::execute") << message;
    std::cerr << "quillon_console: " << message << '\n';
    return false;
}
}  // namespace

CommandSpectrumSimulation::CommandSpectrumSimulation(const std::string& simulationFile,
                                                     const std::string& programFolder)
    : simulationFile_(simulationFile), programFolder_(programFolder) {}

CommandSpectrumSimulation::~CommandSpectrumSimulation() = default;

bool CommandSpectrumSimulation::execute() {
    LOG_INFO("CommandSpectrumSimulation::execute") << "Execute CommandSpectrumSimulation.";
    LOG_INFO("CommandSpectrumSimulation::execute") << "Simulation input file is: " << simulationFile_;
    LOG_INFO("CommandSpectrumSimulation::execute") << "Program path is: " << programFolder_;

    const std::filesystem::path path = getSimulationFilepath();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        LOG_ERROR("CommandSpectrumSimulation::execute") << "Simulation filepath does not exist.";
        std::cerr << "quillon_console: simulation file not found: " << path.string() << '\n';
        return false;
    }

    simulation_ = std::make_unique<SolidSimulation>();
    simulation_->readSimulationFile(path.string());
    bool done = checkParameterFiles();
    if (done && !simulation_->setupSimulation())
        done = fail("the run could not be set up (see quillon_console_debuglog.txt)");
    if (done) {
        doSolidSimulation();
        finalizeSolidSimulation();
    }
    simulation_.reset();
    return done;
}

std::filesystem::path CommandSpectrumSimulation::getSimulationFilepath() const {
    std::filesystem::path path(simulationFile_);
    if (path.is_relative()) path = std::filesystem::path(programFolder_) / path;
    std::error_code error;
    std::filesystem::path resolved;
    if (std::filesystem::exists(path, error)) resolved = std::filesystem::canonical(path, error);
    if (resolved.empty()) resolved = std::filesystem::absolute(path, error);
    if (resolved.empty()) resolved = path;
    resolved.make_preferred();
    LOG_INFO("CommandSpectrumSimulation::getSimulationFilepath") << resolved;
    return resolved;
}

// The engine reads on with its defaults where a named file is missing; a user who named the file
// expects the run to stop instead of running on settings they never gave. The results selection is
// left out: without it every result is selected.
bool CommandSpectrumSimulation::checkParameterFiles() const {
    const SimulationOptions& options = simulation_->simulationOptions;
    const struct {
        const char* what;
        std::string path;
    } files[] = {{"specimen", options.getSpecimenFilepath()},
                 {"physical-model", options.getModelFilepath()},
                 {"microscope", options.getMicroscopeFilepath()},
                 {"simulation-parameter", options.getParametersFilepath()}};
    for (const auto& file : files)
        if (!Options::fileExists(file.path))
            return fail(std::string("cannot read the ") + file.what + " file: " + file.path);
    return true;
}

void CommandSpectrumSimulation::doSolidSimulation() {
    LOG_INFO("CommandSpectrumSimulation::doSolidSimulation") << "Start doSolidSimulation.";
    ProgressDisplay progress(simulation_->simulationParameters.numberElectrons, std::cout);
    bool completed = false;
    do {
        completed = simulation_->simulateElectron();
        progress.advance();
    } while (!completed);
    LOG_INFO("CommandSpectrumSimulation::doSolidSimulation") << "Finish doSolidSimulation.";
}

void CommandSpectrumSimulation::finalizeSolidSimulation() {
    LOG_INFO("CommandSpectrumSimulation::finalizeSolidSimulation") << "finalizeSolidSimulation";
    simulation_->normalizeResults();
    simulation_->computeVoxelRanges();
    simulation_->computeXrayResults();
    simulation_->writeResults();
}
