#include "options/SimulationOptions.h"

#include <cstdio>
#include <fstream>
#include <utility>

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
    name = platform::nameFromFileText(name);
    return true;
}

// A name as a line of the current format holds it (UTF-8 text, or an earlier ANSI code page's; one
// that begins with a blank behind a "./" of its own).
std::string nameValue(const std::string& line, const char* key) {
    return nameFromValueText(platform::nameFromFileText(readValue<std::string>(line, key)));
}

// A name as the set's files hold it, in either format: UTF-8 text.
void writeName(std::ostream& file, const char* key, const std::string& name) {
    writeValue(file, key, platform::fileTextFromName(nameAsValueText(name)));
}

void writeOldName(std::ostream& file, const char* key, const std::string& name) {
    file << formatOldText("%s=%s\n", key, platform::fileTextFromName(name).c_str());
}

}  // namespace

SimulationOptions::SimulationOptions(const Version& version) : Options(version) {}

SimulationOptions::UnwritableName SimulationOptions::findUnwritableName() const {
    const bool oldFormat = version_ <= fileVersion_1_1_1;
    const std::pair<const char*, const std::string*> names[] = {
        {kSpecimenKey, &specimenFilename_},
        {kModelKey, &modelFilename_},
        {kMicroscopeKey, &microscopeFilename_},
        {kParametersKey, &parametersFilename_},
        {kMapKey, &mapFilename_},
        {kResultsKey, &resultsFilename_},
    };
    for (const auto& [key, name] : names) {
        // The old format holds no results name, and a file before 1.4.0 none either.
        if (key == kResultsKey && version_ < fileVersion_1_4_0) break;
        std::string cause;
        if (const char* unwritable = whyNotWritableAsValue(*name)) {
            cause = unwritable;
        } else if (oldFormat) {
            const std::string text = platform::fileTextFromName(*name);
            // A scan of an empty name would take the next line's text for it.
            if (text.empty()) {
                cause = "the old format reads no empty name";
            } else if (holdsScanSpace(text)) {
                cause = kOldFormatBlankCause;
            } else if (text.size() > kOldNameLength) {
                cause = "the old format reads a name of at most " + std::to_string(kOldNameLength) + " bytes";
            }
        }
        if (!cause.empty()) return {key, *name, cause};
    }
    return {};
}

bool SimulationOptions::refusesUnwritableName(const std::filesystem::path& path, const char* where) const {
    const UnwritableName unwritable = findUnwritableName();
    return Options::refusesUnwritableName(path, unwritable.key, unwritable.name, unwritable.cause, where);
}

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
                                 specimenFilename_ = nameValue(line, kSpecimenKey);
                             if (hasKey(line, kModelKey)) modelFilename_ = nameValue(line, kModelKey);
                             if (hasKey(line, kMicroscopeKey))
                                 microscopeFilename_ = nameValue(line, kMicroscopeKey);
                             if (hasKey(line, kParametersKey))
                                 parametersFilename_ = nameValue(line, kParametersKey);
                             if (hasKey(line, kMapKey)) mapFilename_ = nameValue(line, kMapKey);
                             if (hasKey(line, kResultsKey)) resultsFilename_ = nameValue(line, kResultsKey);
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
    if (refusesUnwritableName(path, "SimulationOptions::writeWithFileVersion")) return;
    OutputFile file;
    if (!openForWriting(file, path)) return;
    writeFileVersion(file);
    writeName(file, kSpecimenKey, specimenFilename_);
    writeName(file, kModelKey, modelFilename_);
    writeName(file, kMicroscopeKey, microscopeFilename_);
    writeName(file, kParametersKey, parametersFilename_);
    writeName(file, kMapKey, mapFilename_);
    if (version_ >= fileVersion_1_4_0) writeName(file, kResultsKey, resultsFilename_);
    fileOk_ = finishWriting(file, path);
}

void SimulationOptions::writeBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = false;
    if (refusesUnwritableName(path, "SimulationOptions::writeBeforeFileVersion")) return;
    OutputFile file;
    if (!openForWriting(file, path)) return;
    writeOldName(file, kSpecimenKey, specimenFilename_);
    writeOldName(file, kModelKey, modelFilename_);
    writeOldName(file, kMicroscopeKey, microscopeFilename_);
    writeOldName(file, kParametersKey, parametersFilename_);
    writeOldName(file, kMapKey, mapFilename_);
    fileOk_ = finishWriting(file, path);
}
