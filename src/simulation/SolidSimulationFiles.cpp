// Reading and writing the parameter files of a run: one operation per file kind, each through a
// temporary file object bound to its target member, and the simulation file with the five files it
// names. Failures reach the debug log, and the reads return them for the user; a bad file never ends
// the program.
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <utility>

#include "DebugLog.h"
#include "Platform.h"
#include "geometry/MicroscopeParameters.h"
#include "models/ModelsParameters.h"
#include "options/OutputFile.h"
#include "options/SimulationParametersOptions.h"
#include "results/SpecimenParameters.h"
#include "simulation/SolidSimulation.h"

namespace {

// The version every parameter file of this program is read and written with.
const Version kFileVersion(1, 7, 1);

// The file as the user's message names it: as the simulation file names it when it does, else its
// name, or the whole path when that has none or holds letters the program cannot use.
std::string nameForUser(const std::string& path, const std::string& shownName = std::string()) {
    // The letters at fault may be those of any folder on the way.
    if (platform::holdsUnusableLetters(path)) return path;
    if (!shownName.empty()) return shownName;
    const std::string name = platform::fileNameOfName(path);
    return name.empty() ? path : name;
}

FileStatus readFailure(const char* kind, const std::string& path, const std::string& reason,
                       const std::string& shownName = std::string()) {
    return FileStatus::failure(std::string("cannot read the ") + kind + " file " +
                               nameForUser(path, shownName) + ": " + reason);
}

// Options::read, with anything the reader lets through caught: the file then counts as not read.
FileStatus readFile(Options& file, const std::string& path, const char* kind, const std::string& shownName) {
    try {
        file.read(platform::pathFromName(path));
    } catch (const std::exception& error) {
        LOG_ERROR("SolidSimulation::readFile")
            << "Cannot read " << platform::pathFromName(path) << ": " << error.what();
        return readFailure(kind, path, error.what(), shownName);
    }
    if (file.isFileOk()) return FileStatus::success();
    if (file.holdsNoSettings())
        return readFailure(kind, path, std::string("it holds no ") + kind + " settings", shownName);
    return readFailure(kind, path, file.getFailureReason(), shownName);
}

// The extensions of the files that a simulation file names, with their kinds.
const std::pair<const char*, const char*> kSetFiles[] = {
    {".sam", "specimen"},         {".mdl", "physical-model"},
    {".mic", "microscope"},       {".par", "simulation-parameter"},
    {".rp", "results-selection"}, {".mpp", "map"},
};

std::string asciiLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// What an exception says to the user.
std::string causeOf(const std::exception& error) {
    return dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? "not enough memory" : error.what();
}

// A file that its writer gives up on is a failed file, whatever the cause (an exception, no memory
// left; settings refused before any output file was opened): it is reported as such, so that the
// user is told and a group it belongs to replaces nothing.
bool writeFile(Options& file, const std::string& path) {
    OutputFailureRecorder failures;
    try {
        file.write(platform::pathFromName(path));
    } catch (const std::exception& error) {
        LOG_ERROR("SolidSimulation::writeFile")
            << "Cannot write " << platform::pathFromName(path) << ": " << error.what();
        noteOutputFileFailure(path, causeOf(error));
        return false;
    } catch (...) {
        noteOutputFileFailure(path, "an unexpected error");
        return false;
    }
    if (file.isFileOk()) return true;
    if (!failures.hasFailure()) noteOutputFileFailure(path, "its settings could not be written");
    return false;
}

}  // namespace

FileStatus SolidSimulation::readSpecimenParameters(const std::string& path, const std::string& shownName) {
    specimen.clearRegions();
    SpecimenParameters file(kFileVersion);
    file.setSpecimen(&specimen);
    FileStatus status = readFile(file, path, "specimen", shownName);
    if (!status.ok()) LOG_ERROR("SolidSimulation::readSpecimenParameters") << "Can't load sample file";
    return status;
}

FileStatus SolidSimulation::readModelsParameters(const std::string& path, const std::string& shownName) {
    ModelsParameters file(kFileVersion);
    file.setPhysicalModel(&physicalModel);
    FileStatus status = readFile(file, path, "physical-model", shownName);
    if (!status.ok()) LOG_ERROR("SolidSimulation::readModelsParameters") << "Can't load physical model file";
    return status;
}

