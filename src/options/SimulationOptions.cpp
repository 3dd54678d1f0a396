#include "options/SimulationOptions.h"

#include <cstdio>
#include <fstream>

#include "DebugLog.h"
#include "Platform.h"
#include "options/OldFormatText.h"
#include "options/OptionsHelpers.h"
#include "options/ParameterFileFormat.h"

namespace {

const char* const kSpecimenKey = "specimen";
const char* const kModelKey = "model";
const char* const kMicroscopeKey = "microscope";
const char* const kParametersKey = "parameters";
const char* const kMapKey = "map";
const char* const kResultsKey = "results";

// The old reader kept each name in a buffer of the platform's path length.
const std::size_t kOldNameLength = FILENAME_MAX - 1;

// One old-format scan "<key>=%s\n": the name, or false (and an empty name) when the scan does not
// match. A name longer than the buffer stops there; the next scan then fails on its remainder.
bool scanOldName(OldFormatReader& reader, const char* key, std::string& name) {
    name.clear();
    const std::string literal = std::string(key) + keyValueSeparator;
    if (!reader.matchText(literal.c_str())) return false;
    if (!reader.readWord(name, kOldNameLength)) return false;
    reader.skipSpace();
    return true;
}

}  // namespace

SimulationOptions::SimulationOptions(const Version& version) : Options(version) {}

std::string SimulationOptions::resolve(const std::string& name) const {
    return platform::nameFromPath(folder_ / platform::pathFromName(name));
}

void SimulationOptions::readWithFileVersion(const std::filesystem::path& path) {
    std::ifstream file;
    if (!openForReading(file, path)) return;
    // Text values never fail to convert, so the names are set as their lines come; only a line beyond
    // the bound, or a file of no name, fails the read.
    const bool complete =
        readSettingLines(file, "SimulationOptions::readWithFileVersion",
                         {kSpecimenKey, kModelKey, kMicroscopeKey, kParametersKey, kMapKey, kResultsKey},
                         [this](const std::string& line) {
                             if (hasKey(line, kSpecimenKey))
                                 specimenFilename_ = readValue<std::string>(line, kSpecimenKey);
                             if (hasKey(line, kModelKey))
                                 modelFilename_ = readValue<std::string>(line, kModelKey);
                             if (hasKey(line, kMicroscopeKey))
                                 microscopeFilename_ = readValue<std::string>(line, kMicroscopeKey);
                             if (hasKey(line, kParametersKey))
                                 parametersFilename_ = readValue<std::string>(line, kParametersKey);
                             if (hasKey(line, kMapKey)) mapFilename_ = readValue<std::string>(line, kMapKey);
                             if (hasKey(line, kResultsKey))
                                 resultsFilename_ = readValue<std::string>(line, kResultsKey);
                         });
    file.close();
    fileOk_ = complete;
}

void SimulationOptions::readBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = false;
    OldFormatReader reader;
    if (!reader.open(path)) {
        LOG_ERROR("SimulationOptions::readBeforeFileVersion") << "Cannot open file for reading: " << path;
        return;
    }
    bool allFound = true;
    allFound &= scanOldName(reader, kSpecimenKey, specimenFilename_);
    allFound &= scanOldName(reader, kModelKey, modelFilename_);
    allFound &= scanOldName(reader, kMicroscopeKey, microscopeFilename_);
    allFound &= scanOldName(reader, kParametersKey, parametersFilename_);
    allFound &= scanOldName(reader, kMapKey, mapFilename_);
    if (!allFound) {
        LOG_ERROR("SimulationOptions::readBeforeFileVersion")
            << "Not every file name was found in the simulation file: " << path;
        return;
    }
    fileOk_ = true;
}

void SimulationOptions::writeWithFileVersion(const std::filesystem::path& path) {
    fileOk_ = false;
    OutputFile file;
    if (!openForWriting(file, path)) return;
    writeFileVersion(file);
    writeValue(file, kSpecimenKey, specimenFilename_);
    writeValue(file, kModelKey, modelFilename_);
    writeValue(file, kMicroscopeKey, microscopeFilename_);
    writeValue(file, kParametersKey, parametersFilename_);
    writeValue(file, kMapKey, mapFilename_);
    if (version_ >= fileVersion_1_4_0) writeValue(file, kResultsKey, resultsFilename_);
    fileOk_ = finishWriting(file, path);
}

void SimulationOptions::writeBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = false;
    OutputFile file;
    if (!openForWriting(file, path)) return;
    file << formatOldText("%s=%s\n", kSpecimenKey, specimenFilename_.c_str());
    file << formatOldText("%s=%s\n", kModelKey, modelFilename_.c_str());
    file << formatOldText("%s=%s\n", kMicroscopeKey, microscopeFilename_.c_str());
    file << formatOldText("%s=%s\n", kParametersKey, parametersFilename_.c_str());
    file << formatOldText("%s=%s\n", kMapKey, mapFilename_.c_str());
    fileOk_ = finishWriting(file, path);
}
