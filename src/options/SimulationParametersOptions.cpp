/*
 * Reads and writes the simulation-parameter file between disk and the SimulationParameters that
 * parameters_ points to, in a keyed versioned format and in an old format. Both readers parse into
 * a fresh default object. They copy it into the target with copyParameters only when the shared
 * line reader reports success, so a failed read leaves the target's values as they were. Both
 * writers first check that the base name's text would be read back as the same name, then write a
 * header and the values. The versioned writer adds keys only from the file versions that have
 * them, and fileOk_ records the outcome.
 */
#include "options/SimulationParametersOptions.h"

#include <cmath>
#include <fstream>
#include <string>

#include "DebugLog.h"
#include "Platform.h"
#include "options/FileStatus.h"
#include "options/OldFormatText.h"
#include "options/OptionsHelpers.h"
#include "options/OutputFile.h"
#include "options/ParameterFileFormat.h"

namespace {

const char* const kBaseFileNameKey = "BaseFileName";
const char* const kElectronNbrKey = "ElectronNbr";
const char* const kBeamShotNoiseKey = "BeamShotNoise";
const char* const kPhotonNbrKey = "PhotonNbr";
const char* const kSimulatedNumberPhotonsKey = "SimulatedNumberPhotons";
const char* const kWindowNbrKey = "WindowNbr";
const char* const kFilmNbrXKey = "FilmNbrX";
const char* const kFilmNbrYKey = "FilmNbrY";
const char* const kFilmNbrZKey = "FilmNbrZ";
const char* const kEnergyChannelWidthKey = "EnergyChannelWidth";
const char* const kSpectraInterpolationKey = "SpectraInterpolation";
const char* const kElasticScalingKey = "ElasticCrossSectionScalingFactor";
const char* const kEnergyLossScalingKey = "EnergyLossScalingFactor";
const char* const kRandomNumberSeedKey = "RandomNumberSeed";
// Old files give a channel count instead of a width, and readOldLine derives the width from the
// maximum energy.
const char* const kSpectraChannelKey = "SpectraChannel";  // old format only

const char* const kReadWhere = "SimulationParametersOptions::readWithFileVersion";
const char* const kReadOldWhere = "SimulationParametersOptions::readOldFile";

// The checks of the values that later divide or size tables; `line` names the value in the record.
void checkCount(double value, const char* key, const char* where, const std::string& line,
                const ValueRange& range = SimulationParameters::kWindowAndLayerCountRange) {
    // Values are taken as double, so unsigned counts up to the uint32 maximum and negative ints
    // compare without wrapping. Example: FilmNbrX=0 is below the minimum of 1 and is rejected,
    // with a reason naming both bounds.
    if (!range.contains(value)) {
        const std::string reason =
            "is not from " + shortestNumberText(range.minimum) + " to " + shortestNumberText(range.maximum);
        rejectParameterValue(where, key, line, reason.c_str());
    }
}

void checkElectronNumber(std::uint32_t value, const char* where, const std::string& line) {
    checkCount(value, kElectronNbrKey, where, line, SimulationParameters::kElectronCountRange);
}

void checkPhotonNumber(std::uint32_t value, const char* where, const std::string& line) {
    checkCount(value, kPhotonNbrKey, where, line, SimulationParameters::kPhotonCountRange);
}

void checkInterpolation(std::int32_t value, const char* where, const std::string& line) {
    checkCount(value, kSpectraInterpolationKey, where, line,
               SimulationParameters::kSpectraInterpolationRange);
}

// The results are named by the base name and their suffixes: it must end in a name of its own, and
// lead through folders that the system makes under the names it then looks in.
void storeBaseFilename(SimulationParameters& p, const std::string& name, const char* where,
                       const std::string& line) {
    // The checks run on the stored form, after the extension is dropped, because that form names
    // the results. Example: "results/.." ends in a folder and is refused.
    p.storeBaseFilename(name);
    if (!SimulationParameters::endsInFileName(p.getBaseFilename()))
        rejectParameterValue(where, kBaseFileNameKey, line, "does not end in a file name (as results/run)");
    if (platform::leadsThroughUnmakeableFolder(p.getBaseFilename()))
        rejectParameterValue(where, kBaseFileNameKey, line,
                             (std::string("is refused: ") + kUnmakeableFolderCause).c_str());
}

// Why the writer of the format writes no such base name, which its reader would give back as another;
// empty when it does. The old format's reader takes a name as a word, up to its first blank, from a
// line of at most OldFormatReader::kLineLength characters.
std::string whyBaseNameNotWritable(const SimulationParameters& p, bool oldFormat) {
    const std::string text = p.getBaseFilenameText();
    // This check applies to both formats. The remaining ones apply only to the old format.
    if (const char* cause = whyNotWritableAsValue(text)) return cause;
    if (!oldFormat) return std::string();
    const std::string fileText = platform::fileTextFromName(text);
    // The old reader's readWord stops at the first blank, so a name containing one would come back
    // cut short.
    if (holdsScanSpace(fileText)) return kOldFormatBlankCause;
    // "BaseFileName=" takes 13 characters of the line, which leaves kLineLength - 13 for the
    // name's file text.
    if (std::string(kBaseFileNameKey).size() + 1 + fileText.size() > OldFormatReader::kLineLength)
        return "the old format reads lines of at most " + std::to_string(OldFormatReader::kLineLength) +
               " characters";
    return std::string();
}

// The integer keys that count windows or layers, with the field each one sets.
struct CountKey {
    const char* key;
    // A pointer to member lets the reader, the old reader and both writers set or read the same
    // four fields through one table. The table's order is the order the writers emit.
    std::int32_t SimulationParameters::*field;
};
const CountKey kCountKeys[] = {
    {kWindowNbrKey, &SimulationParameters::numberEnergyWindows},
    {kFilmNbrXKey, &SimulationParameters::numberLayersX},
    {kFilmNbrYKey, &SimulationParameters::numberLayersY},
    {kFilmNbrZKey, &SimulationParameters::numberLayersZ},
};

// A flag is set by any number but 0; a negative one is no setting at all.
bool readFlag(const std::string& line, const char* key) {
    // A value of 2 turns the flag on, and 0 turns it off.
    const int value = readValue<int>(line, key);
    if (value < 0) rejectParameterValue(kReadWhere, key, line, "is below 0");
    return value != 0;
}

void readLine(const std::string& line, SimulationParameters& p) {
    // Each key is tested independently of the others, so the order of lines in the file does not
    // decide which field a line sets.
    if (hasKey(line, kBaseFileNameKey)) {
        // The file text is turned into a name before the empty check and the stored-form checks.
        const std::string name = platform::nameFromFileText(readValue<std::string>(line, kBaseFileNameKey));
        // An empty name would put the results under the default name, beside the program.
        if (name.empty()) rejectParameterValue(kReadWhere, kBaseFileNameKey, line, "is empty");
        storeBaseFilename(p, name, kReadWhere, line);
    }
    if (hasKey(line, kElectronNbrKey)) {
        const auto value = readWholeNumber<unsigned>(kReadWhere, line, kElectronNbrKey,
                                                     SimulationParameters::kElectronCountRange);
        checkElectronNumber(value, kReadWhere, line);
        p.numberElectrons = value;
    }
    if (hasKey(line, kBeamShotNoiseKey)) p.setBeamShotNoise(readFlag(line, kBeamShotNoiseKey));
    if (hasKey(line, kPhotonNbrKey)) {
        const auto value = readWholeNumber<unsigned>(kReadWhere, line, kPhotonNbrKey,
                                                     SimulationParameters::kPhotonCountRange);
        checkPhotonNumber(value, kReadWhere, line);
        p.numberPhotons = value;
    }
    if (hasKey(line, kSimulatedNumberPhotonsKey)) {
        p.setSimulatedNumberPhotons(readFlag(line, kSimulatedNumberPhotonsKey));
    }
    for (const CountKey& count : kCountKeys) {
        if (!hasKey(line, count.key)) continue;
        const int value = readValue<int>(line, count.key);
        checkCount(value, count.key, kReadWhere, line);
        // The value goes into the fresh object, not into the caller's parameters.
        p.*count.field = value;
    }
    if (hasKey(line, kEnergyChannelWidthKey)) {
        const double width_eV = readValue<double>(line, kEnergyChannelWidthKey);
        if (!(width_eV > 0.0) || !std::isfinite(width_eV)) {
            rejectParameterValue(kReadWhere, kEnergyChannelWidthKey, line, "is not a number above 0");
        }
        // Recomputes the channel count from fresh's maximum energy, which this reader never sets,
        // so it stays at the 20 keV default. Example: a width of 10 eV gives 2000 channels.
        p.setEnergyChannelWidth_eV(width_eV);
    }
    if (hasKey(line, kSpectraInterpolationKey)) {
        const int value = readValue<int>(line, kSpectraInterpolationKey);
        checkInterpolation(value, kReadWhere, line);
        p.spectraInterpolationType = value;
    }
    if (hasKey(line, kElasticScalingKey)) {
        p.setElasticCrossSectionScalingFactor(readValueInRange(kReadWhere, line, kElasticScalingKey,
                                                               SimulationParameters::kScalingFactorRange));
    }
    if (hasKey(line, kEnergyLossScalingKey)) {
        p.setEnergyLossScalingFactor(readValueInRange(kReadWhere, line, kEnergyLossScalingKey,
                                                      SimulationParameters::kScalingFactorRange));
    }
    // Any int is taken; 0 stands for a seed from thread and clock.
    if (hasKey(line, kRandomNumberSeedKey)) p.setRandomNumberSeed(readValue<int>(line, kRandomNumberSeedKey));
}

// One line of the old format, already split at its "="; false when the key is not one of the nine
// or the value does not scan.
bool readOldLine(const std::string& key, OldFormatReader& value, const std::string& line,
                 SimulationParameters& p) {
    // Every old line must continue with "=" after its key, or it counts as not read.
    if (!value.matchText("=")) return false;
    if (key == kBaseFileNameKey) {
        std::string name;
        if (!value.readWord(name, OldFormatReader::kLineLength)) return false;
        storeBaseFilename(p, platform::nameFromFileText(name), kReadOldWhere, line);
        return true;
    }
    // Both counts are unsigned in the old format. One read serves both keys, and the key then
    // picks the check and the field.
    if (key == kElectronNbrKey || key == kPhotonNbrKey) {
        unsigned number = 0;
        if (!value.readUnsigned(number)) return false;
        if (key == kElectronNbrKey) {
            checkElectronNumber(number, kReadOldWhere, line);
            p.numberElectrons = number;
        } else {
            checkPhotonNumber(number, kReadOldWhere, line);
            p.numberPhotons = number;
        }
        return true;
    }
    // `number` is shared by the four count keys, SpectraChannel and SpectraInterpolation. Each
    // branch returns after handling its own key.
    int number = 0;
    for (const CountKey& count : kCountKeys) {
        if (key != count.key) continue;
        if (!value.readInt(number)) return false;
        checkCount(number, count.key, kReadOldWhere, line);
        p.*count.field = number;
        return true;
    }
    if (key == kSpectraChannelKey) {
        if (!value.readInt(number)) return false;
        if (number < 1) rejectParameterValue(kReadOldWhere, kSpectraChannelKey, line);
        // The count must be set before the width is derived. With the default 20 keV,
        // SpectraChannel=2048 gives 20000 / 2048 = 9.765625 eV.
        p.setNumberChannels(number);
        p.computeEnergyChannelWidth();
        return true;
    }
    if (key == kSpectraInterpolationKey) {
        if (!value.readInt(number)) return false;
        checkInterpolation(number, kReadOldWhere, line);
        p.spectraInterpolationType = number;
        return true;
    }
    // Any other key, including those that only the versioned format knows, is reported as not
    // read.
    return false;
}

}  // namespace