FileStatus SolidSimulation::readMicroscopeParameters(const std::string& path, const std::string& shownName) {
    MicroscopeParameters file(kFileVersion);
    file.setMicroscope(&microscope);
    FileStatus status = readFile(file, path, "microscope", shownName);
    if (!status.ok()) LOG_ERROR("SolidSimulation::readMicroscopeParameters") << "Can't load microscope file";
    return status;
}

FileStatus SolidSimulation::readSimulationParametersOptions(const std::string& path,
                                                            const std::string& shownName) {
    SimulationParametersOptions file(kFileVersion);
    file.setSimulationParameters(&simulationParameters);
    FileStatus status = readFile(file, path, "simulation-parameter", shownName);
    if (!status.ok())
        LOG_ERROR("SolidSimulation::readSimulationParametersOptions")
            << "Can't load simulation parameters file";
    return status;
}

FileStatus SolidSimulation::readResultsParameters(const std::string& path, const std::string& shownName) {
    // A missing or old results file switches every computation on: the temporary starts with all four.
    ResultsParameters file(kFileVersion);
    FileStatus status = readFile(file, path, "results-selection", shownName);
    resultsParameters.copyComputeFlags(file);
    // Without a file every result is selected, as with one of the old format; a folder, a device, a
    // file cut short or a file of another kind selects nothing the user meant.
    if (!status.ok() && !Options::fileExists(path)) return FileStatus::success();
    return status;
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

FileStatus SolidSimulation::readSimulationFile(const std::string& path, const std::string& shownName) {
    // Such a name leads nowhere: it is not "no such file".
    if (platform::holdsUnusableLetters(path)) return readFailure("simulation", path, kUnusableNameCause);
    if (!Options::fileExists(path)) {
        LOG_ERROR("SolidSimulation::readSimulationFile")
            << "Simulation file does not exist: " << platform::pathFromName(path);
        return readFailure("simulation", path, "no such file", shownName);
    }
    // The names of a file that cannot be read keep their earlier values; the five reads go on, and
    // the first failure is the one reported.
    FileStatus first = readFile(simulationOptions, path, "simulation", shownName);
    const auto keep = [&first](FileStatus status) {
        if (first.ok() && !status.ok()) first = std::move(status);
    };
    // A file naming itself would be read as a file of another kind; the user is told which line.
    const auto namesItself = [&path](const std::string& other) {
        std::error_code error;
        return std::filesystem::equivalent(platform::pathFromName(path), platform::pathFromName(other),
                                           error);
    };
    const auto itself = [&path, &shownName](const char* kind, const char* key) {
        return readFailure("simulation", path,
                           std::string("it names itself as its ") + kind + " file (" + key + "=)", shownName);
    };
    // An empty name resolves to the folder itself; the user is told which line is missing instead.
    using Reader = FileStatus (SolidSimulation::*)(const std::string&, const std::string&);
    const auto read = [&](const std::string& name, const std::string& filePath, const char* key,
                          const char* kind, Reader reader) {
        if (name.empty()) {
            (this->*reader)(filePath, name);
            keep(readFailure("simulation", path, std::string("it names no ") + kind + " file (" + key + "=)",
                             shownName));
        } else if (namesItself(filePath)) {
            keep(itself(kind, key));
        } else {
            keep((this->*reader)(filePath, name));
        }
    };
    const SimulationOptions& names = simulationOptions;
    read(names.getSpecimenFilename(), names.getSpecimenFilepath(), "specimen", "specimen",
         &SolidSimulation::readSpecimenParameters);
    read(names.getModelFilename(), names.getModelFilepath(), "model", "physical-model",
         &SolidSimulation::readModelsParameters);
    read(names.getMicroscopeFilename(), names.getMicroscopeFilepath(), "microscope", "microscope",
         &SolidSimulation::readMicroscopeParameters);
    read(names.getParametersFilename(), names.getParametersFilepath(), "parameters", "simulation-parameter",
         &SolidSimulation::readSimulationParametersOptions);
    if (names.getResultsFilename().empty()) {
        // No results line (a file older than 1.4.0, or of the old format): every result is selected,
        // as when the file named is missing.
        resultsParameters.copyComputeFlags(ResultsParameters(kFileVersion));
    } else if (namesItself(names.getResultsFilepath())) {
        keep(itself("results-selection", "results"));
    } else {
        keep(readResultsParameters(names.getResultsFilepath(), names.getResultsFilename()));
    }
    // The map file is never read, and a missing one is no fault; but a name of a folder or device
    // there is as wrong as anywhere else in the file.
    if (!names.getMapFilename().empty()) {
        const std::string mapPath = names.getMapFilepath();
        const std::string notAFile = Options::whyNotARegularFile(mapPath);
        if (!notAFile.empty()) keep(readFailure("map", mapPath, notAFile, names.getMapFilename()));
    }
    return first;
}

FileStatus SolidSimulation::writeSimulationFile(const std::string& path) {
    // Whatever is thrown (no memory left), the set's group has removed its temporaries on the way
    // out, and nothing was replaced.
    try {
        return writeSimulationSet(path);
    } catch (const std::exception& error) {
        LOG_ERROR("SolidSimulation::writeSimulationFile") << "Simulation set not written: " << error.what();
        return FileStatus::failure("cannot write the simulation set " + path + ": " + causeOf(error));
    }
}

FileStatus SolidSimulation::writeSimulationSet(const std::string& path) {
    // Half a set, or a whole one that Read Simulation would refuse, would leave the earlier files of
    // these names beside new ones, and the next read would take that mix without a word.
    const SetupProblem problem = findSetProblem();
    if (!problem.cause.empty()) {
        LOG_ERROR("SolidSimulation::writeSimulationFile") << "Simulation set not written: " << problem.cause;
        // Named by kind: the files of the last set read are not the ones this write would make.
        return FileStatus::failure("cannot write the simulation file " + nameForUser(path) + ": " +
                                   describeSetupProblem(problem, SimulationOptions(kFileVersion)));
    }
    const std::filesystem::path file = platform::pathFromName(path);
    const std::filesystem::path folder = file.parent_path();
    const std::string stem = platform::nameFromPath(file.stem());
    // The simulation file names the others by its own stem: one of their extensions would make it
    // one of its own files (on Windows in any case).
    const std::string extension = asciiLowerCase(platform::nameFromPath(file.extension()));
    for (const auto& [named, kind] : kSetFiles) {
        if (extension != named) continue;
        LOG_ERROR("SolidSimulation::writeSimulationFile") << "Simulation set not written: named " << named;
        return FileStatus::failure("cannot write the simulation file " + nameForUser(path) +
                                   ": its name is that of the set's own " + kind +
                                   " file: give it another extension, such as .sim");
    }
    SimulationOptions options(kFileVersion);
    options.setSpecimenFilename(stem + ".sam");
    options.setModelFilename(stem + ".mdl");
    options.setMicroscopeFilename(stem + ".mic");
    options.setParametersFilename(stem + ".par");
    options.setMapFilename(stem + ".mpp");
    options.setResultsFilename(stem + ".rp");
    // A name that would read back as another ("a=b.sam" as "a") is the set's name: the user is told
    // so before anything is written.
    const SimulationOptions::UnwritableName unwritable = options.findUnwritableName();
    if (!unwritable.cause.empty()) {
        LOG_ERROR("SolidSimulation::writeSimulationFile")
            << "Simulation set not written: " << unwritable.key << "=" << unwritable.name;
        return FileStatus::failure("cannot write the simulation file " + nameForUser(path) +
                                   ": the set's files take its name (" + unwritable.key + "=" +
                                   unwritable.name + "), and " + unwritable.cause);
    }
    OutputFailureRecorder failures;
    // A file that fails after others were written would otherwise leave those beside the rest of an
    // earlier set of the name. The simulation file is written first: the group places it last.
    OutputFileGroup set(path, "simulation set");
    if (!writeFile(options, path)) {
        LOG_ERROR("SolidSimulation::writeSimulationFile") << "Can't write simulation options file";
        return failures.status("file");
    }
    const auto beside = [&folder](const std::string& name) {
        return platform::nameFromPath(folder / platform::pathFromName(name));
    };
    writeSpecimenParameters(beside(options.getSpecimenFilename()));
    writeModelsParameters(beside(options.getModelFilename()));
    writeMicroscopeParameters(beside(options.getMicroscopeFilename()));
    writeSimulationParametersOptions(beside(options.getParametersFilename()));
    writeResultsParameters(beside(options.getResultsFilename()));
    if (!set.commit() || set.leftAside().empty()) return failures.status("file");
    std::string note = "The set " + path + " is written, but an earlier file could not be removed: ";
    for (std::size_t i = 0; i < set.leftAside().size(); ++i)
        note += (i == 0 ? "" : ", ") + set.leftAside()[i];
    return FileStatus::successWithNote(note + " (remove it when you no longer need it)");
}
