/*
 * Reads and writes a run's physical-model choices as a parameter file, in the versioned key format
 * or in the older key=value format. One table of keys drives reading, writing and comparison. Each
 * row names the file kinds that carry it and holds an accessor that reaches its ModelChoice inside
 * a PhysicalModel. Both readers parse into a fresh default PhysicalModel and copy from it into the
 * attached model only after the whole file was read, so an incomplete read leaves the attached
 * model unchanged. Writers put a star-framed header first, then one line per key that applies to
 * the chosen version.
 */
#include "models/ModelsParameters.h"

#include <fstream>

#include "DebugLog.h"
#include "Platform.h"
#include "options/OldFormatText.h"
#include "options/OptionsHelpers.h"
#include "options/ParameterFileFormat.h"

namespace {

const char* const kMeanIonizationPotentialKey = "AtomMeanIonizationPotentialModel";
const char* const kAtomEnergyLossKey = "AtomEnergyLossModel";
const char* const kAtomScreeningKey = "AtomScreeningModel";
const char* const kAtomCrossSectionKey = "AtomCrossSectionModel";
// This row reaches the same ModelChoice as the AtomScreeningModel row, so writers emit both keys
// with the same number.
const char* const kAtomCrossSectionScreeningKey = "AtomCrossSectionScreeningModel";
const char* const kAtomCollisionKey = "AtomCollisionModel";
const char* const kAtomCollisionScreeningKey = "AtomCollisionScreeningModel";
const char* const kAtomElectronRangeKey = "AtomElectronRangeModel";
const char* const kCharacteristicKey = "XRayCSCharacteristicModel";
const char* const kBremsstrahlungKey = "XRayCSBremsstrahlungModel";
const char* const kSampleEnergyLossKey = "SampleEnergyLossModel";
const char* const kRegionEnergyLossKey = "RegionEnergyLossModel";
// Both spellings of the absorption key are read in any file; writers pick the spelling by version.
const char* const kMacKeyBefore146 = "XRayMassAbsorptionCoefficientMode";
const char* const kMacKey = "XRayMassAbsorptionCoefficientModel";
// Writers emit this key only from 1.4.6 on.
const char* const kRandomNumberGeneratorKey = "RandomNumberGeneratorModel";

// The files that hold a choice. The files of no version and those before 1.4.1 gave the whole
// sample one energy-loss model; later ones give it per region.
enum class Files {
    kEvery,                // the files of no version and every versioned file
    kOldAndBefore_1_4_1,   // the files of no version and the versions before 1.4.1
    kVersionedFrom_1_4_1,  // the versions from 1.4.1 on
};

// The ranged choices in reading order; "AtomCrossSectionScreeningModel" is a second name of the
// elastic screening choice.
struct ChoiceKey {
    const char* key;
    Files files;
    // Returns a reference into the given model, so one row serves reading through setModel,
    // writing through getModel, and comparison.
    ModelChoice& (*choice)(PhysicalModel&);