SimulationParametersOptions::SimulationParametersOptions(const Version& version) : Options(version) {}

// Parses into `fresh`, so a file that readSettingLines does not report as complete never reaches
// parameters_. The list passes the fourteen keys this format reads.
void SimulationParametersOptions::readWithFileVersion(const std::filesystem::path& path) {
    std::ifstream file;
    if (!openForReading(file, path)) return;
    SimulationParameters fresh;
    const bool complete = readSettingLines(
        file, kReadWhere,
        {kBaseFileNameKey, kElectronNbrKey, kBeamShotNoiseKey, kPhotonNbrKey, kSimulatedNumberPhotonsKey,
         kWindowNbrKey, kFilmNbrXKey, kFilmNbrYKey, kFilmNbrZKey, kEnergyChannelWidthKey,
         kSpectraInterpolationKey, kElasticScalingKey, kEnergyLossScalingKey, kRandomNumberSeedKey},
        [&fresh](const std::string& line) { readLine(line, fresh); });
    file.close();
    if (!complete) return;
    // The target is checked only after parsing, so the file is still read when there is no target.
    if (parameters_ == nullptr) {
        LOG_ERROR(kReadWhere) << "No simulation parameters to read into: " << path;
        return;
    }
    // copyParameters also rebuilds the options file name and makes the base name's folders.
    parameters_->copyParameters(fresh);
    fileOk_ = true;
}

