/*
 * Tests ModelsParameters, which writes the model choices of the PhysicalModel given by
 * setPhysicalModel to a file of key=value lines after a header, and reads such a file back into
 * it. The header and the key set follow the version given to the constructor. The reader takes
 * both files with a Version line and older ones without. It drops values outside a choice's range,
 * and a failed read leaves the target's choices as they were. Choices flattens a model into
 * comparable numbers, and haveSameChoices must agree with a comparison of the written files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DebugLog.h"
#include "SameSettingsTable.h"
#include "TestFiles.h"
#include "models/ModelsParameters.h"
#include "options/ParameterFileFuzz.h"

namespace {

// The choices a file carries, in key order, for comparing two models.
struct Choices {
    // Screening has one field per owning model, and the sample energy-loss choice sits before the
    // region one. mac and generator hold plain integers that have no range.
    int meanIonization, atomEnergyLoss, crossSectionScreening, crossSection, collision, collisionScreening,
        electronRange, characteristic, bremsstrahlung, sampleEnergyLoss, regionEnergyLoss, mac, generator;
    bool operator==(const Choices& o) const {
        return meanIonization == o.meanIonization && atomEnergyLoss == o.atomEnergyLoss &&
               crossSectionScreening == o.crossSectionScreening && crossSection == o.crossSection &&
               collision == o.collision && collisionScreening == o.collisionScreening &&
               electronRange == o.electronRange && characteristic == o.characteristic &&
               bremsstrahlung == o.bremsstrahlung && sampleEnergyLoss == o.sampleEnergyLoss &&
               regionEnergyLoss == o.regionEnergyLoss && mac == o.mac && generator == o.generator;
    }
};

// Prints the thirteen numbers separated by spaces, so a failed EXPECT_EQ shows both sets in full.
std::ostream& operator<<(std::ostream& out, const Choices& c) {
    return out << c.meanIonization << ' ' << c.atomEnergyLoss << ' ' << c.crossSectionScreening << ' '
               << c.crossSection << ' ' << c.collision << ' ' << c.collisionScreening << ' '
               << c.electronRange << ' ' << c.characteristic << ' ' << c.bremsstrahlung << ' '
               << c.sampleEnergyLoss << ' ' << c.regionEnergyLoss << ' ' << c.mac << ' ' << c.generator;
}

// Both screening entries come from the screening model nested in the cross-section model or the
// collision model.
Choices choicesOf(const PhysicalModel& m) {
    const AtomModels& a = m.getAtomModels();
    return {a.getMeanIonizationPotentialModel().getModel(),
            a.getEnergyLossModel().getModel(),
            a.getCrossSectionModel().getScreeningModel().getModel(),
            a.getCrossSectionModel().getModel(),
            a.getCollisionModel().getModel(),
            a.getCollisionModel().getScreeningModel().getModel(),
            a.getElectronRangeModel().getModel(),
            m.getXRayCSCharacteristicModel().getModel(),
            m.getXRayCSBremsstrahlungModel().getModel(),
            m.getSampleEnergyLossModel().getModel(),
            m.getRegionModels().getEnergyLossModel().getModel(),
            m.getXRayMassAbsorptionCoefficientModel(),
            m.getRandomNumberGeneratorModel()};
}

// A default model with every choice that has more than one value moved off its default.
PhysicalModel nonDefaultModel() {
    // Every ranged choice with a second value moves inside its range, and the two unranged
    // integers move from 3 to 1. Reader tests start from this model, so a key the reader failed to
    // apply shows up as a leftover value.
    PhysicalModel m;
    m.getAtomModels().getCrossSectionModel().getModelChoice().setModel(1);
    m.getAtomModels().getCollisionModel().getModelChoice().setModel(2);
    m.getXRayCSCharacteristicModel().setModel(0);
    m.getXRayCSBremsstrahlungModel().setModel(2);
    m.getRegionModels().getEnergyLossModel().getModelChoice().setModel(3);
    m.setXRayMassAbsorptionCoefficientModel(1);
    m.setRandomNumberGeneratorModel(1);
    return m;
}

// The choices of a newly built PhysicalModel in Choices order: collision, characteristic and
// bremsstrahlung at 1, absorption source and generator at 3, and everything else at 0.
const Choices kDefaults{0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 3, 3};

// Overwrites run.mdl with content and reads it into target with a current-version reader. Returns
// whether the read succeeded.
bool readModel(const TestFolder& folder, const std::string& content, PhysicalModel& target) {
    writeTextFile(folder / "run.mdl", content);
    ModelsParameters options(currentProgramVersion);
    options.setPhysicalModel(&target);
    options.read(folder / "run.mdl");
    return options.isFileOk();
}

// Ends each header line with a newline, the form in which write puts the header ahead of the keys.
std::string headerText(const ModelsParameters& options) {
    std::string text;
    for (const std::string& line : options.createHeaderLines()) text += line + "\n";
    return text;
}

}  // namespace

// The absorption source and generator are set to 3, their defaults, so the expected text is the
// default model's exact file. Reading it back and writing it again must give the same bytes.
TEST(ModelsParameters, BulkCopperFileReadsBackAndWritesBackIdentical) {
    TestFolder folder;
    PhysicalModel written;
    written.setXRayMassAbsorptionCoefficientModel(3);
    written.setRandomNumberGeneratorModel(3);
    ModelsParameters writer(currentProgramVersion);
    writer.setPhysicalModel(&written);
    writer.write(folder / "bulk_cu_20kev.mdl");
    ASSERT_TRUE(writer.isFileOk());
    const std::string text = readTextFile(folder / "bulk_cu_20kev.mdl");
    EXPECT_EQ(text, headerText(writer) +
                        "Version=1.7.1\nAtomMeanIonizationPotentialModel=0\nAtomEnergyLossModel=0\n"
                        "AtomScreeningModel=0\nAtomCrossSectionModel=0\nAtomCrossSectionScreeningModel=0\n"
                        "AtomCollisionModel=1\nAtomCollisionScreeningModel=0\nAtomElectronRangeModel=0\n"
                        "XRayCSCharacteristicModel=1\nXRayCSBremsstrahlungModel=1\nRegionEnergyLossModel=0\n"
                        "XRayMassAbsorptionCoefficientModel=3\nRandomNumberGeneratorModel=3\n");

    // Starting from nonDefaultModel means any key the reader skipped would leave a moved value and
    // fail the comparison.
    PhysicalModel read = nonDefaultModel();
    ModelsParameters reader(currentProgramVersion);
    reader.setPhysicalModel(&read);
    reader.read(folder / "bulk_cu_20kev.mdl");
    ASSERT_TRUE(reader.isFileOk());
    EXPECT_EQ(choicesOf(read), choicesOf(written));
    reader.write(folder / "again.mdl");
    EXPECT_EQ(readTextFile(folder / "again.mdl"), text);

    // And every non-default choice survives the trip.
    PhysicalModel changed = nonDefaultModel();
    // The same writer and reader are reused with new targets, so setPhysicalModel may be called
    // again between operations.
    writer.setPhysicalModel(&changed);
    writer.write(folder / "changed.mdl");
    PhysicalModel back;
    reader.setPhysicalModel(&back);
    reader.read(folder / "changed.mdl");
    ASSERT_TRUE(reader.isFileOk());
    EXPECT_EQ(choicesOf(back), choicesOf(changed));
}

// Versions 1.7.1 and 1.4.6 add the absorption and generator keys after the region key. Versions
// 1.4.5 and 1.4.1 spell the absorption key without its final l. Versions 1.4.0 and 1.2.1 write
// only the sample energy-loss key there, with an 8-line-shorter header.
TEST(ModelsParameters, HeaderAndKeysFollowTheVersion) {
    struct Case {
        const Version* version;
        std::size_t headerLines;
        const char* characteristicLine;
        const char* keysAfterBremsstrahlung;
    } const cases[] = {
        {&fileVersion_1_7_1, 30, "= 0 Casnati",
         "RegionEnergyLossModel=0\nXRayMassAbsorptionCoefficientModel=3\nRandomNumberGeneratorModel=3\n"},
        {&fileVersion_1_4_6, 30, "= 0 Casnati",
         "RegionEnergyLossModel=0\nXRayMassAbsorptionCoefficientModel=3\nRandomNumberGeneratorModel=3\n"},
        {&fileVersion_1_4_5, 30, "= 0 Casnati",
         "RegionEnergyLossModel=0\nXRayMassAbsorptionCoefficientMode=3\n"},
        {&fileVersion_1_4_1, 30, "= 0 Casnati",
         "RegionEnergyLossModel=0\nXRayMassAbsorptionCoefficientMode=3\n"},
        {&fileVersion_1_4_0, 22, "= 0 Casnati", "SampleEnergyLossModel=0\n"},
        {&fileVersion_1_2_1, 22, "= 0 Castani", "SampleEnergyLossModel=0\n"},
    };
    TestFolder folder;
    PhysicalModel model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version->toString());
        ModelsParameters options(*c.version);
        options.setPhysicalModel(&model);
        const std::vector<std::string> header = options.createHeaderLines();
        ASSERT_EQ(header.size(), c.headerLines);
        // Header index 14 carries the text of characteristic choice 0, whose spelling differs in
        // 1.2.1. The second-last header line is always the *** separator.
        EXPECT_NE(header[14].find(c.characteristicLine), std::string::npos);
        EXPECT_EQ(header[header.size() - 2], "***");
        options.write(folder / "run.mdl");
        ASSERT_TRUE(options.isFileOk());
        const std::string text = readTextFile(folder / "run.mdl");
        // The keys must follow the bremsstrahlung key directly and end the file.
        EXPECT_NE(text.find("\nXRayCSBremsstrahlungModel=1\n" + std::string(c.keysAfterBremsstrahlung)),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.substr(text.size() - std::string(c.keysAfterBremsstrahlung).size()),
                  c.keysAfterBremsstrahlung);
    }
}

// Each body comes after a Version=1.7.1 line and is read into nonDefaultModel. Keys absent from
// the file take the defaults, not the target's values. Out-of-range values of ranged choices, such
// as bremsstrahlung 3 or collision 7, are dropped and leave the default, while the other keys
// still apply and the read succeeds. When both absorption spellings appear, the later line wins.
TEST(ModelsParameters, VersionedReadCases) {
    struct Case {
        const char* name;
        const char* body;
        Choices expected;
    } const cases[] = {
        {"bremsstrahlung 3 is out of range", "XRayCSBremsstrahlungModel=3\n", kDefaults},
        {"later MAC spelling wins",
         "XRayMassAbsorptionCoefficientMode=1\nXRayMassAbsorptionCoefficientModel=2\n",
         {0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 2, 3}},
        {"earlier spelling later",
         "XRayMassAbsorptionCoefficientModel=2\nXRayMassAbsorptionCoefficientMode=0\n",
         {0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 3}},
        {"MAC and generator are taken as read",
         "XRayMassAbsorptionCoefficientModel=9\nRandomNumberGeneratorModel=4\n",
         {0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 9, 4}},
        {"collision 7 dropped, others applied",
         "AtomCrossSectionModel=1\nAtomCollisionModel=7\nXRayCSCharacteristicModel="
         "0\nXRayCSBremsstrahlungModel=0\n"
         "RegionEnergyLossModel=4\nSampleEnergyLossModel=0\n",
         {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 4, 3, 3}},
        {"second screening name sets the same choice", "AtomCrossSectionScreeningModel=1\n", kDefaults},
        {"missing keys take the defaults, not the target's", "AtomEnergyLossModel=0\n", kDefaults},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicalModel target = nonDefaultModel();
        LogCapture log;
        ASSERT_TRUE(readModel(folder, std::string("Version=1.7.1\n") + c.body, target));
        EXPECT_EQ(choicesOf(target), c.expected);
        // Dropping an out-of-range value writes no out-of-range message to the log.
        EXPECT_FALSE(log.contains("Value out of range"));
    }
}

// A value that is not a number, is empty, has a fraction or does not fit an int fails the whole
// read and logs the line. The target keeps every choice, even the cross-section value of 1 that
// the earlier line would have reset to 0.
TEST(ModelsParameters, ValueThatIsNoIntegerLeavesTheTargetUnchanged) {
    TestFolder folder;
    for (const char* line : {"AtomCollisionModel=x", "AtomCollisionModel=", "RegionEnergyLossModel=1.5",
                             "RandomNumberGeneratorModel=99999999999"}) {
        SCOPED_TRACE(line);
        PhysicalModel target = nonDefaultModel();
        LogCapture log;
        EXPECT_FALSE(
            readModel(folder, std::string("Version=1.7.1\nAtomCrossSectionModel=0\n") + line + "\n", target));
        EXPECT_EQ(choicesOf(target), choicesOf(nonDefaultModel()));
        EXPECT_TRUE(log.contains(std::string("Cannot convert the value of the line: ") + line));
    }
}

// A 1.1.1 writer emits no Version line and uses the older header spelling. After a line of 80
// stars, it writes keys ending with SampleEnergyLossModel. Unlike a versioned file, an old file
// leaves the keys it lacks at the target's values: region 2, absorption source 0 and generator 2
// survive.
TEST(ModelsParameters, OldFormatRoundTripTakesOnlyItsChoices) {
    TestFolder folder;
    PhysicalModel written = nonDefaultModel();
    ModelsParameters writer(fileVersion_1_1_1);
    writer.setPhysicalModel(&written);
    writer.write(folder / "old.mdl");
    ASSERT_TRUE(writer.isFileOk());
    const std::string text = readTextFile(folder / "old.mdl");
    EXPECT_EQ(text.find("Version"), std::string::npos);
    EXPECT_NE(text.find("= 0 Castani\n"), std::string::npos);
    EXPECT_NE(
        text.find(std::string(80, '*') +
                  "\nAtomMeanIonizationPotentialModel=0\nAtomEnergyLossModel=0\nAtomScreeningModel=0\n"
                  "AtomCrossSectionModel=1\nAtomCrossSectionScreeningModel=0\nAtomCollisionModel=2\n"
                  "AtomCollisionScreeningModel=0\nAtomElectronRangeModel=0\nXRayCSCharacteristicModel=0\n"
                  "XRayCSBremsstrahlungModel=2\nSampleEnergyLossModel=0\n"),
        std::string::npos)
        << text;

    PhysicalModel target;
    target.getRegionModels().getEnergyLossModel().getModelChoice().setModel(2);
    target.setXRayMassAbsorptionCoefficientModel(0);
    target.setRandomNumberGeneratorModel(2);
    ModelsParameters reader(currentProgramVersion);
    reader.setPhysicalModel(&target);
    reader.read(folder / "old.mdl");
    ASSERT_TRUE(reader.isFileOk());
    EXPECT_EQ(choicesOf(target), (Choices{0, 0, 0, 1, 2, 0, 0, 0, 2, 0, 2, 0, 2}));
    // The reader was built for the current version, yet it writes the old text back, so after a
    // read it writes in the format of the file it read.
    reader.write(folder / "again.mdl");
    EXPECT_EQ(readTextFile(folder / "again.mdl"), text);
}

// The body starts with *** and has no Version line, as old files do. One bad line fails the whole
// read, logs that line and leaves the target untouched, even though valid lines came first. A line
// counts as bad if it is out of range, unknown to that format, missing its value, not a number, or
// different only in case.
TEST(ModelsParameters, OldFormatRefusesTheWholeFileForOneBadLine) {
    const std::string valid = "AtomCrossSectionModel=1\nXRayCSBremsstrahlungModel=0\n";
    const char* const badLines[] = {"AtomCollisionModel=7", "RegionEnergyLossModel=1", "AtomCollisionModel",
                                    "AtomCollisionModel=x", "atomcollisionmodel=1"};
    TestFolder folder;
    for (const char* line : badLines) {
        SCOPED_TRACE(line);
        PhysicalModel target = nonDefaultModel();
        LogCapture log;
        EXPECT_FALSE(readModel(folder, "***\n" + valid + line + "\n", target));
        EXPECT_EQ(choicesOf(target), choicesOf(nonDefaultModel()));
        EXPECT_TRUE(log.contains(std::string("Cannot read the line: ") + line)) << log.text();
    }
}

// For both the current and the 1.1.1 format, forEachGarbledFile derives altered copies of a valid
// file. A read may succeed with other choices, but a failed read must leave the copy with the
// original choices.
TEST(ModelsParameters, GarbledFilesNeitherCrashNorChangeTheTargetOnFailure) {
    TestFolder folder;
    PhysicalModel model = nonDefaultModel();
    const Choices before = choicesOf(model);
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        ModelsParameters valid(*version);
        valid.setPhysicalModel(&model);
        valid.write(folder / "valid.mdl");
        LogCapture log;
        // Every read builds a model that loads its ionisation tables, so fewer noise files here.
        forEachGarbledFile(
            readTextFile(folder / "valid.mdl"), folder / "garbled.mdl",
            [&](const std::filesystem::path& path) {
                // Copying model gives each read a fresh target with the original choices.
                PhysicalModel target = model;
                ModelsParameters options(currentProgramVersion);
                options.setPhysicalModel(&target);
                options.read(path);
                if (!options.isFileOk()) {
                    EXPECT_EQ(choicesOf(target), before);
                }
            },
            6, 24);
    }
}

// Two models make the same choices exactly when they write the same file: each value 0 to 5 of each
// key of the file, given alone, is seen by the comparison when the reader takes it and not when the
// reader drops it. So in the files of today and in those before 1.4.1, which give the whole specimen
// one energy-loss model; the keys that take a value other than the default are those of the families
// of more than one model, and the absorption source and the generator, which are taken as read.
TEST(ModelsParameters, SameChoicesSeesEachKeyOfTheFileChangedAlone) {
    TestFolder folder;
    const struct {
        const Version& version;
        std::set<std::string> changeable;
    } files[] = {
        {currentProgramVersion,
         {"AtomCrossSectionModel", "AtomCollisionModel", "XRayCSCharacteristicModel",
          "XRayCSBremsstrahlungModel", "RegionEnergyLossModel", "XRayMassAbsorptionCoefficientModel",
          "RandomNumberGeneratorModel"}},
        {fileVersion_1_4_0,
         {"AtomCrossSectionModel", "AtomCollisionModel", "XRayCSCharacteristicModel",
          "XRayCSBremsstrahlungModel"}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.version.toString());
        PhysicalModel reference;
        const std::string referenceText =
            writtenFileText(reference, &ModelsParameters::setPhysicalModel, file.version);
        std::vector<std::string> lines;
        std::istringstream text(referenceText);
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        std::set<std::string> changed;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t equals = lines[i].find('=');
            // Skips the *** separators, lines without an equals sign and the Version line; every
            // other line is edited as a key.
            if (lines[i].rfind("***", 0) == 0 || equals == std::string::npos ||
                lines[i].rfind("Version=", 0) == 0)
                continue;
            const std::string key = lines[i].substr(0, equals);
            for (int value = 0; value <= 5; ++value) {
                SCOPED_TRACE(key + "=" + std::to_string(value));
                std::vector<std::string> edited = lines;
                edited[i] = key + "=" + std::to_string(value);
                std::string content;
                for (const std::string& line : edited) content += line + "\n";
                writeTextFile(folder / "edited.mdl", content);
                PhysicalModel read;
                ModelsParameters reader(currentProgramVersion);
                reader.setPhysicalModel(&read);
                reader.read(folder / "edited.mdl");
                // Every edit must read successfully, out-of-range values included, since a
                // versioned file drops them instead of refusing them.
                ASSERT_TRUE(reader.isFileOk()) << reader.getFailureReason();
                // Rewriting in the file's own version keeps keys that version lacks out of the
                // comparison.
                const bool sameFile =
                    writtenFileText(read, &ModelsParameters::setPhysicalModel, file.version) == referenceText;
                // Checked in both orders, so haveSameChoices must be symmetric on every case here.
                EXPECT_EQ(ModelsParameters::haveSameChoices(reference, read), sameFile);
                EXPECT_EQ(ModelsParameters::haveSameChoices(read, reference), sameFile);
                if (!sameFile) changed.insert(key);
            }
        }
        EXPECT_EQ(changed, file.changeable);
    }
}