    // True for every row except the per-region energy-loss row.
    bool inOldFormat() const { return files != Files::kVersionedFrom_1_4_1; }
    bool inVersion(const Version& version) const {
        // For example, a 1.4.0 file carries SampleEnergyLossModel and a 1.4.1 file carries
        // RegionEnergyLossModel, never both.
        if (files == Files::kOldAndBefore_1_4_1) return version < fileVersion_1_4_1;
        if (files == Files::kVersionedFrom_1_4_1) return version >= fileVersion_1_4_1;
        return true;
    }
};

// Row order sets the order in which the value lines are written.
const ChoiceKey kChoiceKeys[] = {
    {kMeanIonizationPotentialKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& {
         return m.getAtomModels().getMeanIonizationPotentialModel().getModelChoice();
     }},
    {kAtomEnergyLossKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& {
         return m.getAtomModels().getEnergyLossModel().getModelChoice();
     }},
    {kAtomScreeningKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& {
         return m.getAtomModels().getCrossSectionModel().getScreeningModel().getModelChoice();
     }},
    {kAtomCrossSectionKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& {
         return m.getAtomModels().getCrossSectionModel().getModelChoice();
     }},
    {kAtomCrossSectionScreeningKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& {
         return m.getAtomModels().getCrossSectionModel().getScreeningModel().getModelChoice();
     }},
    {kAtomCollisionKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& { return m.getAtomModels().getCollisionModel().getModelChoice(); }},
    {kAtomCollisionScreeningKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& {
         return m.getAtomModels().getCollisionModel().getScreeningModel().getModelChoice();
     }},
    {kAtomElectronRangeKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& {
         return m.getAtomModels().getElectronRangeModel().getModelChoice();
     }},
    {kCharacteristicKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& { return m.getXRayCSCharacteristicModel().getChoice(); }},
    {kBremsstrahlungKey, Files::kEvery,
     [](PhysicalModel& m) -> ModelChoice& { return m.getXRayCSBremsstrahlungModel().getChoice(); }},
    {kSampleEnergyLossKey, Files::kOldAndBefore_1_4_1,
     [](PhysicalModel& m) -> ModelChoice& { return m.getSampleEnergyLossModel(); }},
    {kRegionEnergyLossKey, Files::kVersionedFrom_1_4_1,
     [](PhysicalModel& m) -> ModelChoice& {
         // The per-region choice that replaces the sample-wide one in versioned files from 1.4.1
         // on.
         return m.getRegionModels().getEnergyLossModel().getModelChoice();
     }},
};

// The current model number of the row's choice, as written to a file.
int choiceOf(PhysicalModel& model, const ChoiceKey& key) {
    return key.choice(model).getModel();
}

// Only the characteristic-model line and the presence of the energy-loss and absorption lists
// depend on the version; all other lines are fixed.
std::vector<std::string> headerLinesFor(const Version& version) {
    const std::string stars(80, '*');
    std::vector<std::string> lines = {
        stars,
        "***                               PHYSICAL MODEL",
        "***",
        "***    AtomMeanIonizationPotentialModel    = 0 Joy & Luo",
        "***    AtomEnergyLossModel                 = 0 Bethe",
        "***    AtomScreeningModel                  = 0 Henoc & Maurice",
        "***    AtomCrossSectionModel               = 0 Browning",
        "***                                          1 Veltan & Morvel",
        "***    AtomCrossSectionScreeningModel      = 0 Henoc & Maurice",
        "***    AtomCollisionModel                  = 0 Rutherford",
        "***                                          1 Browning",
        "***                                          2 Veltan",
        "***    AtomCollisionScreeningModel         = 0 Henoc & Maurice",
        "***    AtomElectronRangeModel              = 0 Kanaya & Okayama",
    };
    // Versions before 1.2.2 get the spelling Castani; 1.2.2 and later get Casnati.
    lines.push_back(version >= fileVersion_1_2_2 ? "***    XRayCSCharacteristicModel           = 0 Casnati"
                                                 : "***    XRayCSCharacteristicModel           = 0 Castani");
    for (const char* line : {"***    XRayCSBremsstrahlungModel           = 0 Bethe & Heitler",
                             "***                                          1 Kirkpatrick & Wiedman",
                             "***                                          2 Ding",
                             "***                                          3 Veltan"}) {
        lines.push_back(line);
    }
    // From 1.4.1 on, the header lists the per-region energy-loss models and the absorption
    // sources; earlier versions list only the single sample model.
    if (version >= fileVersion_1_4_1) {
        for (const char* line : {"***    RegionEnergyLossModel               = 0 Bethe & Joy & Luo",
                                 "***                                          1 Bethe",
                                 "***                                          2 Bethe Relativistic",
                                 "***                                          3 Joy & Luo & Veltan",
                                 "***                                          4 Joy & Luo & Monsel",
                                 "***    MAC                                 = 0 Henke",
                                 "***                                          1 Heinrich Data (1966)",
                                 "***                                          2 Heinrich Parameters (1987)",
                                 "***                                          3 Chantler (2005)"}) {
            lines.push_back(line);
        }
    } else {
        lines.push_back("***    SampleEnergyLossModel               = 0 Bethe & Joy & Luo");
    }
    lines.push_back("***");
    lines.push_back(stars);
    return lines;
}

// The context name passed with every rejected value from the versioned reader.
const char* const kReadWhere = "ModelsParameters::readWithFileVersion";

// Models are numbered from 0: a negative index names none. (An index above a choice's range is
// dropped, as files of later versions may name models this program lacks.)
int readModelIndex(const std::string& line, const char* key) {
    const int index = readValue<int>(line, key);
    // The index is returned even when negative; a negative index then fails ModelChoice's range
    // check for any choice whose minimum is 0 or more.
    if (index < 0) rejectParameterValue(kReadWhere, key, line, "is below 0");
    return index;
}

// Tests the line against every key in turn rather than stopping at the first key found.
void readLine(const std::string& line, PhysicalModel& fresh) {
    for (const ChoiceKey& key : kChoiceKeys) {
        // setModel ignores an index outside the choice's range, so the fresh model keeps its
        // default there.
        if (hasKey(line, key.key)) key.choice(fresh).setModel(readModelIndex(line, key.key));
    }
    // Either spelling of the absorption key is accepted, whatever the file's version.
    for (const char* macKey : {kMacKeyBefore146, kMacKey}) {
        if (hasKey(line, macKey)) fresh.setXRayMassAbsorptionCoefficientModel(readModelIndex(line, macKey));
    }
    if (hasKey(line, kRandomNumberGeneratorKey)) {
        fresh.setRandomNumberGeneratorModel(readModelIndex(line, kRandomNumberGeneratorKey));
    }
}

// One old-format line split at its "=": one of the old keys and a value in its range.
bool readOldLine(const std::string& key, OldFormatReader& value, PhysicalModel& fresh) {
    for (const ChoiceKey& choiceKey : kChoiceKeys) {
        // Rows that old files lack are skipped, so RegionEnergyLossModel is not recognised in an
        // old file.
        if (!choiceKey.inOldFormat() || key != choiceKey.key) continue;
        int number = 0;
        // A value that is not "=" followed by an integer fails the line.
        if (!value.matchText("=") || !value.readInt(number)) return false;
        // Also returns false when the number lies outside the choice's range, not only when the
        // value cannot be parsed.
        return choiceKey.choice(fresh).setModel(number);
    }
    // Any key not in the old-format rows gives false.
    return false;
}

}  // namespace

