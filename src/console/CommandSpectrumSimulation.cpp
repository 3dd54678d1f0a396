#include "console/CommandSpectrumSimulation.h"

#include <iostream>
#include <system_error>

#include "DebugLog.h"
#include "Platform.h"
#include "TextFormat.h"
#include "console/ProgressDisplay.h"
#include "options/Options.h"
#include "options/OutputFile.h"
#include "options/RunLock.h"
#include "simulation/SolidSimulation.h"

namespace {
bool fail(const std::string& message) {
    LOG_ERROR("fail") << message;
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
    // A name that the system cannot look into (a folder on the way that the user may not search, a
    // loop of links) is there for all the user knows: its reader tells the cause.
    if (!Options::fileExists(platform::nameFromPath(path))) {
        LOG_ERROR("CommandSpectrumSimulation::execute") << "Simulation filepath does not exist.";
        std::cerr << "quillon_console: simulation file not found: "
                  << escapeControlBytes(platform::nameFromPath(path)) << '\n';
        return false;
    }

    // A file named by the user that cannot be read ends the command: running on the defaults of
    // what failed would give results of a simulation nobody asked for.
    simulation_ = std::make_unique<SolidSimulation>();
    // Named as given: when a folder on the way is what refuses, its name alone would point at a file
    // that is fine.
    const FileStatus read = simulation_->readSimulationFile(platform::nameFromPath(path), simulationFile_);
    bool done = read.ok() || fail(read.message());
    if (done && !simulation_->setupSimulation())
        done = fail("the run could not be set up: " + simulation_->describeSetupFailure());
    // Held until the result files are written, so that no other run mixes its files into them.
    RunLock lock;
    if (done) {
        const FileStatus locked = lock.acquire(simulation_->simulationParameters.getBaseFilename());
        done = locked.ok() || fail(locked.message());
    }
    if (done) {
        doSolidSimulation();
        const FileStatus written = finalizeSolidSimulation();
        done = written.ok() || fail(written.message());
    }
    simulation_.reset();
    return done;
}

std::filesystem::path CommandSpectrumSimulation::getSimulationFilepath() const {
    std::filesystem::path path = platform::pathFromName(simulationFile_);
    if (path.is_relative()) path = platform::pathFromName(programFolder_) / path;
    std::error_code error;
    std::filesystem::path resolved;
    if (std::filesystem::exists(path, error)) resolved = std::filesystem::canonical(path, error);
    if (resolved.empty()) resolved = std::filesystem::absolute(path, error);
    if (resolved.empty()) resolved = path;
    resolved.make_preferred();
    LOG_INFO("CommandSpectrumSimulation::getSimulationFilepath") << resolved;
    return resolved;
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

FileStatus CommandSpectrumSimulation::finalizeSolidSimulation() {
    LOG_INFO("CommandSpectrumSimulation::finalizeSolidSimulation") << "finalizeSolidSimulation";
    simulation_->normalizeResults();
    simulation_->computeVoxelRanges();
    // The result files are written even after a failed spectrum file; the first failure is told, with
    // the other files that failed: one recorder sees every file of the run.
    OutputFailureRecorder failures;
    simulation_->computeXrayResults();
    simulation_->writeResults();
    return failures.status();
}
