// Reading and writing a whole simulation set: the six files of writeSimulationFile, the bundled
// example read back and written back byte for byte, and the failures that leave the run as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TestFiles.h"
#include "simulation/BulkSimulation.h"

namespace {

const char* const kSetExtensions[] = {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"};

std::filesystem::path examplesFolder() {
    return std::filesystem::path(QUILLON_SOURCE_DIR) / "examples";
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bundled example: bulk copper at 20 keV with the default models and run settings, a fixed seed,
// results beside the simulation file.
std::unique_ptr<SolidSimulation> makeExampleRun() {
    RunSettings s;
    s.electrons = 1000;
    s.voxels = 128;
    s.seed = 1;
    s.baseFilename = "bulk_cu_20kev";
    return makeSimulation(s);
}

// Regenerates examples/ (run with --gtest_also_run_disabled_tests and review the diff).
TEST(SolidSimulationFiles, DISABLED_WriteBundledExample) {
    makeExampleRun()->writeSimulationFile((examplesFolder() / "bulk_cu_20kev.sim").string());
}

TEST(SolidSimulationFiles, WritesTheSixFilesOfASetAndNoMapFile) {
    TestFolder folder;
    makeExampleRun()->writeSimulationFile((folder / "run1.sim").string());
    for (const char* extension : kSetExtensions)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / (std::string("run1") + extension)))
            << extension;
    EXPECT_FALSE(std::filesystem::exists(folder / "run1.mpp"));
    EXPECT_NE(readBytes(folder / "run1.sim").find("specimen=run1.sam"), std::string::npos);
}

TEST(SolidSimulationFiles, NothingIsWrittenWhenTheSimulationFileCannotBe) {
    TestFolder folder;
    makeExampleRun()->writeSimulationFile((folder / "missing" / "run1.sim").string());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(SolidSimulationFiles, BundledExampleReadsBackAndWritesBackByteIdentical) {
    auto run = std::make_unique<SolidSimulation>();
    run->readSimulationFile((examplesFolder() / "bulk_cu_20kev.sim").string());
    EXPECT_EQ(run->microscope.incidentEnergy_keV, 20.0);
    ASSERT_EQ(run->specimen.getRegion(0).getNumberOfAtoms(), 1);
    EXPECT_EQ(run->specimen.getRegion(0).getAtom(0).getAtomicNumber(), 29.0);
    EXPECT_EQ(run->simulationParameters.numberElectrons, 1000u);
    EXPECT_EQ(run->simulationParameters.numberEnergyWindows, 64);
    EXPECT_EQ(run->simulationParameters.randomNumberSeed, 1);

    // Equal to the run the example was written from: both write the same set.
    TestFolder folder;
    run->writeSimulationFile((folder / "bulk_cu_20kev.sim").string());
    TestFolder fresh;
    makeExampleRun()->writeSimulationFile((fresh / "bulk_cu_20kev.sim").string());
    for (const char* extension : kSetExtensions) {
        const std::string name = std::string("bulk_cu_20kev") + extension;
        const std::string original = readBytes(examplesFolder() / name);
        EXPECT_FALSE(original.empty()) << name;
        EXPECT_EQ(readBytes(folder / name), original) << name;
        EXPECT_EQ(readBytes(fresh / name), original) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "bulk_cu_20kev.mpp"));
}

TEST(SolidSimulationFiles, MissingSimulationFileChangesNothing) {
    auto run = makeExampleRun();
    TestFolder folder;
    run->readSimulationFile((folder / "absent.sim").string());
    EXPECT_EQ(run->specimen.getRegion(0).getNumberOfAtoms(), 1);
    EXPECT_EQ(run->simulationParameters.numberElectrons, 1000u);
}

// A set whose results-selection file is missing switches every computation on; the other files are
// still read.
TEST(SolidSimulationFiles, MissingResultsFileSelectsEveryResult) {
    TestFolder folder;
    auto writer = makeExampleRun();
    writer->resultsParameters.setComputeXrayPhirhoz(false);
    writer->writeSimulationFile((folder / "set.sim").string());
    std::filesystem::remove(folder / "set.rp");

    auto run = std::make_unique<SolidSimulation>();
    run->resultsParameters.setComputeXrayCharacteristic(false);
    run->readSimulationFile((folder / "set.sim").string());
    EXPECT_TRUE(run->resultsParameters.isComputeXrayCharacteristic());
    EXPECT_TRUE(run->resultsParameters.isComputeXrayPhirhoz());
    EXPECT_EQ(run->simulationParameters.randomNumberSeed, 1);
}

// A run read from the example set simulates: the console's order of calls.
TEST(SolidSimulationFiles, ExampleRunsAfterReading) {
    auto run = std::make_unique<SolidSimulation>();
    run->readSimulationFile((examplesFolder() / "bulk_cu_20kev.sim").string());
    run->simulationParameters.numberElectrons = 20;
    run->simulationParameters.numberLayersX = run->simulationParameters.numberLayersY =
        run->simulationParameters.numberLayersZ = 16;
    ASSERT_TRUE(runAll(*run));
    EXPECT_EQ(run->getSimulatedElectronCount(), 20u);
}

}  // namespace
