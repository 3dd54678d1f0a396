/*
 * Reads and writes the results-selection file of four X-ray switches. The versioned read takes
 * each switch from its key's line, while the old-format read only checks that the file holds lines
 * of the four keys. The writer emits a header, the version line and only the switches that the
 * object's version knows. The switches live in the object and start on; copyComputeFlags moves
 * them between objects. fileOk_ reports whether the last read or write succeeded.
 */
#include "options/ResultsParameters.h"

#include <fstream>

#include "options/OldFormatText.h"
#include "options/OptionsHelpers.h"
#include "options/ParameterFileFormat.h"

namespace {

const char* const kCharacteristicKey = "ComputeXrayCharacteristic";
const char* const kBremsstrahlungKey = "ComputeXrayBremsstrahlung";
const char* const kPhirhozKey = "ComputeXrayPhirhoz";
const char* const kSimulatedSpectrumKey = "ComputeXraySimulatedSpectrum";

// The flag is touched only when the line carries this key; the read lambda calls this for all four
// keys on each line, so a line sets at most its own switch.
void readFlag(const std::string& line, const char* key, bool& flag) {
    if (hasKey(line, key)) flag = readValue<bool>(line, key);
}

// Written as the integer 1 or 0, not as bool text.
void writeFlag(std::ostream& out, const char* key, bool flag) {
    writeValue(out, key, flag ? 1 : 0);
}

}  // namespace

ResultsParameters::ResultsParameters(const Version& version) : Options(version) {}

void ResultsParameters::readWithFileVersion(const std::filesystem::path& path) {
    std::ifstream file;
    if (!openForReading(file, path)) return;
    // The switches are set as their lines come: a failure part-way keeps those already read. Files
    // older than 1.4.0 were written without switches: only a later one must hold one.
    std::vector<std::string> keys;
    if (version_ >= fileVersion_1_4_0)
        keys = {kCharacteristicKey, kBremsstrahlungKey, kPhirhozKey, kSimulatedSpectrumKey};
    const bool complete = readSettingLines(
        file, "ResultsParameters::readWithFileVersion", keys, [this](const std::string& line) {
            readFlag(line, kCharacteristicKey, computeXrayCharacteristic_);
            readFlag(line, kBremsstrahlungKey, computeXrayBremsstrahlung_);
            readFlag(line, kPhirhozKey, computeXrayPhirhoz_);
            readFlag(line, kSimulatedSpectrumKey, computeXraySimulatedSpectrum_);
        });
    file.close();
    fileOk_ = complete;
}

void ResultsParameters::readBeforeFileVersion(const std::filesystem::path& path) {
    // A file of no version holds nothing to read: its switches are not taken, every result stays
    // selected. But only a file of switch lines is one; anything else (a text of another kind) is
    // no selection at all.
    fileOk_ = readOldKeyLines(path, "ResultsParameters::readBeforeFileVersion", failureReason_,
                              [](const std::string& key, OldFormatReader& value, const std::string&) {
                                  // The line is accepted only for one of the four keys followed by
                                  // "="; its value is never looked at, so no switch changes.
                                  return (key == kCharacteristicKey || key == kBremsstrahlungKey ||
                                          key == kPhirhozKey || key == kSimulatedSpectrumKey) &&
                                         value.matchText("=");
                              });
}

void ResultsParameters::writeWithFileVersion(const std::filesystem::path& path) {
    // Cleared first so that a failed open or any early return reports the write as failed.
    fileOk_ = false;
    OutputFile file;
    if (!openForWriting(file, path)) return;
    writeHeader(file);
    writeFileVersion(file);
    // For example, version 1.4.0 writes three switch lines, 1.4.3 writes four, and anything older
    // writes only the header and the version line.
    if (version_ >= fileVersion_1_4_0) {
        writeFlag(file, kCharacteristicKey, computeXrayCharacteristic_);
        writeFlag(file, kBremsstrahlungKey, computeXrayBremsstrahlung_);
        writeFlag(file, kPhirhozKey, computeXrayPhirhoz_);
    }
    if (version_ >= fileVersion_1_4_3) writeFlag(file, kSimulatedSpectrumKey, computeXraySimulatedSpectrum_);
    fileOk_ = finishWriting(file, path);
}

// The old format has no writer here: the body is empty and fileOk_ is left as it was.
void ResultsParameters::writeBeforeFileVersion(const std::filesystem::path&) {}

void ResultsParameters::copyComputeFlags(const ResultsParameters& other) {
    computeXrayCharacteristic_ = other.computeXrayCharacteristic_;
    computeXrayBremsstrahlung_ = other.computeXrayBremsstrahlung_;
    computeXrayPhirhoz_ = other.computeXrayPhirhoz_;
    computeXraySimulatedSpectrum_ = other.computeXraySimulatedSpectrum_;
}

std::vector<std::string> ResultsParameters::createHeaderLines() {
    // Two rows of 80 stars frame the title lines.
    const std::string stars(80, '*');
    return {stars, "***                           Results Parameters", "***", "***", stars};
}

void ResultsParameters::writeHeader(std::ostream& out) {
    writeHeaderLines(out, createHeaderLines());
}