void SimulationParametersOptions::readBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = readOldFile(path);
}

bool SimulationParametersOptions::readOldFile(const std::filesystem::path& path) {
    // Unlike the versioned reader, this one checks for a null target before reading anything.
    // failureReason_ is handed to the shared old-format reader.
    if (path.empty() || parameters_ == nullptr) return false;
    SimulationParameters fresh;
    const bool complete =
        readOldKeyLines(path, kReadOldWhere, failureReason_,
                        [&fresh](const std::string& key, OldFormatReader& value, const std::string& line) {
                            return readOldLine(key, value, line, fresh);
                        });
    if (!complete) return false;
    parameters_->copyParameters(fresh);
    return true;
}

void SimulationParametersOptions::writeWithFileVersion(const std::filesystem::path& path) {
    // Cleared first, so every early return below reports failure.
    fileOk_ = false;
    if (parameters_ == nullptr) {
        LOG_ERROR("SimulationParametersOptions::writeWithFileVersion")
            << "No simulation parameters to write: " << platform::nameFromPath(path);
        return;
    }
    const SimulationParameters& p = *parameters_;
    // The name is refused before the file is opened, so no file is written for it.
    if (refusesUnwritableName(path, kBaseFileNameKey, p.getBaseFilename(), whyBaseNameNotWritable(p, false),
                              "SimulationParametersOptions::writeWithFileVersion"))
        return;
    OutputFile file;
    if (!openForWriting(file, path)) return;
    const bool hasFlags = version_ >= fileVersion_1_7_0;
    writeHeader(file);
    writeFileVersion(file);
    // The written value is getBaseFilenameText turned into file text. nameFromFileText and
    // storeBaseFilename reverse it into the stored name.
    writeValue(file, kBaseFileNameKey, platform::fileTextFromName(p.getBaseFilenameText()));
    writeValue(file, kElectronNbrKey, p.numberElectrons);
    if (hasFlags) writeValue(file, kBeamShotNoiseKey, p.isBeamShotNoise() ? 1 : 0);
    writeValue(file, kPhotonNbrKey, p.numberPhotons);
    if (hasFlags) writeValue(file, kSimulatedNumberPhotonsKey, p.isSimulatedNumberPhotons() ? 1 : 0);
    for (const CountKey& count : kCountKeys) writeValue(file, count.key, p.*count.field);
    // The width is written but the channel count is not; the reader rebuilds the count from the
    // width.
    writeValue(file, kEnergyChannelWidthKey, p.getEnergyChannelWidth_eV());
    writeValue(file, kSpectraInterpolationKey, p.spectraInterpolationType);
    // Keys are gated by file version: the flags from 1.7.0, the scaling factors from 1.4.4 and the
    // seed from 1.4.6. A file for an older version lacks them.
    if (version_ >= fileVersion_1_4_4) {
        writeValue(file, kElasticScalingKey, p.getElasticCrossSectionScalingFactor(), 5);
        writeValue(file, kEnergyLossScalingKey, p.getEnergyLossScalingFactor(), 5);
    }
    if (version_ >= fileVersion_1_4_6) writeValue(file, kRandomNumberSeedKey, p.getRandomNumberSeed());
    fileOk_ = finishWriting(file, path);
}