// Compares the absorption and generator settings directly, then each ranged choice through the
// table; operator== there also compares the minimum and maximum, not only the model number.
bool ModelsParameters::haveSameChoices(const PhysicalModel& a, const PhysicalModel& b) {
    if (a.getXRayMassAbsorptionCoefficientModel() != b.getXRayMassAbsorptionCoefficientModel() ||
        a.getRandomNumberGeneratorModel() != b.getRandomNumberGeneratorModel())
        return false;
    // The keys reach their choices through a model they may change; these copies are only read.
    PhysicalModel x(a);
    PhysicalModel y(b);
    for (const ChoiceKey& key : kChoiceKeys) {
        // The duplicate screening row compares the same choice a second time, which does not
        // change the result.
        if (key.choice(x) != key.choice(y)) return false;
    }
    return true;
}

ModelsParameters::ModelsParameters(const Version& version) : Options(version) {}

// Replaces the attached model only after every line has been read; fileOk_ is set only on success
// and is otherwise left as it was.
void ModelsParameters::readWithFileVersion(const std::filesystem::path& path) {
    std::ifstream file;
    if (!openForReading(file, path)) return;
    PhysicalModel fresh;
    // The recognised keys are the table's, followed by both absorption spellings and the generator
    // key.
    std::vector<std::string> keys = keyNamesOf(kChoiceKeys);
    keys.insert(keys.end(), {kMacKeyBefore146, kMacKey, kRandomNumberGeneratorKey});
    const bool complete = readSettingLines(file, kReadWhere, keys,
                                           [&fresh](const std::string& line) { readLine(line, fresh); });
    file.close();
    // An incomplete read returns before the copy, leaving the attached model unchanged.
    if (!complete) return;
    // This check comes after parsing, so a file is read in full even when there is no model to
    // store it in.
    if (model_ == nullptr) {
        LOG_ERROR("ModelsParameters::readWithFileVersion") << "No physical model to read into: " << path;
        return;
    }
    *model_ = fresh;
    fileOk_ = true;
}

