// Reading and writing the parameter files of a run: one operation per file kind, each through a
// temporary file object bound to its target member, and the simulation file with the five files it
// names. Failures reach the debug log only; a bad file never ends the program.
#include <exception>
#include <filesystem>

#include "DebugLog.h"
#include "geometry/MicroscopeParameters.h"
#include "models/ModelsParameters.h"
#include "options/SimulationParametersOptions.h"
#include "results/SpecimenParameters.h"
#include "simulation/SolidSimulation.h"

namespace {

// The version every parameter file of this program is read and written with.
const Version kFileVersion(1, 7, 1);

// Options::read, with anything the reader lets through caught: the file then counts as not read.
bool readFile(Options& file, const std::string& path) {
    try {
        file.read(path);
    } catch (const std::exception& error) {
        LOG_ERROR("SolidSimulation::readFile")
            << "Cannot read " << std::filesystem::path(path) << ": " << error.what();
        return false;
    }
    return file.isFileOk();
}

bool writeFile(Options& file, const std::string& path) {
    try {
        file.write(path);
    } catch (const std::exception& error) {
        LOG_ERROR("SolidSimulation::writeFile")
            << "Cannot write " << std::filesystem::path(path) << ": " << error.what();
        return false;
    }
    return file.isFileOk();
}

}  // namespace

void SolidSimulation::readSpecimenParameters(const std::string& path) {
    specimen.clearRegions();
    SpecimenParameters file(kFileVersion);
    file.setSpecimen(&specimen);
    if (!readFile(file, path))
        LOG_ERROR("SolidSimulation::readSpecimenParameters") << "Can't load sample file";
}

void SolidSimulation::readModelsParameters(const std::string& path) {
    ModelsParameters file(kFileVersion);
    file.setPhysicalModel(&physicalModel);
    if (!readFile(file, path))
        LOG_ERROR("SolidSimulation::readModelsParameters") << "Can't load physical model file";
}

void SolidSimulation::readMicroscopeParameters(const std::string& path) {
    MicroscopeParameters file(kFileVersion);
    file.setMicroscope(&microscope);
    if (!readFile(file, path))
        LOG_ERROR("SolidSimulation::readMicroscopeParameters") << "Can't load microscope file";
}

void SolidSimulation::readSimulationParametersOptions(const std::string& path) {
    SimulationParametersOptions file(kFileVersion);
    file.setSimulationParameters(&simulationParameters);
    if (!readFile(file, path))
        LOG_ERROR("SolidSimulation::readSimulationParametersOptions")
            << "Can't load simulation parameters file";
}

void SolidSimulation::readResultsParameters(const std::string& path) {
    // A missing or old results file switches every computation on: the temporary starts with all four.
    ResultsParameters file(kFileVersion);
    readFile(file, path);
    resultsParameters.copyComputeFlags(file);
}

void SolidSimulation::writeSpecimenParameters(const std::string& path) {
    SpecimenParameters file(kFileVersion);
    file.setSpecimen(&specimen);
    if (!writeFile(file, path))
        LOG_ERROR("SolidSimulation::writeSpecimenParameters") << "Can't write sample file";
}

void SolidSimulation::writeModelsParameters(const std::string& path) {
    ModelsParameters file(kFileVersion);
    file.setPhysicalModel(&physicalModel);
    if (!writeFile(file, path))
        LOG_ERROR("SolidSimulation::writeModelsParameters") << "Can't write physical model file";
}

void SolidSimulation::writeMicroscopeParameters(const std::string& path) {
    MicroscopeParameters file(kFileVersion);
    file.setMicroscope(&microscope);
    if (!writeFile(file, path))
        LOG_ERROR("SolidSimulation::writeMicroscopeParameters") << "Can't write microscope file";
}

void SolidSimulation::writeSimulationParametersOptions(const std::string& path) {
    SimulationParametersOptions file(kFileVersion);
    file.setSimulationParameters(&simulationParameters);
    if (!writeFile(file, path))
        LOG_ERROR("SolidSimulation::writeSimulationParametersOptions")
            << "Can't write simulation parameters file";
}

void SolidSimulation::writeResultsParameters(const std::string& path) {
    if (!writeFile(resultsParameters, path))
        LOG_ERROR("SolidSimulation::writeResultsParameters") << "Can't write results parameters file";
}

void SolidSimulation::readSimulationFile(const std::string& path) {
    if (!Options::fileExists(path)) {
        LOG_ERROR("SolidSimulation::readSimulationFile")
            << "Simulation file does not exist: " << std::filesystem::path(path);
        return;
    }
    // The names of a file that cannot be read keep their earlier values; the five reads go on.
    readFile(simulationOptions, path);
    readSpecimenParameters(simulationOptions.getSpecimenFilepath());
    readModelsParameters(simulationOptions.getModelFilepath());
    readMicroscopeParameters(simulationOptions.getMicroscopeFilepath());
    readSimulationParametersOptions(simulationOptions.getParametersFilepath());
    readResultsParameters(simulationOptions.getResultsFilepath());
}

void SolidSimulation::writeSimulationFile(const std::string& path) {
    const std::filesystem::path file(path);
    const std::filesystem::path folder = file.parent_path();
    const std::string stem = file.stem().string();
    SimulationOptions options(kFileVersion);
    options.setSpecimenFilename(stem + ".sam");
    options.setModelFilename(stem + ".mdl");
    options.setMicroscopeFilename(stem + ".mic");
    options.setParametersFilename(stem + ".par");
    options.setMapFilename(stem + ".mpp");
    options.setResultsFilename(stem + ".rp");
    if (!writeFile(options, path)) {
        LOG_ERROR("SolidSimulation::writeSimulationFile") << "Can't write simulation options file";
        return;
    }
    writeSpecimenParameters((folder / options.getSpecimenFilename()).string());
    writeModelsParameters((folder / options.getModelFilename()).string());
    writeMicroscopeParameters((folder / options.getMicroscopeFilename()).string());
    writeSimulationParametersOptions((folder / options.getParametersFilename()).string());
    writeResultsParameters((folder / options.getResultsFilename()).string());
}