void SimulationParametersOptions::writeBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = writeOldFile(path);
}

bool SimulationParametersOptions::writeOldFile(const std::filesystem::path& path) {
    if (parameters_ == nullptr) {
        LOG_ERROR("SimulationParametersOptions::writeOldFile")
            << "No simulation parameters to write: " << platform::nameFromPath(path);
        return false;
    }
    const SimulationParameters& p = *parameters_;
    if (refusesUnwritableName(path, kBaseFileNameKey, p.getBaseFilename(), whyBaseNameNotWritable(p, true),
                              "SimulationParametersOptions::writeOldFile"))
        return false;
    OutputFile file;
    if (!openForWriting(file, path)) return false;
    writeOldHeader(file);
    file << formatOldText("%s=%s\n", kBaseFileNameKey,
                          platform::fileTextFromName(p.getBaseFilenameText()).c_str());
    // The casts match the %u and %d conversions of the format strings.
    file << formatOldText("%s=%u\n", kElectronNbrKey, static_cast<unsigned>(p.numberElectrons));
    file << formatOldText("%s=%u\n", kPhotonNbrKey, static_cast<unsigned>(p.numberPhotons));
    for (const CountKey& count : kCountKeys) {
        file << formatOldText("%s=%d\n", count.key, static_cast<int>(p.*count.field));
    }
    // The old format stores the channel count, not the width, and holds no flags, scaling factors
    // or seed.
    file << formatOldText("%s=%d\n", kSpectraChannelKey, static_cast<int>(p.getNumberChannels()));
    file << formatOldText("%s=%d\n", kSpectraInterpolationKey, static_cast<int>(p.spectraInterpolationType));
    return finishWriting(file, path);
}