void ModelsParameters::readBeforeFileVersion(const std::filesystem::path& path) {
    // fileOk_ takes readOldFile's result, so a failed old read clears it.
    fileOk_ = readOldFile(path);
}

// Takes from the file only the parts copied below; every other setting of the attached model stays
// as it was.
bool ModelsParameters::readOldFile(const std::filesystem::path& path) {
    // An empty path or a missing model fails before any parsing.
    if (path.empty() || model_ == nullptr) return false;
    PhysicalModel fresh;
    const bool complete =
        readOldKeyLines(path, "ModelsParameters::readOldFile", failureReason_,
                        [&fresh](const std::string& key, OldFormatReader& value, const std::string&) {
                            return readOldLine(key, value, fresh);
                        });
    // Nothing is copied from a partly read file.
    if (!complete) return false;
    model_->copyAtomModels(fresh);
    model_->copyXrayModels(fresh);
    model_->getXRayCSBremsstrahlungModel().getChoice() = fresh.getXRayCSBremsstrahlungModel().getChoice();
    // The sample energy-loss choice is the only energy-loss setting that old files hold.
    model_->getSampleEnergyLossModel() = fresh.getSampleEnergyLossModel();
    return true;
}

void ModelsParameters::writeWithFileVersion(const std::filesystem::path& path) {
    // Cleared first so that every early return reports failure.
    fileOk_ = false;
    if (model_ == nullptr) {
        LOG_ERROR("ModelsParameters::writeWithFileVersion")
            << "No physical model to write: " << platform::nameFromPath(path);
        return;
    }
    OutputFile file;
    if (!openForWriting(file, path)) return;
    // Header first, then the version line, then the values.
    writeHeader(file);
    writeFileVersion(file);
    for (const ChoiceKey& key : kChoiceKeys) {
        // Only the rows valid for version_ are written; both screening rows are written for every
        // version.
        if (key.inVersion(version_)) writeValue(file, key.key, choiceOf(*model_, key));
    }
    // The absorption choice is written from 1.4.1 on, under the Mode key before 1.4.6 and the
    // Model key from then on.
    if (version_ >= fileVersion_1_4_1) {
        writeValue(file, version_ >= fileVersion_1_4_6 ? kMacKey : kMacKeyBefore146,
                   model_->getXRayMassAbsorptionCoefficientModel());
    }
    if (version_ >= fileVersion_1_4_6) {
        writeValue(file, kRandomNumberGeneratorKey, model_->getRandomNumberGeneratorModel());
    }
    // fileOk_ ends as the result of finishing the write.
    fileOk_ = finishWriting(file, path);
}

void ModelsParameters::writeBeforeFileVersion(const std::filesystem::path& path) {
    fileOk_ = writeOldFile(path);
}

// Writes every row that old files know, as key=value lines after the 1.1.1 header, with no version
// line.
bool ModelsParameters::writeOldFile(const std::filesystem::path& path) {
    if (model_ == nullptr) {
        LOG_ERROR("ModelsParameters::writeOldFile")
            << "No physical model to write: " << platform::nameFromPath(path);
        return false;
    }
    OutputFile file;
    if (!openForWriting(file, path)) return false;
    writeOldHeader(file);
    for (const ChoiceKey& key : kChoiceKeys) {
        // Rows marked for old files and versions before 1.4.1 are included, so
        // SampleEnergyLossModel is written whatever version_ is.
        if (key.inOldFormat()) file << formatOldText("%s=%d\n", key.key, choiceOf(*model_, key));
    }
    return finishWriting(file, path);
}

std::vector<std::string> ModelsParameters::createHeaderLines() const {
    // The header lines follow this object's version_.
    return headerLinesFor(version_);
}

void ModelsParameters::writeHeader(std::ostream& out) const {
    writeHeaderLines(out, createHeaderLines());
}

// Old files therefore show the Castani spelling and only the sample energy-loss list.
void ModelsParameters::writeOldHeader(std::ostream& out) const {
    // Old files carry the header of version 1.1.1, whatever the version of this object.
    writeHeaderLines(out, headerLinesFor(fileVersion_1_1_1));
}