std::vector<std::string> SimulationParametersOptions::createHeaderLines() const {
    const std::string stars(80, '*');
    // Uses the same version gates as writeWithFileVersion, so the flag and scaling-factor lines
    // appear only when those keys are written.
    const bool hasFlags = version_ >= fileVersion_1_7_0;
    std::vector<std::string> lines = {
        stars,
        "***                           SIMULATION PARAMETERS",
        "***",
        "***    BaseFileName         = All output files will be named using this term",
        "***    ElectronNbr          = Total number of electrons to simulate",
    };
    if (hasFlags) lines.push_back("***    BeamShotNoise        = Use beam shot noise in the simulation");
    lines.push_back("***    PhotonNbr            = Total number of photons to simulate in EDS");
    if (hasFlags) {
        lines.push_back(
            "***    SimulatedNumberPhotons = use the simulated number of photons for each region when "
            "calculating the simulated spectrum");
    }
    lines.push_back("***    WindowNbr            = Number of energy windows in Spectrum computations");
    lines.push_back("***    FilmNbrX             = Number of X layers in Spectrum computations");
    lines.push_back("***    FilmNbrY             = Number of Y layers in Spectrum computations");
    lines.push_back("***    FilmNbrZ             = Number of Z layers in Spectrum computations");
    lines.push_back("***    EnergyChannelWidth in eV");
    lines.push_back("***    SpectraInterpolation = Interpolation type for spectra");
    if (version_ >= fileVersion_1_4_4) {
        lines.push_back("***    ElasticCrossSectionScalingFactor");
        lines.push_back("***    EnergyLossScalingFactor");
    }
    lines.push_back("***");
    lines.push_back(stars);
    return lines;
}

void SimulationParametersOptions::writeHeader(std::ostream& out) const {
    writeHeaderLines(out, createHeaderLines());
}

// Fixed text, because the old format has no version gates.
std::vector<std::string> SimulationParametersOptions::createOldHeaderLines() {
    const std::string stars(80, '*');
    return {
        stars,
        "***                           SIMULATION PARAMETERS",
        "***",
        "***    BaseFileName         = All output files will be named using this term",
        "***    ElectronNbr          = Total number of electrons to simulate",
        "***    PhotonNbr            = Total number of photons to simulate in EDS",
        "***    WindowNbr            = Number of energy windows in Spectrum computations",
        "***    FilmNbrX             = Number of X layers in Spectrum computations",
        "***    FilmNbrY             = Number of Y layers in Spectrum computations",
        "***    FilmNbrZ             = Number of Z layers in Spectrum computations",
        "***    SpectraChannel       = Number of channels in spectraa",
        "***    SpectraInterpolation = Interpolation type for spectras",
        "***",
        stars,
    };
}

void SimulationParametersOptions::writeOldHeader(std::ostream& out) {
    writeHeaderLines(out, createOldHeaderLines());
}
